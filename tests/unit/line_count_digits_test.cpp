#include <gtest/gtest.h>

#include <string>

#include "screen/line_count_digits.hpp"

using join::LineCountDigits;

// Every count twice round the 16-bit range: the digits counted on in place
// must always read as the count in plain decimal, 0 after 65535 included.
TEST(LineCountDigits, ReadsAsTheCountTwiceRoundTheRange) {
    LineCountDigits count;
    EXPECT_EQ(count.text(), "0");
    for (unsigned n = 1; n <= 2 * 65536 + 10; ++n) {
        count.advance();
        const unsigned expected = n % 65536;
        ASSERT_EQ(count.value(), expected);
        ASSERT_EQ(count.text(), std::to_string(expected)) << "after " << n << " lines";
    }
}
