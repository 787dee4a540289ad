#include <gtest/gtest.h>

#include "text_screen/screen_model.hpp"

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

// write_plain() is a shortcut of write(): for every position, and text that
// ends before, at or past the last column (wrap, and scroll from the last
// row), both leave the same cells and cursor, and the version grows.
TEST(ScreenModel, WritePlainActsAsWrite) {
    struct Case {
        int column, row;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "7"},            // the quick way
        {1, 3, "65535"},        // ends just before the last column
        {1, 3, ""},             // nothing
        {4, 3, "\x1b\x7f\xff"}, // other control bytes and CP866 bytes are cells
        {2, 3, "12345"},        // reaches the last column: wraps and scrolls
        {6, 3, "9"},            // on the last column of the last row
        {1, 3, "123456"},       // past the last column
        {3, 2, "123456"},       // wraps onto the next row without a scroll
    };
    for (const auto& c : cases) {
        ScreenModel plain(6, 3), full(6, 3);
        for (auto* m : {&plain, &full})
            m->write("abcdefghijklmnopq");
        const auto before = plain.version();
        plain.move_to(c.column, c.row);
        plain.write_plain(c.text);
        full.move_to(c.column, c.row);
        full.write(c.text);
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(plain.row_text(row), full.row_text(row)) << c.text << " row " << row;
        EXPECT_EQ(plain.cursor_column(), full.cursor_column()) << c.text;
        EXPECT_EQ(plain.cursor_row(), full.cursor_row()) << c.text;
        EXPECT_GT(plain.version(), before) << c.text;
    }
}
