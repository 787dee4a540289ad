/*
 * Types scripted keys into join::LineInput and checks both the text it returns and what a small
 * ScreenModel shows. keys_of() turns the notation into a queue; the first callback hands LineInput
 * one key at a time, and the second passes its screen output to the model. The queue, the model
 * and the LineInput live across all reads of a case, so a later line starts with the keys, the
 * cursor and the recallable text that the earlier one left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "text_screen/line_input.hpp"
#include "text_screen/screen_model.hpp"

using join::Key;

namespace {

// Keys in a compact notation: plain bytes are characters, and
// <BS> <S> <ESC> <A> <B> <D> <F> <ENTER> <Z> <END> stand for the keys.
std::deque<Key> keys_of(const std::string& s) {
    std::deque<Key> keys;
    const std::pair<const char*, Key> named[] = {
        {"<BS>", {Key::Kind::Control, 8}},     {"<S>", {Key::Kind::Control, 19}},
        {"<ESC>", {Key::Kind::Control, 27}},   {"<A>", {Key::Kind::Control, 1}},
        {"<D>", {Key::Kind::Control, 4}},      {"<F>", {Key::Kind::Control, 6}},
        {"<ENTER>", {Key::Kind::Control, 13}}, {"<Z>", {Key::Kind::Control, 26}},
        {"<B>", {Key::Kind::Control, 2}},      {"<END>", {Key::Kind::EndOfInput, 0}},
    };
    // The step depends on the match: a named key moves i past its whole name, a plain character by
    // one byte. A "<" that begins no known name is therefore typed as itself.
    for (std::size_t i = 0; i < s.size();) {
        bool found = false;
        for (const auto& [name, key] : named) {
            if (s.compare(i, std::strlen(name), name) == 0) {
                keys.push_back(key);
                i += std::strlen(name);
                found = true;
                break;
            }
        }
        if (!found) keys.push_back({Key::Kind::Character, static_cast<std::uint8_t>(s[i++])});
    }
    return keys;
}

// The outcome of a run: each line read, then the first row and the cursor's row as they stand
// after the last read.
struct Typed {
    std::vector<join::TypedLine> lines;
    std::string row1;
    int row;
};

Typed type(const std::string& keys_text, int line_count = 1) {
    join::ScreenModel model(20, 5);
    join::LineInput input;
    auto keys = keys_of(keys_text);
    Typed t;
    for (int i = 0; i < line_count; ++i) {
        t.lines.push_back(input.read(
            [&] {
                // A script that runs out acts as the end of input, so a read that wants more keys
                // finishes instead of popping an empty queue.
                if (keys.empty()) return Key{Key::Kind::EndOfInput, 0};
                Key k = keys.front();
                keys.pop_front();
                return k;
            },
            [&](std::string_view s) { model.write(s); }));
    }
    t.row1 = model.row_text(1);
    t.row = model.cursor_row();
    return t;
}

} // namespace

TEST(LineInput, KeyTable) {
    struct Case {
        const char* keys;
        const char* line;
        const char* row1;
        bool input_ended = false;
    };
    // Taken-off characters come back in order: "abc<BS><BS>" leaves a, and <D> then returns b, not
    // c. Row 1 is compared over all 20 columns, so a character erased from the text but left on
    // the screen fails the case.
    const Case cases[] = {
        {"abc<ENTER>", "abc", "abc                 "},
        {"abc<BS>d<ENTER>", "abd", "abd                 "},
        {"abc<S><S><ENTER>", "a", "a                   "},
        {"<BS>x<ENTER>", "x", "x                   "}, // nothing to take off
        {"abc<ESC>z<ENTER>", "z", "z                   "},
        {"abc<A><ENTER>", "", "                    "},
        {"abc<BS><BS><D><ENTER>", "ab", "ab                  "}, // Ctrl-D takes one back
        {"abc<ESC><F><ENTER>", "abc", "abc                 "},   // Ctrl-F takes all back
        {"<D><F>q<ENTER>", "q", "q                   "},         // nothing left to take
        {"a<Z><B>b<ENTER>", "ab", "ab                  "},       // other controls ignored
        {"ab<END>", "ab", "ab                  ", true},         // end of input as Enter
        {"<END>", "", "                    ", true},
        {"M Y<ENTER>", "M Y", "M Y                 "}, // blanks are kept
    };
    for (const auto& c : cases) {
        const auto t = type(c.keys);
        EXPECT_EQ(t.lines[0].text, c.line) << c.keys;
        EXPECT_EQ(t.lines[0].input_ended, c.input_ended) << c.keys;
        EXPECT_EQ(t.row1, c.row1) << c.keys;
        EXPECT_EQ(t.row, 2) << c.keys; // Enter puts the cursor on the next row
    }
}

// The last four of the 130 characters are dropped, and Enter still ends the line. Only the text is
// compared, because 126 characters take seven rows of 20 columns and the model has five, so the
// start has scrolled away.
TEST(LineInput, CapOf126Bytes) {
    const auto t = type(std::string(130, 'x') + "<ENTER>");
    EXPECT_EQ(t.lines[0].text, std::string(126, 'x'));
}

// Both reads must use the same LineInput, which keeps the earlier line: <F> brings back hello,
// <BS> leaves hell, and p makes hellp.
TEST(LineInput, RecallsThePreviousLine) {
    const auto t = type("hello<ENTER><F><BS>p<ENTER>", 2);
    EXPECT_EQ(t.lines[0].text, "hello");
    EXPECT_EQ(t.lines[1].text, "hellp");
}

// Unlike an empty line, which is a value with empty text, the end of the source is no value at
// all. Ctrl-Z gives it without waiting for Enter, and whether the line is empty is judged when the
// key comes, so text typed and erased again does not count.
TEST(LineInput, SourceLinesEndAtCtrlZOnAnEmptyLine) {
    struct Case {
        const char* keys;
        std::vector<std::optional<std::string>> lines; // nothing: the source has ended
        const char* row1;
        bool input_ended = false; // the end of input ended the last line
    };
    const Case cases[] = {
        {"<Z>", {std::nullopt}, "^Z                  "},
        {"ab<Z>c<ENTER><Z>",
         {"abc", std::nullopt},
         "abc                 "},                                  // inside a line: ignored
        {"ab<BS><BS><Z>", {std::nullopt}, "^Z                  "}, // the line is empty again
        {"ab<END>", {"ab"}, "ab                  ", true},
        {"ab<ENTER><END>", {"ab", ""}, "ab                  ", true},
    };
    for (const auto& c : cases) {
        join::ScreenModel model(20, 5);
        join::LineInput input;
        auto keys = keys_of(c.keys);
        for (const auto& want : c.lines) {
            const auto line = input.read_source_line(
                [&] {
                    if (keys.empty()) return Key{Key::Kind::EndOfInput, 0};
                    Key k = keys.front();
                    keys.pop_front();
                    return k;
                },
                [&](std::string_view s) { model.write(s); });
            EXPECT_EQ(line.has_value(), want.has_value()) << c.keys;
            // A mismatch was reported just above; EXPECT_EQ goes on after a failure, so an absent
            // value must not be dereferenced here.
            if (!line || !want) continue;
            EXPECT_EQ(line->text, *want) << c.keys;
            // Only the last line may carry the flag. The addresses tell which one that is, as want
            // refers to the vector's own element: in "ab<ENTER><END>" ab expects false and the
            // empty line after it true.
            EXPECT_EQ(line->input_ended, c.input_ended && &want == &c.lines.back()) << c.keys;
        }
        EXPECT_EQ(model.row_text(1), c.row1) << c.keys;
    }
}
