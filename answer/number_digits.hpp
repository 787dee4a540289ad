#pragma once
// The digit runs that both answer syntaxes are built from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace join {

// Decimal digits, negated when `negative`; the value must fit a signed 32-bit integer.
std::optional<std::int32_t> decimal_value(std::string_view digits, bool negative);

// Hexadecimal digits of either case taken as a 32-bit pattern: at most
// `max_digits` of them, and a value that fits in 32 bits.
std::optional<std::uint32_t> hex_pattern(std::string_view digits, std::size_t max_digits);

// A ParagraphLimit is the low 16 bits of the answer's value, taken as unsigned.
constexpr std::uint16_t low_16_bits(std::int32_t value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

} // namespace join
