/*
 * Runs gap_rule over short line sequences and compares the joined bytes, then looks at the flags
 * that one call hands to the next.
 */
#include <gtest/gtest.h>

#include "gap_rule.hpp"
#include "notation.hpp"

using namespace testing_support;

TEST(GapRule, EdgeCaseTable) {
    struct Case {
        const char* lines;
        const char* target;
    };
    // In "con- / (empty) / next" the hyphen goes, the empty line writes a line end, and "next"
    // follows without a separator. A line of blanks is not empty: it trims to nothing but still
    // brings its separator.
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
    // One flag starts at 0, and both must be 1 after the empty line, which the piece's bytes do
    // not show.
    join::JoinFlags flags{0, 1};
    const auto piece = join::gap_rule("", flags);
    EXPECT_EQ(piece_bytes(piece), "\r\n");
    EXPECT_EQ(flags.glue_this, 1);
    EXPECT_EQ(flags.glue_next, 1);
}
