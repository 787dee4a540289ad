#include "answer/limit_answer.hpp"

#include "answer/answer_token.hpp"
#include "answer/number_digits.hpp"
#include "core/line.hpp"
#include "io/fault.hpp"
#include "io/source_reader.hpp"

namespace join {
namespace {

// With no sign: one to eight hexadecimal digits, taken as a 32-bit pattern.
std::optional<std::int32_t> hex_value(std::string_view digits) {
    const auto pattern = hex_pattern(digits, 8);
    if (!pattern) return std::nullopt;
    return static_cast<std::int32_t>(*pattern);
}

// Standard input as the answer's byte source: a Ctrl-Z before the answer
// ends it as the end of the input does, and stays unread.
class AnswerBytes {
  public:
    explicit AnswerBytes(SourceReader& in) : in_(in) {}
    int peek() {
        const int c = in_.peek();
        return c == kCtrlZ ? -1 : c;
    }
    int get() { return peek() < 0 ? -1 : in_.get(); }

  private:
    SourceReader& in_;
};

} // namespace

std::optional<std::int32_t> parse_console_number(std::string_view t) {
    if (t.empty()) return std::nullopt;
    if (t[0] == '+' || t[0] == '-') return decimal_value(t.substr(1), t[0] == '-');
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return hex_value(t.substr(2));
    if (t[0] == '$' || t[0] == 'x' || t[0] == 'X') return hex_value(t.substr(1));
    return decimal_value(t, false);
}

std::uint16_t read_limit_answer(SourceReader& in, ErrorSlot& error) {
    AnswerBytes bytes(in);
    const AnswerToken token = take_answer_token(bytes);
    if (token.empty()) {
        error.set_error(in.take_error());
        return 0;
    }
    for (int c = in.get(); c >= 0 && c != kLF; c = in.get()) {
    }
    if (const int e = in.take_error()) {
        error.set_error(e);
        return 0;
    }
    const auto value = parse_console_number(token.text());
    if (!value) {
        error.set_error(kInvalidNumber);
        return 0;
    }
    return low_16_bits(*value);
}

} // namespace join
