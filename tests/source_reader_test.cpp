/*
 * Checks how SourceReader cuts bytes into lines under two line-end rules, and which error it keeps
 * when a file does not open. read_all writes the bytes to a temporary file, then alternates at_end
 * with read_line, so an expected list also fixes when the end test turns true.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "run_process.hpp"
#include "source_reader.hpp"

using namespace testing_support;

namespace {

// Every line the reader gives for `bytes`, until its end test says stop.
std::vector<std::string> read_all(const std::string& bytes, join::LineEnds ends) {
    TempDir dir;
    write_file(dir.file("src"), bytes);
    join::SourceReader reader(ends);
    reader.open(dir.file("src"));
    EXPECT_EQ(reader.take_error(), 0);
    std::vector<std::string> lines;
    // The end test comes before each read, so an empty source gives no line at all and "x\n" gives
    // one, without an empty line after it.
    while (!reader.at_end())
        lines.emplace_back(reader.read_line());
    EXPECT_EQ(reader.take_error(), 0);
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(ConsoleLineReader, LineEnds) {
    const auto con = join::LineEnds::LineConsole;
    // Here LF ends a line and CR is dropped wherever it stands, so "c\rd" reads as "cd".
    EXPECT_EQ(read_all("a\r\nb\nc\rd", con), (Lines{"a", "b", "cd"}));
    EXPECT_EQ(read_all("", con), Lines{});
    EXPECT_EQ(read_all("x\n", con), Lines{"x"});
    EXPECT_EQ(read_all("x\n\n", con), (Lines{"x", ""}));
    // Ctrl-Z within a line is data, but as the first byte of a line it ends the source. The
    // literals are split because "\x1ab" would read as one longer hex escape.
    EXPECT_EQ(read_all("a\x1a"
                       "b\n\x1a"
                       "c\n",
                       con),
              Lines{"a\x1a"
                    "b"});
    EXPECT_EQ(read_all(std::string("a\0b\n", 4), con), Lines{std::string("a\0b", 3)});
}

TEST(ConsoleLineReader, LinesAcrossBuffers) {
    // Lines of every length around the 63000-byte buffer, CRs among them.
    std::string src, line(62999, 'x');
    // 62999 bytes and a CR fill the first buffer exactly, so the LF comes with the next one.
    src += line + "\r\n" + line + "yz\r\n" + std::string(200000, 'q') + "\r" + "w\n" + "end";
    const auto lines = read_all(src, join::LineEnds::LineConsole);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(lines[1], line + "yz");
    EXPECT_EQ(lines[2], std::string(200000, 'q') + "w");
    EXPECT_EQ(lines[3], "end");
}

TEST(ScreenLineReader, LineEnds) {
    const auto scr = join::LineEnds::Screen;
    EXPECT_EQ(read_all("a\r\nb\rc", scr), (Lines{"a", "b", "c"}));
    // Under this rule a lone LF is data, and a CR ends a line with or without LF.
    EXPECT_EQ(read_all("a\nb\nc", scr), Lines{"a\nb\nc"});
    EXPECT_EQ(read_all("a\r\r\nb", scr), (Lines{"a", "", "b"}));
    EXPECT_EQ(read_all("ab\x1a"
                       "cd\r\nef",
                       scr),
              Lines{"ab"});
    EXPECT_EQ(read_all("x\r\n", scr), Lines{"x"});
    const std::string long_line(300, 'L');
    EXPECT_EQ(read_all(long_line + "\r\nnext", scr), (Lines{long_line, "next"}));
}

TEST(ScreenLineReader, CrAtBufferEndStillPairsWithLf) {
    std::string src(62999, 'x');
    // The LF is the first byte of the second buffer. Were its CR forgotten, it would be data and
    // the line would read "\nnext".
    src += "\r\nnext\r";
    EXPECT_EQ(read_all(src, join::LineEnds::Screen), (Lines{std::string(62999, 'x'), "next"}));
}

TEST(SourceReader, MissingFileAndMissingDirectory) {
    TempDir dir;
    join::SourceReader reader(join::LineEnds::LineConsole);
    reader.open(dir.file("none"));
    EXPECT_EQ(reader.take_error(), ENOENT);
    reader.open(dir.file("nodir/none"));
    // The missing directory must be told apart from the missing file, though open() itself reports
    // ENOENT for both.
    EXPECT_EQ(reader.take_error(), ENOTDIR);
}
