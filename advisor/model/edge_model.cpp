#include "advisor/model/edge_model.hpp"

#include <algorithm>
#include <cmath>

namespace whichjoin {

int room_bin(int room) {
    if (room < 0) return 0;
    if (room <= 2) return 1;
    if (room <= 6) return 2;
    if (room <= 12) return 3;
    if (room <= 24) return 4;
    return 5;
}

Share share_kind(std::uint64_t part, std::uint64_t whole, const ModelParameters& m) {
    // part / whole below a share, without a division.
    if (part * 1000 < whole * m.rare_share || whole == 0) return Share::Rare;
    if (part * 1000 < whole * m.some_share) return Share::Some;
    return Share::Often;
}

bool code_like(std::string_view t) {
    if (t.empty()) return false;
    constexpr std::string_view kStarts = "#{}/*(;<$|[", kEnds = ";{}(\\";
    return kStarts.find(t.front()) != std::string_view::npos ||
           kEnds.find(t.back()) != std::string_view::npos;
}

std::uint32_t edge_key(const EdgeSignals& s) {
    const bool deeper = s.next_indent > s.first_indent;
    const unsigned step = deeper ? 0 : s.next_indent < s.first_indent ? 1 : 2;
    std::uint32_t k = static_cast<std::uint32_t>(s.gap);
    k = k << 3 | static_cast<std::uint32_t>(s.end);
    k = k << 3 | static_cast<std::uint32_t>(s.start);
    k = k << 3 | static_cast<std::uint32_t>(room_bin(s.room));
    k = k << 2 | step;
    k = k << 1 | (s.next_indent > 0 ? 1u : 0u);
    k = k << 2 | static_cast<std::uint32_t>(s.gap_style);
    k = k << 2 | static_cast<std::uint32_t>(s.indent_style);
    k = k << 1 | (s.first_short ? 1u : 0u);
    k = k << 1 | (s.next_short ? 1u : 0u);
    k = k << 1 | (s.first_indent > s.usual_indent ? 1u : 0u);
    k = k << 1 | (s.next_indent > s.usual_indent ? 1u : 0u);
    k = k << 1 | (s.first_code ? 1u : 0u);
    k = k << 1 | (s.next_code ? 1u : 0u);
    return k;
}

EdgeChances::Pair EdgeChances::at(const EdgeSignals& s) {
    const std::uint32_t key = edge_key(s);
    Slot& slot = slots_[(key * 2654435761u) >> 20];
    if (slot.key != key) {
        slot.key = key;
        slot.chances = {edge_chance(s), edge_chance(s, kStartWeights)};
    }
    return slot.chances;
}

double edge_chance(const EdgeSignals& s, const EdgeWeights& w) {
    const auto gap = static_cast<std::size_t>(s.gap);
    const auto end = static_cast<std::size_t>(s.end);
    const auto room = static_cast<std::size_t>(room_bin(s.room));
    const bool deeper = s.next_indent > s.first_indent;
    const std::size_t step = deeper ? 0 : s.next_indent < s.first_indent ? 1 : 2;
    const auto gs = static_cast<std::size_t>(s.gap_style);
    const auto is = static_cast<std::size_t>(s.indent_style);
    const std::size_t separator = s.gap != Gap::None ? gap : deeper ? 3 : 0;
    const std::size_t ending = s.end == End::Sentence ? 0 : s.end == End::Word ? 1 : 2;
    double z = w.bias + w.gap[gap] + w.end[end] + w.start[static_cast<std::size_t>(s.start)] +
               w.room[room] + w.indent_step[step] +
               w.end_room[end][std::min<std::size_t>(room, 2)] + w.gap_style[gs][gap] +
               w.indent_style[is][deeper ? 1 : 0] + w.style[gs][is][separator][ending];
    if (s.next_indent > 0 && s.gap == Gap::None) z += w.next_indented;
    z += w.shape[s.first_short ? 1 : 0][s.next_short ? 1 : 0][s.gap != Gap::None ? 1 : 0];
    z += w.block[s.first_indent > s.usual_indent ? 1 : 0][s.next_indent > s.usual_indent ? 1 : 0];
    z += w.code[s.first_code ? 1 : 0][s.next_code ? 1 : 0];
    z = std::clamp(z, -30.0, 30.0);
    return 1.0 / (1.0 + std::exp(-z));
}

} // namespace whichjoin
