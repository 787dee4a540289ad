/*
 * Runs a table of tokens through parse_screen_number and compares each result with the expected
 * 32-bit value, or with nullopt for a token that must be refused.
 */
#include <gtest/gtest.h>

#include "screen_number.hpp"

TEST(ScreenNumber, Grammar) {
    struct Case {
        const char* token;
        std::optional<std::int32_t> value;
    };
    // The sign counts before the range is judged: "-$80000000" is INT32_MIN, but "$80000000" is
    // 2147483648, one past the maximum, and gives nullopt.
    const Case cases[] = {
        {"72", 72},
        {"+72", 72},
        {"-1", -1},
        {"$48", 72},
        {"$ff", 255},
        {"-$10", -16},
        {"+$10", 16},
        {"$7FFFFFFF", 2147483647},
        {"-$80000000", INT32_MIN},
        {"$0000000048", 72},
        {"$FFFFFFFF", std::nullopt},
        {"$80000000", std::nullopt},
        {"$FFFF0048", std::nullopt},
        {"-$80000001", std::nullopt},
        {"$100000000", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"7x", std::nullopt},
        {"x48", std::nullopt},
        {"0x48", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(join::parse_screen_number(c.token), c.value) << c.token;
}
