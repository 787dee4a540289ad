#pragma once
// The number syntax of the text screen's ParagraphLimit answer.

#include <cstdint>
#include <optional>
#include <string_view>

namespace join {

// An optional "+" or "-", then decimal digits or "$" and hexadecimal digits
// of either case; the value must fit a signed 32-bit integer (a hexadecimal
// value is taken as a 32-bit pattern, so $FFFFFFFF is -1).
std::optional<std::int32_t> parse_screen_number(std::string_view token);

} // namespace join
