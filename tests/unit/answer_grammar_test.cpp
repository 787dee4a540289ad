// The two grammars of the ParagraphLimit answer side by side: the line
// console takes a plain 32-bit hexadecimal pattern after $, x, X, 0x or 0X;
// the screen takes a signed value after $ only, in the range of a decimal one.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>

#include "answer/limit_answer.hpp"
#include "answer/screen_number.hpp"

namespace {

constexpr std::optional<std::int32_t> kNone = std::nullopt;

} // namespace

TEST(AnswerGrammar, ConsoleAndScreen) {
    struct Case {
        const char* token;
        std::optional<std::int32_t> console;
        std::optional<std::int32_t> screen;
    };
    const Case cases[] = {
        // token           console      screen
        {"72", 72, 72},
        {"+72", 72, 72},
        {"-1", -1, -1},
        {"0", 0, 0},
        {"0072", 72, 72},
        {"2147483647", INT32_MAX, INT32_MAX},
        {"-2147483648", INT32_MIN, INT32_MIN},
        {"2147483648", kNone, kNone},
        {"-2147483649", kNone, kNone},
        {"$48", 72, 72},
        {"$ff", 255, 255},
        {"$7FFFFFFF", INT32_MAX, INT32_MAX},
        // A pattern on the console, a value out of range on the screen.
        {"$FFFFFFFF", -1, kNone},
        {"$80000000", INT32_MIN, kNone},
        {"$FFFF0048", -65464, kNone},
        // Eight digits at most on the console; any number on the screen.
        {"$0000000048", kNone, 72},
        {"$123456789", kNone, kNone},
        {"$100000000", kNone, kNone},
        // The other hexadecimal marks are the console's alone.
        {"x48", 72, kNone},
        {"X48", 72, kNone},
        {"0x48", 72, kNone},
        {"0XfF", 255, kNone},
        // A sign before $ on the screen alone.
        {"-$10", kNone, -16},
        {"+$10", kNone, 16},
        {"-$80000000", kNone, INT32_MIN},
        {"-$80000001", kNone, kNone},
        {"+0x10", kNone, kNone},
        // Not numbers in either.
        {"7x", kNone, kNone},
        {"+", kNone, kNone},
        {"-", kNone, kNone},
        {"$", kNone, kNone},
        {"0x", kNone, kNone},
        {"1,5", kNone, kNone},
        {"abc", kNone, kNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join::parse_console_number(c.token), c.console) << "console: " << c.token;
        EXPECT_EQ(join::parse_screen_number(c.token), c.screen) << "screen: " << c.token;
    }
}
