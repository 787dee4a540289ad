/*
 * Derives the target's name by cutting the end off the source name and adding a tilde; the UTF-8
 * helper decides whether one byte or a whole character goes.
 */
#include "target_name.hpp"

#include <cstddef>

namespace join {
namespace {

// Length of the valid multi-byte UTF-8 character that ends `s`, or 0.
std::size_t trailing_utf8_length(std::string_view s) {
    std::size_t cont = 0;
    // Stops after three continuation bytes, the most a UTF-8 character has; a fourth one is then
    // taken as the lead and fails the range tests.
    while (cont < 3 && cont < s.size() &&
           (static_cast<unsigned char>(s[s.size() - 1 - cont]) & 0xC0u) == 0x80u)
        ++cont;
    if (cont == 0 || cont == s.size()) return 0;
    const auto lead = static_cast<unsigned char>(s[s.size() - 1 - cont]);
    std::size_t want = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        want = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        want = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
        want = 3;
    // A run cut short is refused: a name ending in E2 82 gives want 2 but cont 1.
    if (want != cont) return 0;
    const auto second = static_cast<unsigned char>(s[s.size() - cont]);
    // Overlong forms, surrogates and code points above U+10FFFF are not valid.
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return cont + 1;
}

} // namespace

std::string target_name(std::string_view source_name, bool utf8_names) {
    // An empty name has nothing to drop and yields just "~".
    std::size_t drop = source_name.empty() ? 0 : 1;
    if (utf8_names) {
        if (std::size_t n = trailing_utf8_length(source_name)) drop = n;
    }
    std::string name(source_name.substr(0, source_name.size() - drop));
    name += '~';
    return name;
}

} // namespace join
