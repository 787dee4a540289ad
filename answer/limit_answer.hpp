#pragma once
// The answer to the line console's ParagraphLimit question.

#include <cstdint>
#include <optional>
#include <string_view>

#include "answer/number_digits.hpp"
#include "core/error_slot.hpp"

namespace join {

class SourceReader;

// An optional sign and decimal digits (-2147483648 to 2147483647), or, with
// no sign, "$", "x", "X", "0x" or "0X" and one to eight hexadecimal digits
// taken as a 32-bit pattern. Anything else has no value.
std::optional<std::int32_t> parse_console_number(std::string_view token);

// Skips bytes up to 0x20 across lines (the end of the input, or a Ctrl-Z,
// before anything else gives 0), takes the next run of bytes above 0x20 cut
// at 32 bytes as the number, and discards the rest of its line.
// Returns the limit, 0 where there is none; a failed read, or a token that
// is not a number (kInvalidNumber), leaves its error in `error`.
std::uint16_t read_limit_answer(SourceReader& in, ErrorSlot& error);

} // namespace join
