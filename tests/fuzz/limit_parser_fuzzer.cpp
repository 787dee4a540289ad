// Holds both ParagraphLimit answer parsers against their grammars, told
// with regular expressions and strtoll: a parser must accept exactly its
// grammar and give the value that the grammar gives.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "answer/limit_answer.hpp"
#include "answer/screen_number.hpp"

namespace {

std::optional<std::int32_t> decimal_grammar(const std::string& t) {
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> console_grammar(const std::string& t) {
    static const std::regex decimal("[+-]?[0-9]+");
    static const std::regex hex("(\\$|x|X|0x|0X)([0-9a-fA-F]{1,8})");
    std::smatch m;
    if (std::regex_match(t, decimal)) return decimal_grammar(t);
    if (std::regex_match(t, m, hex))
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(std::strtoull(m[2].str().c_str(), nullptr, 16)));
    return std::nullopt;
}

std::optional<std::int32_t> screen_grammar(const std::string& t) {
    static const std::regex decimal("[+-]?[0-9]+");
    static const std::regex hex("([+-]?)\\$([0-9a-fA-F]+)");
    std::smatch m;
    if (std::regex_match(t, decimal)) return decimal_grammar(t);
    if (std::regex_match(t, m, hex)) {
        errno = 0;
        const unsigned long long v = std::strtoull(m[2].str().c_str(), nullptr, 16);
        // Like a decimal answer, the value must fit a signed 32-bit integer;
        // the magnitude is held to that before the sign is put on.
        if (errno == ERANGE || v > 0x80000000ull) return std::nullopt;
        const long long value =
            m[1].str() == "-" ? -static_cast<long long>(v) : static_cast<long long>(v);
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    return std::nullopt;
}

void check(bool ok, const char* what, const std::string& t) {
    if (ok) return;
    std::fprintf(stderr, "%s disagrees on \"%s\"\n", what, t.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parsers see a run of bytes above 0x20, at most 32 of them.
    std::string t;
    for (std::size_t i = 0; i < size && t.size() < 32; ++i)
        if (data[i] > 0x20) t += static_cast<char>(data[i]);
    if (t.empty()) return 0;
    check(join::parse_console_number(t) == console_grammar(t), "console parser", t);
    check(join::parse_screen_number(t) == screen_grammar(t), "screen parser", t);
    return 0;
}
