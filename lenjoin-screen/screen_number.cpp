/*
 * Reads a number token by stripping its sign, then choosing decimal or hexadecimal by a leading
 * "$".
 */
#include "screen_number.hpp"

#include "number_digits.hpp"

namespace join {

std::optional<std::int32_t> parse_screen_number(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t[0] != '$') return decimal_value(t, negative);
    const auto pattern = hex_pattern(t.substr(1), t.size());
    if (!pattern) return std::nullopt;
    // Unsigned negation wraps modulo 2^32, so "-$1" gives 0xFFFFFFFF, which is -1.
    return static_cast<std::int32_t>(negative ? 0u - *pattern : *pattern);
}

} // namespace join
