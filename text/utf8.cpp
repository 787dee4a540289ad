/*
 * Checks, decodes, measures and builds UTF-8 text. The strict check of one sequence is the base:
 * validation steps through the text by its lengths, and decoding trusts the bits only after it has
 * passed. Counting and cutting look at continuation bytes alone, so they expect text that is
 * already valid.
 */
#include "text/utf8.hpp"

#include <algorithm>

namespace join {

std::size_t utf8_length(std::string_view s) {
    if (s.empty()) return 0;
    const auto lead = static_cast<unsigned char>(s[0]);
    const std::size_t length = utf8_sequence_length(lead);
    // A sequence cut off by the end of the text fails here, so the loop below never reads past it.
    if (length == 0 || length > s.size()) return 0;
    // The range of the second byte: narrower after the leads whose
    // sequences would otherwise be overlong, a surrogate or past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if (k == 1 ? b < low || b > high : !utf8_continuation(b)) return 0;
    }
    return length;
}

bool valid_utf8(std::string_view s) {
    // The condition sets n before the step adds it, and a zero returns at once, so the loop cannot
    // stand still.
    for (std::size_t i = 0, n = 0; i < s.size(); i += n)
        if ((n = utf8_length(s.substr(i))) == 0) return false;
    return true;
}

char32_t decode_utf8(std::string_view s, std::size_t* length) {
    const std::size_t n = utf8_length(s);
    *length = n ? n : 1;
    if (n == 0) return 0xFFFD;
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    // The mask strips the length bits from the lead: for E2 82 AC it is 0x7F >> 3 = 0x0F, so cp
    // goes 0x2, 0x82, 0x20AC.
    char32_t cp = n == 1 ? u[0] : u[0] & (0x7Fu >> n);
    for (std::size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (u[i] & 0x3Fu);
    return cp;
}

std::size_t utf8_characters(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !utf8_continuation(c); }));
}

std::size_t utf8_cut_before(std::string_view s, std::size_t at) {
    // The end of the text is a valid cut and is returned as it is, without reading s[at].
    while (at > 0 && at < s.size() && utf8_continuation(s[at]))
        --at;
    return at;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace join
