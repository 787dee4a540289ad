#include "answer/screen_number.hpp"

#include "answer/number_digits.hpp"

namespace join {

std::optional<std::int32_t> parse_screen_number(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t[0] != '$') return decimal_value(t, negative);
    const auto magnitude = hex_pattern(t.substr(1), t.size());
    // A hexadecimal value is a number like a decimal one: it must fit a signed 32-bit integer.
    if (!magnitude || *magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return std::nullopt;
    const std::int64_t value = negative ? -std::int64_t{*magnitude} : std::int64_t{*magnitude};
    return static_cast<std::int32_t>(value);
}

} // namespace join
