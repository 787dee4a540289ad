/*
 * Reads one typed answer from the console and turns it into either a limit or an error.
 * read_limit_answer takes the first token and uses up the rest of its line, then
 * parse_console_number picks the number base from the prefix. The digits go to a parser that
 * returns nothing on empty, malformed or too large input.
 */
#include "limit_answer.hpp"

#include <string>

#include "fault.hpp"
#include "line.hpp"
#include "source_reader.hpp"

namespace join {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Eight digits fill all 32 bits, so the top bit becomes the sign: FFFFFFFF gives -1.
std::optional<std::int32_t> parse_hex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> parse_decimal(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    const std::uint64_t bound = negative ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so v cannot wrap around 64 bits however long the input is.
        if (v > bound) return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(v);
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> parse_console_number(std::string_view t) {
    if (t.empty()) return std::nullopt;
    // A sign leads to decimal only, so -$10 is refused.
    if (t[0] == '+' || t[0] == '-') return parse_decimal(t.substr(1), t[0] == '-');
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return parse_hex(t.substr(2));
    if (t[0] == '$' || t[0] == 'x' || t[0] == 'X') return parse_hex(t.substr(1));
    return parse_decimal(t, false);
}

LimitAnswer read_limit_answer(SourceReader& in) {
    LimitAnswer answer;
    int c;
    // Line ends are skipped too, so Enter alone keeps waiting for an answer.
    while ((c = in.peek()) >= 0 && c <= 0x20 && c != kCtrlZ)
        in.get();
    if (c < 0 || c == kCtrlZ) {
        answer.error = in.take_error();
        return answer;
    }
    std::string token;
    while ((c = in.peek()) > 0x20 && token.size() < 32)
        token += static_cast<char>(in.get());
    while ((c = in.get()) >= 0 && c != kLF) {
    }
    // Tested before parsing, so a failed read is not reported as an invalid number.
    if (const int e = in.take_error()) {
        answer.error = e;
        return answer;
    }
    const auto value = parse_console_number(token);
    if (!value)
        answer.error = kInvalidNumber;
    else
        answer.limit = low_16_bits(*value);
    return answer;
}

} // namespace join
