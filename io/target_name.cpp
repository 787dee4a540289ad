#include "io/target_name.hpp"

#include <cstddef>

namespace join {
namespace {

// Length of the valid UTF-8 character that starts at `s[i]`, or 0. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
std::size_t utf8_character_length(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

// Length of the last character when all of `s` is valid UTF-8, else 0.
std::size_t last_utf8_character(std::string_view s) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size(); i += last)
        if ((last = utf8_character_length(s, i)) == 0) return 0;
    return last;
}

} // namespace

std::string target_name(std::string_view source_name) {
    std::size_t drop = last_utf8_character(source_name);
    if (drop == 0 && !source_name.empty()) drop = 1;
    std::string name(source_name.substr(0, source_name.size() - drop));
    name += '~';
    return name;
}

} // namespace join
