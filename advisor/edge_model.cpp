/*
 * Turns the signals at an edge into a chance: each signal picks weights from tables, and their sum
 * goes through the logistic function.
 */
#include "advisor/edge_model.hpp"

#include <algorithm>
#include <cmath>

namespace whichjoin {

// Upper bounds are inclusive: 2 gives bin 1, 3 gives bin 2.
int room_bin(int room) {
    if (room < 0) return 0;
    if (room <= 2) return 1;
    if (room <= 6) return 2;
    if (room <= 12) return 3;
    if (room <= 24) return 4;
    return 5;
}

// An empty whole counts as share 0, which avoids dividing by zero; a share equal to a bound takes
// the higher kind.
Share share_kind(std::uint64_t part, std::uint64_t whole, const ModelParameters& m) {
    const double s = whole ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    if (s < m.rare_share) return Share::Rare;
    if (s < m.some_share) return Share::Some;
    return Share::Often;
}

double edge_chance(const EdgeSignals& s, const EdgeWeights& w) {
    const auto gap = static_cast<std::size_t>(s.gap);
    const auto end = static_cast<std::size_t>(s.end);
    const auto room = static_cast<std::size_t>(room_bin(s.room));
    const bool deeper = s.next_indent > s.first_indent;
    const std::size_t step = deeper ? 0 : s.next_indent < s.first_indent ? 1 : 2;
    const auto gs = static_cast<std::size_t>(s.gap_style);
    const auto is = static_cast<std::size_t>(s.indent_style);
    // A gap outranks a deeper indent, which counts only where there is no gap.
    const std::size_t separator = s.gap != Gap::None ? gap : deeper ? 3 : 0;
    const std::size_t ending = s.end == End::Sentence ? 0 : s.end == End::Word ? 1 : 2;
    // end_room merges bins 2 and up: room 10 is bin 3 in w.room but column 2 there.
    double z = w.bias + w.gap[gap] + w.end[end] + w.start[static_cast<std::size_t>(s.start)] +
               w.room[room] + w.indent_step[step] +
               w.end_room[end][std::min<std::size_t>(room, 2)] + w.gap_style[gs][gap] +
               w.indent_style[is][deeper ? 1 : 0] + w.style[gs][is][separator][ending];
    if (s.next_indent > 0 && s.gap == Gap::None) z += w.next_indented;
    z += w.shape[s.first_short ? 1 : 0][s.next_short ? 1 : 0][s.gap != Gap::None ? 1 : 0];
    z += w.block[s.first_indent > s.usual_indent ? 1 : 0][s.next_indent > s.usual_indent ? 1 : 0];
    // Keeps the chance strictly between 0 and 1: at 30 it falls about 1e-13 short of 1.
    z = std::clamp(z, -30.0, 30.0);
    return 1.0 / (1.0 + std::exp(-z));
}

} // namespace whichjoin
