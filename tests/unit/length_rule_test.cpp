#include <gtest/gtest.h>

#include "rules/length_rule.hpp"
#include "tests/support/notation.hpp"

using namespace testing_support;

namespace {

struct Case {
    std::uint16_t limit;
    const char* lines;
    const char* target;
};

std::string run_length(const Case& c) {
    return join_lines(lines_of(c.lines), [&](join::Line l, join::JoinFlags& f) {
        return join::LengthRule{c.limit}(l, f);
    });
}

} // namespace

TEST(LengthRule, EdgeCaseTable) {
    const Case cases[] = {
        {5, "abcde / fgh", "·abcde·fgh¶"},
        {80, "con- / tinue", "·continue¶"},
        {80, "a·- / b", "·a·-·b¶"},
        {3, "a-- / b", "·a-b¶"},
        {3, "one / - / two", "·one·two"},
        {3, "one / ··· / two", "·one·¶two"},
        {80, "End. / (empty) / (empty) / Next", "·End.¶¶¶Next¶"},
        {3, "Stop. / Go", "·Stop.¶Go¶"},
        {3, "Stop.· / Go", "·Stop.··Go¶"},
        {3, "end.- / x", "·end.x¶"},
        {0, "a / (empty) / b.", "·a··b.¶"},
        {10, "···Hello·wor- / ld·and·all / Bye. / (empty) / Next·one",
         "·Hello·world·and·all·Bye.¶¶Next·one¶"},
        {5, "······abc", "·abc¶"},      // length measured after trimming
        {5, "\tab / c", "·\tab¶c¶"},    // a tab is text and counts
        {0, "", ""},                    // no lines, no output
        {0, "x? / y! / z", "·x?¶y!¶z"}, // all three sentence marks
        {80, "- / -", "·"},             // a lone hyphen under glue yields nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_length(c), bytes_of(c.target)) << c.lines;
}

TEST(LengthRule, DecisionTableShownByTheNextLine) {
    // Each row: a line, then "next." (which always ends its paragraph). How
    // the next line is written shows the flags that the first line left: no
    // blank before it when GlueNext was set.
    const Case rows[] = {
        {2, "ab- / next.", "·abnext.¶"},         // hyphen after a non-blank goes, any length
        {2, "a·- / next.", "·a·-·next.¶"},       // hyphen after a blank stays
        {3, "ab / next.", "·ab¶next.¶"},         // short line
        {2, "ab. / next.", "·ab.¶next.¶"},       // sentence mark on a long line
        {2, "ab / next.", "·ab·next.¶"},         // continuation
        {0, "(empty) / next.", "··next.¶"},      // empty line with limit 0
        {3, "x. / ab- / next.", "·x.¶abnext.¶"}, // GlueThis from before is used up by "ab"
    };
    for (const auto& r : rows)
        EXPECT_EQ(run_length(r), bytes_of(r.target)) << r.lines;
}

TEST(LengthRule, LongLinesAgainstTheLimit) {
    join::JoinFlags flags;
    const std::string below(65534, 'a'), at(65535, 'a'), huge(70000, 'a');
    EXPECT_TRUE(join::LengthRule{65535}(below, flags).line_end_after);
    EXPECT_FALSE(join::LengthRule{65535}(at, flags).line_end_after);
    EXPECT_FALSE(join::LengthRule{65535}(huge, flags).line_end_after);
    EXPECT_TRUE(join::LengthRule{65535}(huge + ".", flags).line_end_after);
}
