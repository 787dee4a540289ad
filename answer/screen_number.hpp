#pragma once
// The number syntax of the text screen's ParagraphLimit answer.

#include <cstdint>
#include <optional>
#include <string_view>

namespace join {

// An optional "+" or "-", then decimal digits or "$" and hexadecimal digits
// of either case; the value, hexadecimal ones included, must fit a signed
// 32-bit integer ($7FFFFFFF and -$80000000 do, $80000000 and $FFFFFFFF do not).
std::optional<std::int32_t> parse_screen_number(std::string_view token);

} // namespace join
