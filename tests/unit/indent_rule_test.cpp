/*
 * Runs small texts through join::indent_rule and compares the bytes written with a target. In the
 * notation a slash parts two lines, · is a blank and ¶ a line end. The rule sees one line at a
 * time, so whatever one line leaves for the next travels in the JoinFlags passed by reference.
 */
#include <gtest/gtest.h>

#include "rules/indent_rule.hpp"
#include "tests/support/notation.hpp"

using namespace testing_support;

TEST(IndentRule, EdgeCaseTable) {
    struct Case {
        const char* lines;
        const char* target;
    };
    // A glue left by a hyphen outlasts an indented line: in "abc- / ···Def / ghi" Def still starts
    // a new paragraph, and only ghi is joined without a blank, giving Defghi.
    const Case cases[] = {
        {"", ""},
        {"Text / more", "·Text·more"},
        {"··Text / more", "¶Text·more"},
        {"··One / two / ··Three / four", "¶One·two¶Three·four"},
        {"one / two / three", "·one·two·three"},
        {"ab / (empty) / cd", "·ab¶·cd"},
        {"ab / · / cd", "·ab¶·cd"},
        {"ab / ·· / cd", "·ab¶·cd"},
        {"one··· / two", "·one····two"},
        {"con- / tinue", "·continue"},
        {"dash·- / next", "·dash·-·next"},
        {"·-", "¶-"},
        {"word-· / next", "·word-··next"},
        {"word-- / next", "·word-next"},
        {"abc / - / def", "·abc·def"},
        {"ab- / - / cd", "·abcd"},
        {"abc- / ···Def / ghi", "·abc¶Defghi"},
        {"··Ab- / cd", "¶Abcd"},
        {"ab- / (empty) / cd", "·ab¶cd"},
        {"ab- / (empty) / ··Cd / ef", "·ab¶¶Cdef"},
        {"\tab / cd", "·\tab·cd"},
    };
    for (const auto& c : cases) {
        const auto out = join_lines(lines_of(c.lines), [](join::Line l, join::JoinFlags& f) {
            return join::indent_rule(l, f);
        });
        EXPECT_EQ(out, bytes_of(c.target)) << c.lines;
    }
}

TEST(IndentRule, LongLinesAreWrittenWhole) {
    join::JoinFlags flags;
    // The blank before a continuation makes 256 bytes of 255, one more than an 8-bit length could
    // hold.
    const std::string continuation(255, 'c');
    EXPECT_EQ(piece_bytes(join::indent_rule(continuation, flags)).size(), 256u);
    const std::string indented = " " + std::string(254, 'i');
    EXPECT_EQ(piece_bytes(join::indent_rule(indented, flags)), "\r\n" + std::string(254, 'i'));
}
