#include <gtest/gtest.h>

#include "length_rule.hpp"
#include "notation.hpp"

using namespace testing_support;

namespace {

struct Case {
    std::uint16_t limit;
    const char* lines;
    const char* target;
};

std::string run_length(const Case& c) {
    return join_lines(lines_of(c.lines), [&](join::Line l, join::JoinFlags& f) {
        return join::length_rule(l, c.limit, f);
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

TEST(LengthRule, DecisionTableFlags) {
    // Each row: the line, the flags after it, starting from GlueThis set.
    struct Row {
        const char* line;
        std::uint16_t limit;
        const char* piece;
        std::uint16_t glue_next;
    };
    const Row rows[] = {
        {"ab-", 2, "ab", 1},   // hyphen after a non-blank goes, any length
        {"a·-", 2, "a·-", 0},  // hyphen after a blank stays
        {"ab", 3, "ab¶", 1},   // short line
        {"ab.", 2, "ab.¶", 1}, // sentence mark on a long line
        {"ab", 2, "ab", 0},    // continuation
        {"", 0, "", 0},        // empty line with limit 0
    };
    for (const auto& r : rows) {
        join::JoinFlags flags{0, 1}; // GlueNext set: carried into GlueThis
        const std::string line = bytes_of(r.line);
        const auto piece = join::length_rule(line, r.limit, flags);
        EXPECT_EQ(piece_bytes(piece), bytes_of(r.piece)) << r.line;
        EXPECT_EQ(flags.glue_next, r.glue_next) << r.line;
        EXPECT_EQ(flags.glue_this, 0) << r.line;
    }
}

TEST(LengthRule, LongLinesAgainstTheLimit) {
    join::JoinFlags flags;
    const std::string below(65534, 'a'), at(65535, 'a'), huge(70000, 'a');
    EXPECT_TRUE(join::length_rule(below, 65535, flags).line_end_after);
    EXPECT_FALSE(join::length_rule(at, 65535, flags).line_end_after);
    EXPECT_FALSE(join::length_rule(huge, 65535, flags).line_end_after);
    EXPECT_TRUE(join::length_rule(huge + ".", 65535, flags).line_end_after);
}
