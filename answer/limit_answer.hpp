#pragma once
// The answer to the line console's ParagraphLimit question.

#include <cstdint>
#include <optional>
#include <string_view>

#include "answer/number_digits.hpp"

namespace join {

class SourceReader;

// An optional sign and decimal digits (-2147483648 to 2147483647), or, with
// no sign, "$", "x", "X", "0x" or "0X" and one to eight hexadecimal digits
// taken as a 32-bit pattern. Anything else has no value.
std::optional<std::int32_t> parse_console_number(std::string_view token);

struct LimitAnswer {
    int error = 0; // 0, kInvalidNumber, or the reader's error
    std::uint16_t limit = 0;
};

// Skips bytes up to 0x20 across lines (the end of the input, or a Ctrl-Z,
// before anything else gives 0), takes the next run of bytes above 0x20 cut
// at 32 bytes as the number, and discards the rest of its line.
LimitAnswer read_limit_answer(SourceReader& in);

} // namespace join
