/*
 * Writes bytes to a temporary file and checks how join::SourceReader splits them into lines under
 * its two line-end modes. The LineReader tests repeat each table with several buffer sizes, since
 * a line end, a CR LF pair or a long line may fall across two fills and must read the same. The
 * last test covers files that cannot be opened.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "io/source_reader.hpp"
#include "tests/support/run_process.hpp"

using namespace testing_support;

namespace {

// Every line the reader gives for `bytes`, until its end test says stop,
// read through a buffer of `buffer_size` bytes.
std::vector<std::string> read_all(const std::string& bytes, join::LineEnds ends,
                                  std::size_t buffer_size) {
    TempDir dir;
    write_file(dir.file("src"), bytes);
    join::SourceReader reader(ends, buffer_size);
    reader.open(dir.file("src"));
    // Checked before reading, so a failed open is not mistaken for an empty file; the check after
    // the loop catches read errors.
    EXPECT_EQ(reader.take_error(), 0);
    std::vector<std::string> lines;
    // The end test comes before each read, which is why an empty file gives no lines rather than
    // one empty line.
    while (!reader.at_end())
        lines.emplace_back(reader.read_line());
    EXPECT_EQ(reader.take_error(), 0);
    return lines;
}

using Lines = std::vector<std::string>;

// Every table runs through every buffer size: one byte (each line end and
// CR LF pair split), two, an odd size, and the tools' own.
class LineReader : public ::testing::TestWithParam<std::size_t> {
  protected:
    static Lines read(const std::string& bytes, join::LineEnds ends) {
        return read_all(bytes, ends, GetParam());
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BufferSizes, LineReader,
                         ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{7},
                                           join::kInputBufferSize));

// In this mode LF alone ends a line and a CR is dropped wherever it stands. Ctrl-Z ends the input
// only at the start of a line; inside one it is text. A final LF opens no further line.
TEST_P(LineReader, ConsoleLineEnds) {
    const auto con = join::LineEnds::LineConsole;
    EXPECT_EQ(read("a\r\nb\nc\rd", con), (Lines{"a", "b", "cd"}));
    EXPECT_EQ(read("", con), Lines{});
    EXPECT_EQ(read("x\n", con), Lines{"x"});
    EXPECT_EQ(read("x\n\n", con), (Lines{"x", ""}));
    EXPECT_EQ(read("a\x1a"
                   "b\n\x1a"
                   "c\n",
                   con),
              Lines{"a\x1a"
                    "b"});
    EXPECT_EQ(read(std::string("a\0b\n", 4), con), Lines{std::string("a\0b", 3)});
}

TEST_P(LineReader, ConsoleLinesAcrossBuffers) {
    // Lines of every length around the 63000-byte buffer, CRs among them.
    std::string src, line(62999, 'x');
    // With the 63000-byte buffer, the first CR is the last byte of the first fill and its LF the
    // first of the next. The run of 200000 q spans several fills, and the lone CR behind it
    // vanishes, joining w to it.
    src += line + "\r\n" + line + "yz\r\n" + std::string(200000, 'q') + "\r" + "w\n" + "end";
    const auto lines = read(src, join::LineEnds::LineConsole);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(lines[1], line + "yz");
    EXPECT_EQ(lines[2], std::string(200000, 'q') + "w");
    EXPECT_EQ(lines[3], "end");
}

// Here CR ends a line and takes one LF after it along, while an LF without a CR is text. So
// "a\r\r\nb" holds an empty line between its two CRs. Ctrl-Z ends the input even inside a line.
TEST_P(LineReader, ScreenLineEnds) {
    const auto scr = join::LineEnds::Screen;
    EXPECT_EQ(read("a\r\nb\rc", scr), (Lines{"a", "b", "c"}));
    EXPECT_EQ(read("a\nb\nc", scr), Lines{"a\nb\nc"});
    EXPECT_EQ(read("a\r\r\nb", scr), (Lines{"a", "", "b"}));
    EXPECT_EQ(read("ab\x1a"
                   "cd\r\nef",
                   scr),
              Lines{"ab"});
    EXPECT_EQ(read("x\r\n", scr), Lines{"x"});
    const std::string long_line(300, 'L');
    EXPECT_EQ(read(long_line + "\r\nnext", scr), (Lines{long_line, "next"}));
}

TEST_P(LineReader, ScreenCrAtBufferEndStillPairsWithLf) {
    std::string src(62999, 'x');
    src += "\r\nnext\r";
    EXPECT_EQ(read(src, join::LineEnds::Screen), (Lines{std::string(62999, 'x'), "next"}));
}

// A plain POSIX open() gives ENOENT for both names, so the reader itself must tell a missing
// directory apart. The second open also shows that a reader can be used again after a failure.
TEST(SourceReader, MissingFileAndMissingDirectory) {
    TempDir dir;
    join::SourceReader reader(join::LineEnds::LineConsole);
    reader.open(dir.file("none"));
    EXPECT_EQ(reader.take_error(), ENOENT);
    reader.open(dir.file("nodir/none"));
    EXPECT_EQ(reader.take_error(), ENOTDIR);
}
