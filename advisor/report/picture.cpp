/*
 * Turns the counts of trimmed line lengths into text rows of label, bar and count, with the limit
 * marked between them. The range of lengths in use is cut into bands of equal width, the table is
 * measured for its widest label and count, and only then are the bars scaled, since their room
 * depends on those widths.
 */
#include "advisor/report/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "advisor/report/text_layout.hpp"

namespace whichjoin {
namespace {

struct Row {
    std::size_t from, to; // lengths, both included
    std::uint64_t count;
};

std::string bar(double cells, bool blocks) {
    if (!blocks) return std::string(static_cast<std::size_t>(std::lround(cells)), '#');
    // Entry n is n eighths of a cell, empty for 0: 2.3 cells round to 18 eighths, which is two
    // full blocks and a quarter block.
    static const char* const kEighths[8] = {"",       "\u258F", "\u258E", "\u258D",
                                            "\u258C", "\u258B", "\u258A", "\u2589"};
    const long eighths = std::lround(cells * 8);
    std::string s;
    for (long i = 0; i < eighths / 8; ++i)
        s += "\u2588";
    s += kEighths[eighths % 8];
    return s;
}

std::string label(const Row& r, std::size_t overflow) {
    char buf[64];
    if (r.to == overflow && r.from == r.to)
        std::snprintf(buf, sizeof buf, "%zu+", r.from);
    else if (r.to == overflow)
        std::snprintf(buf, sizeof buf, "%zu-%zu+", r.from, r.to);
    else if (r.from == r.to)
        std::snprintf(buf, sizeof buf, "%zu", r.from);
    else
        std::snprintf(buf, sizeof buf, "%zu-%zu", r.from, r.to);
    return buf;
}

// The line that marks the limit, under the labels, wrapped to the width.
std::string mark(int limit, const char* says, std::size_t label_w, const PictureStyle& style) {
    const std::string rule = style.blocks ? "\u2500\u2500" : "--";
    // The pad covers two leading spaces, the label and one space, so it ends where the bars begin.
    const std::string pad(label_w + 3, ' ');
    return wrap_text(pad, rule + " limit " + std::to_string(limit) + says + " " + rule, pad.size(),
                     Layout{static_cast<std::size_t>(std::max(style.width, 1)), true});
}

} // namespace

std::string draw_histogram(const Survey& s, int limit, const PictureStyle& style) {
    const std::vector<std::uint64_t>& h = s.trimmed;
    const std::size_t overflow = h.size() - 1;
    std::size_t lo = h.size(), hi = 0;
    for (std::size_t i = 0; i < h.size(); ++i)
        if (h[i]) {
            lo = std::min(lo, i);
            hi = i;
        }
    if (lo > hi) return "";
    // Bands of equal width, one of them starting at the limit.
    const std::size_t span = hi - lo + 1;
    const std::size_t rows = static_cast<std::size_t>(std::max(style.max_rows, 4));
    // Rounded up so that the bands fit the rows: 100 lengths in 40 rows give bands of 3. The shift
    // below can add one more row.
    const std::size_t w = (span + rows - 1) / rows;
    long long start = static_cast<long long>(lo);
    if (limit >= 0 && w > 1) {
        const auto W = static_cast<long long>(w);
        // Moves start down by less than w, to a whole number of bands from the limit. Adding W
        // keeps the remainder from being negative: with lo 4, limit 58 and w 5, -54 gives 1 and
        // start becomes 3.
        start -= ((start - limit) % W + W) % W;
    }
    std::vector<Row> table;
    for (long long b = start; b <= static_cast<long long>(hi); b += static_cast<long long>(w)) {
        const auto from = static_cast<std::size_t>(std::max(b, 0ll));
        // The first band may begin below 0; the unsigned sum wraps back into range, so b = -2 with
        // w = 5 ends at 2.
        Row r{from, std::min(static_cast<std::size_t>(b) + w - 1, hi), 0};
        for (std::size_t i = std::max(from, lo); i <= r.to; ++i)
            r.count += h[i];
        if (r.to == overflow) r.to = overflow;
        table.push_back(r);
    }
    std::uint64_t most = 1;
    std::size_t label_w = 1, count_w = 1;
    for (const Row& r : table) {
        most = std::max(most, r.count);
        label_w = std::max(label_w, label(r, overflow).size());
        count_w = std::max(count_w, std::to_string(r.count).size());
    }
    const int room = std::max(10, style.width - static_cast<int>(label_w + count_w) - 6);
    std::string out;
    bool marked = limit < 0;
    for (const Row& r : table) {
        // No band straddles the limit, so the mark goes above the first row that starts at or past
        // it.
        if (!marked && static_cast<std::size_t>(limit) <= r.from) {
            out += mark(limit, ": the lines above are short and end a paragraph", label_w, style);
            marked = true;
        }
        std::string l = label(r, overflow);
        std::string count = std::to_string(r.count);
        const double cells = static_cast<double>(r.count) / static_cast<double>(most) * room;
        out += "  ";
        out.append(label_w - l.size(), ' ');
        out += l;
        out += ' ';
        // In block style, a count above zero shows at least the thinnest block, however small its
        // share of the longest bar.
        out += bar(r.count ? std::max(cells, 0.125) : 0.0, style.blocks);
        out += ' ';
        out += count;
        out += '\n';
    }
    if (!marked) out += mark(limit, ": every line above is short", label_w, style);
    return out;
}

} // namespace whichjoin
