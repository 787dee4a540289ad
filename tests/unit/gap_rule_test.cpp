/*
 * Checks the gap rule, where an empty line ends a paragraph and other lines are joined with a
 * blank. The table runs whole texts through join_lines(), and the second test calls the rule line
 * by line to watch the flags it carries between calls.
 */
#include <gtest/gtest.h>

#include "rules/gap_rule.hpp"
#include "tests/support/notation.hpp"

using namespace testing_support;

TEST(GapRule, EdgeCaseTable) {
    struct Case {
        const char* lines;
        const char* target;
    };
    // A final hyphen goes and glues the next line on, unless a blank stands before it. In "one / -
    // / two" the lone hyphen goes too: its line leaves just its joining blank, and "two" follows
    // with none of its own.
    const Case cases[] = {
        {"", ""},
        {"one / two / (empty) / three / four", "·one·two¶three·four"},
        {"one / (empty) / (empty) / two / (empty)", "·one¶¶two¶"},
        {"(empty) / one", "¶one"},
        {"···one / ··two", "·one·two"},
        {"one··· / two", "·one····two"},
        {"con- / tinue", "·continue"},
        {"dash·- / next", "·dash·-·next"},
        {"word-· / next", "·word-··next"},
        {"word-- / next", "·word-next"},
        {"one / - / two", "·one·two"},
        {"one / ··· / two", "·one··two"},
        {"(empty) / ··· / two", "¶·two"},
        {"con- / (empty) / next", "·con¶next"},
        {"con- / ··· / tinue", "·con·tinue"},
        {"one / end-", "·one·end"},
        {"\tone / two", "·\tone·two"},
    };
    for (const auto& c : cases) {
        const auto out = join_lines(lines_of(c.lines), [](join::Line l, join::JoinFlags& f) {
            return join::gap_rule(l, f);
        });
        EXPECT_EQ(out, bytes_of(c.target)) << c.lines;
    }
}

TEST(GapRule, EmptyLineLeavesGlueThis) {
    // Glue carried into an empty line survives it: the next line has no blank.
    join::JoinFlags flags{.glue_this = false, .glue_next = true};
    EXPECT_EQ(piece_bytes(join::gap_rule("", flags)), "\r\n");
    EXPECT_EQ(piece_bytes(join::gap_rule("", flags)), "\r\n");
    // The calls share flags, so their order is the test: "b" uses the glue up, and "c" gets its
    // blank again.
    EXPECT_EQ(piece_bytes(join::gap_rule("b", flags)), "b");
    EXPECT_EQ(piece_bytes(join::gap_rule("c", flags)), " c");
}
