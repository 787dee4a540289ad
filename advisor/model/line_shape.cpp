#include "advisor/model/line_shape.hpp"

#include <algorithm>
#include <cctype>

#include "advisor/model/edge_model.hpp"
#include "text/utf8.hpp"

namespace whichjoin {
namespace {

// A sign that rules and frames are drawn with: ASCII, not a letter, a digit or a blank.
bool sign(unsigned char u) {
    return u < 0x80 && u > ' ' && !std::isalnum(u);
}

// Continuation bytes of UTF-8 (10xxxxxx): the bytes that begin no character.
std::uint64_t continuation_bytes(std::string_view s) {
    return s.size() - join::utf8_characters(s);
}

} // namespace

bool table_like(std::string_view t) {
    std::size_t in_runs = 0, bars = 0;
    for (std::size_t i = 0; i < t.size();) {
        const auto u = static_cast<unsigned char>(t[i]);
        std::size_t n = 1;
        while (i + n < t.size() && t[i + n] == t[i])
            ++n;
        if (sign(u) && n >= 4) in_runs += n;
        if (u == '|') bars += n;
        i += n;
    }
    return in_runs * 20 >= t.size() || bars > std::max<std::size_t>(1, t.size() / 100);
}

namespace {

// Whether a row's mark begins at `p`, with three bytes after it to look at:
// a cell bar, a box-drawing character, or three blanks before a fourth
// byte that is none (blanks at the end of a line are no gap between cells).
// U+2500 to U+257F are E2 94 80 to E2 95 BF in UTF-8; CP866 draws boxes
// with B0 to DF. Branch-free, so that the loop over a line runs on wide
// words.
inline unsigned row_mark(const unsigned char* p, bool utf8) {
    const unsigned gap = (p[0] == ' ') & (p[1] == ' ') & (p[2] == ' ') & (p[3] != ' ');
    const unsigned box = utf8 ? (p[0] == 0xE2) & ((p[1] & 0xFE) == 0x94)
                              : static_cast<unsigned char>(p[0] - 0xB0) < 0x30;
    return gap | box | (p[0] == '|');
}

} // namespace

bool row_like(std::string_view t, bool utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const std::size_t n = t.size();
    // A mark that begins in the last three bytes: only a bar or a box.
    const std::size_t last = n < 3 ? 0 : n - 3;
    for (std::size_t i = last; i < n; ++i)
        if (p[i] == '|' || (utf8 ? p[i] == 0xE2 && i + 1 < n && (p[i + 1] & 0xFE) == 0x94
                                 : static_cast<unsigned char>(p[i] - 0xB0) < 0x30))
            return true;
    if (n < 4) return false;
    // The marks that begin before them, in whole steps of kStep bytes, the
    // last step drawn back to end with the line (steps may overlap).
    constexpr std::size_t kStep = 16;
    if (last < kStep) {
        for (std::size_t i = 0; i < last; ++i)
            if (row_mark(p + i, utf8)) return true;
        return false;
    }
    for (std::size_t i = 0;; i += kStep) {
        if (i + kStep > last) i = last - kStep;
        unsigned found = 0;
        for (std::size_t k = 0; k < kStep; ++k)
            found |= row_mark(p + i + k, utf8);
        if (found) return true;
        if (i + kStep == last) return false;
    }
}

void LineShapes::add(std::string_view trimmed, std::uint64_t bytes) {
    const std::uint64_t chars = bytes - continuation_bytes(trimmed);
    const std::uint64_t wide = kModel.joined_line;
    bytes_.text += bytes;
    utf8_.text += chars;
    if (bytes < wide) return; // and so are its characters
    const bool prose = !table_like(trimmed);
    bytes_.wide += bytes;
    if (prose) bytes_.prose += bytes;
    if (chars < wide) return;
    utf8_.wide += chars;
    if (prose) utf8_.prose += chars;
}

} // namespace whichjoin
