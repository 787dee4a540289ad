#include <gtest/gtest.h>

#include "screen_model.hpp"

using join::ScreenModel;

TEST(ScreenModel, WriteWrapsAndScrolls) {
    ScreenModel m(4, 3);
    m.write("abcdef");
    EXPECT_EQ(m.row_text(1), "abcd");
    EXPECT_EQ(m.row_text(2), "ef  ");
    EXPECT_EQ(m.cursor_column(), 3);
    m.move_to(4, 3);
    m.write("X"); // past the last column of the last row: wrap scrolls
    EXPECT_EQ(m.row_text(1), "ef  ");
    EXPECT_EQ(m.row_text(2), "   X");
    EXPECT_EQ(m.row_text(3), "    ");
    EXPECT_EQ(m.cursor_row(), 3);
    EXPECT_EQ(m.cursor_column(), 1);
}

TEST(ScreenModel, ControlBytes) {
    ScreenModel m(5, 2);
    m.write("ab\rX"); // CR: column 1
    EXPECT_EQ(m.row_text(1), "Xb   ");
    m.write("\b\b\bY"); // BS never goes past column 1
    EXPECT_EQ(m.row_text(1), "Yb   ");
    m.write("\n"); // LF: one row down, same column
    EXPECT_EQ(m.cursor_row(), 2);
    EXPECT_EQ(m.cursor_column(), 2);
    m.write("\n"); // LF on the last row scrolls
    EXPECT_EQ(m.row_text(1), "     ");
    m.write("\a\a");
    EXPECT_EQ(m.bells(), 2u);
    EXPECT_EQ(m.row_text(2), "     "); // BEL shows nothing
}

TEST(ScreenModel, MoveOutsideLeavesTheCursorAndClearHomes) {
    ScreenModel m(80, 25);
    m.move_to(10, 5);
    for (auto [c, r] : {std::pair{0, 5}, {81, 5}, {10, 0}, {10, 26}}) {
        m.move_to(c, r);
        EXPECT_EQ(m.cursor_column(), 10);
        EXPECT_EQ(m.cursor_row(), 5);
    }
    m.write("z");
    m.clear();
    EXPECT_EQ(m.cell(10, 5), ' ');
    EXPECT_EQ(m.cursor_column(), 1);
    EXPECT_EQ(m.cursor_row(), 1);
}
