/*
 * Turns what was seen at a boundary between two text lines into the chance of a paragraph edge
 * there. The counts of MarkerCounts over a text become small bins through reading(), and those
 * bins travel in EdgeSignals beside the signals of the two lines. bins() reduces all of that to an
 * EdgeBins, and edge_chance() adds up the weights that edge_terms picks for it and passes the sum
 * through the logistic function.
 */
#include "advisor/model/edge_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace whichjoin {

// A negative room means the next word would not have fitted, so bin 0 is the wrapped case;
// edge_terms reads every other bin as room left.
int room_bin(int room) {
    if (room < 0) return 0;
    if (room <= 2) return 1;
    if (room <= 6) return 2;
    if (room <= 12) return 3;
    if (room <= 24) return 4;
    return 5;
}

std::uint8_t MarkerCounts::sureness(Separator s) const {
    const auto k = static_cast<std::size_t>(s);
    if (s == Separator::None || all_[k] < kModel.marker_least) return 0;
    // Multiplying instead of dividing keeps the thirds exact: of 8 separators, 2 after a sentence
    // give bin 1 (6 < 8), 5 give bin 2 (15 < 16) and 6 give bin 3.
    if (sentence_[k] * 3 < all_[k]) return 1;
    if (sentence_[k] * 3 < all_[k] * 2) return 2;
    return 3;
}

bool MarkerCounts::indents_first_lines() const {
    return openings_ >= kModel.marker_least && back_ * 3 >= openings_ * 2;
}

std::uint8_t MarkerCounts::coverage() const {
    const std::uint64_t none = room_ends_[static_cast<std::size_t>(Separator::None)];
    // Deeper is left out of the total. With 5 such lines, 1 without a separator gives bin 1, 2
    // give bin 2 and 3 give 0.
    const std::uint64_t all = none + room_ends_[static_cast<std::size_t>(Separator::Gap)];
    if (all < kModel.coverage_least) return 0;
    if (none * 4 < all) return 1;
    if (none * 2 < all) return 2;
    return 0;
}

MarkerReading MarkerCounts::reading() const {
    MarkerReading r;
    for (std::size_t s = 0; s < kSeparators; ++s)
        r.sureness[s] = sureness(static_cast<Separator>(s));
    r.marker = r.sureness[static_cast<std::size_t>(Separator::Gap)] == kSurenessBins - 1 ||
               r.sureness[static_cast<std::size_t>(Separator::Deeper)] == kSurenessBins - 1;
    r.indented_firsts = indents_first_lines();
    r.coverage = coverage();
    return r;
}

Share share_kind(std::uint64_t part, std::uint64_t whole, const ModelParameters& m) {
    // part / whole below a share, without a division.
    if (part * 1000 < whole * m.rare_share || whole == 0) return Share::Rare;
    if (part * 1000 < whole * m.some_share) return Share::Some;
    return Share::Often;
}

namespace {

// A table of the bytes of `signs`, for one look-up a byte.
constexpr std::array<bool, 256> byte_set(std::string_view signs) {
    std::array<bool, 256> set{};
    // Without the cast, a byte above 127 would be a negative index where char is signed.
    for (const char c : signs)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

constexpr auto kCodeStarts = byte_set("#{}/*(;<$|["), kCodeEnds = byte_set(";{}(\\");

} // namespace

bool code_like(std::string_view t) {
    // front() and back() are undefined on an empty view.
    if (t.empty()) return false;
    return kCodeStarts[static_cast<unsigned char>(t.front())] ||
           kCodeEnds[static_cast<unsigned char>(t.back())];
}

EdgeBins bins(const EdgeSignals& s) {
    EdgeBins b;
    b.gap = static_cast<std::uint8_t>(s.gap);
    b.end = static_cast<std::uint8_t>(s.end);
    b.start = static_cast<std::uint8_t>(s.start);
    b.room = static_cast<std::uint8_t>(room_bin(s.room));
    b.step = s.next_indent > s.first_indent ? 0 : s.next_indent < s.first_indent ? 1 : 2;
    // In a text that indents its first lines, a line as deep as a first
    // line after one as deep begins a paragraph too: the one before was a
    // paragraph of one line.
    if (b.step == 2 && first_line_step(s)) b.step = 0;
    b.next_indented = s.next_indent > 0;
    b.gap_style = static_cast<std::uint8_t>(s.gap_style);
    b.indent_style = static_cast<std::uint8_t>(s.indent_style);
    b.first_short = s.first_short;
    b.next_short = s.next_short;
    b.first_deeper = s.first_indent > s.usual_indent;
    b.next_deeper = s.next_indent > s.usual_indent;
    b.first_code = s.first_code;
    b.next_code = s.next_code;
    b.first_row = s.first_row;
    b.next_row = s.next_row;
    b.run = s.run;
    b.outside = s.outside;
    b.heading = s.heading;
    b.next_beside = s.next_indent - s.first_indent >= kModel.column_step;
    b.first_repeat = s.first_repeat;
    b.next_repeat = s.next_repeat;
    b.first_picture = s.first_picture;
    b.next_picture = s.next_picture;
    b.mark = s.mark;
    b.marker = s.marker;
    b.indented_firsts = s.indented_firsts;
    b.coverage = s.coverage;
    // next_by_hand is still false here, as EdgeSignals has no field for it; it must be set before
    // the bins are used for a chance or a key.
    return b;
}

namespace {

// Ends the recursion below, which strips one array dimension per index.
double weight_at(double w) {
    return w;
}

template <class T, std::size_t N, class... Index>
double weight_at(const T (&w)[N], std::size_t i, Index... rest) {
    return weight_at(w[i], static_cast<std::size_t>(rest)...);
}

} // namespace

double edge_chance(const EdgeBins& b, const EdgeWeights& w) {
    // Added up from 0 in the terms' order, the logit is the same to the
    // last bit wherever it is worked out.
    double z = 0;
    edge_terms(b, [&](const char*, auto member, auto... index) {
        z += weight_at(w.*member, static_cast<std::size_t>(index)...);
    });
    // At 30 the chance is still below 1 by about 1e-13, so the factor 1 - edge that LimitTally
    // multiplies into its running product, and later divides by, is never 0.
    z = std::clamp(z, -30.0, 30.0);
    return 1.0 / (1.0 + std::exp(-z));
}

} // namespace whichjoin
