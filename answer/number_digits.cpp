/*
 * Turns digits into 32-bit values for the answer parsers, which strip signs and prefixes first; an
 * empty run, a foreign character or an overflow gives no value.
 */
#include "answer/number_digits.hpp"

namespace join {

std::optional<std::int32_t> decimal_value(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    const std::uint64_t bound = negative ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so v cannot wrap its 64 bits, however long the run is.
        if (v > bound) return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(v);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::uint32_t> hex_pattern(std::string_view digits, std::size_t max_digits) {
    if (digits.empty() || digits.size() > max_digits) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = (v << 4) | static_cast<std::uint64_t>(d);
        // Leading zeros don't count against this bound, but with a large max_digits 100000000 is
        // refused at its ninth digit.
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

} // namespace join
