#include "advisor/model/line_shape.hpp"

#include <algorithm>
#include <cctype>

#include "advisor/model/edge_model.hpp"

namespace whichjoin {
namespace {

// A sign that rules and frames are drawn with: ASCII, not a letter, a digit or a blank.
bool sign(unsigned char u) {
    return u < 0x80 && u > ' ' && !std::isalnum(u);
}

// Continuation bytes of UTF-8 (10xxxxxx): the bytes that begin no character.
std::uint64_t continuation_bytes(std::string_view s) {
    return static_cast<std::uint64_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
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
