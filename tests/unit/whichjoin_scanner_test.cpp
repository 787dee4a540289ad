// whichjoin's own line reader against the tools' reader on the same bytes,
// and the bounded form of a line longer than it keeps.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "advisor/scan/line_scanner.hpp"
#include "core/buffer_sizes.hpp"
#include "io/source_reader.hpp"
#include "rules/indent_rule.hpp"
#include "rules/length_rule.hpp"
#include "tests/support/run_process.hpp"

using namespace testing_support;

namespace {

using Lines = std::vector<std::string>;

Lines with_source_reader(const std::string& path, join::LineEnds ends, std::size_t buffer) {
    join::SourceReader reader(ends, buffer);
    reader.open(path);
    Lines lines;
    while (!reader.at_end())
        lines.emplace_back(reader.read_line());
    return lines;
}

Lines with_scanner(const std::string& path, join::LineEnds ends, std::size_t buffer,
                   std::int64_t* ctrl_z = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    whichjoin::LineScanner scanner(ends, whichjoin::LineScanner::kKeep, buffer);
    scanner.attach(fd);
    Lines lines;
    whichjoin::ScannedLine l;
    while (scanner.next(l)) {
        EXPECT_EQ(l.length, l.line.size());
        EXPECT_EQ(l.number, lines.size() + 1);
        std::size_t blanks = 0;
        while (blanks < l.line.size() && l.line[blanks] == ' ')
            ++blanks;
        EXPECT_EQ(l.leading_blanks, blanks);
        lines.emplace_back(l.line);
    }
    EXPECT_EQ(scanner.error(), 0);
    if (ctrl_z) *ctrl_z = scanner.ctrl_z_offset();
    ::close(fd);
    return lines;
}

} // namespace

TEST(WhichjoinScanner, SameLinesAsTheToolsReader) {
    const std::string cases[] = {
        "",
        "a\r\nb\nc\rd",
        "x\n\n",
        "a\r\rb\r\n\r\n",
        "a\032b\n\032c\n",
        "a\r\n\032rest",
        "\r\n\n\r",
        std::string("a\0b\nc", 5),
        "   lead\r\n  \r\n-\r\n",
    };
    TempDir dir;
    for (const auto ends : {join::LineEnds::LineConsole, join::LineEnds::Screen}) {
        for (const std::string& bytes : cases) {
            write_file(dir.file("s"), bytes);
            for (const std::size_t buffer : {1u, 2u, 3u, 7u, 63000u}) {
                SCOPED_TRACE(testing::Message() << "buffer " << buffer);
                EXPECT_EQ(with_scanner(dir.file("s"), ends, buffer),
                          with_source_reader(dir.file("s"), ends, buffer));
            }
        }
    }
}

TEST(WhichjoinScanner, RandomBytesAcrossBuffers) {
    // Line ends, blanks, Ctrl-Z and letters in every order, and lines around
    // the buffer size.
    std::mt19937 rng(5);
    const char alphabet[] = {'\r', '\n', ' ', ' ', 'a', 'b', '-', '.', '\x1a'};
    TempDir dir;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const int n = static_cast<int>(rng() % 400);
        for (int i = 0; i < n; ++i) {
            const auto r = static_cast<unsigned>(rng() % 40);
            bytes += r < sizeof alphabet ? alphabet[r] : static_cast<char>('c' + r % 20);
            if (rng() % 97 == 0) bytes += std::string(rng() % 150, 'w');
        }
        write_file(dir.file("r"), bytes);
        for (const auto ends : {join::LineEnds::LineConsole, join::LineEnds::Screen})
            for (const std::size_t buffer : {5u, 64u, 63000u})
                ASSERT_EQ(with_scanner(dir.file("r"), ends, buffer),
                          with_source_reader(dir.file("r"), ends, buffer))
                    << "round " << round;
    }
}

TEST(WhichjoinScanner, CtrlZOffset) {
    TempDir dir;
    write_file(dir.file("z"), "ab\r\ncd\x1a"
                              "ef\r\n\x1agh");
    std::int64_t at = 0;
    EXPECT_EQ(with_scanner(dir.file("z"), join::LineEnds::Screen, 3, &at), (Lines{"ab", "cd"}));
    EXPECT_EQ(at, 6);
    EXPECT_EQ(with_scanner(dir.file("z"), join::LineEnds::LineConsole, 3, &at),
              (Lines{"ab", "cd\x1a"
                           "ef"}));
    EXPECT_EQ(at, 11);
}

TEST(WhichjoinScanner, LongLineKeepsItsEnds) {
    // Of a line longer than the scanner keeps, the start and the last two
    // bytes stay, and the counts hold the whole. Of a long run of leading
    // blanks a sixteenth of what it keeps stays: enough for every rule.
    TempDir dir;
    const std::string middle(5000, 'm');
    write_file(dir.file("long"), "     head" + middle + "x-\r\nnext\r\n");
    const int fd = ::open(dir.file("long").c_str(), O_RDONLY);
    whichjoin::LineScanner scanner(join::LineEnds::LineConsole, 64, 100);
    scanner.attach(fd);
    whichjoin::ScannedLine l;
    ASSERT_TRUE(scanner.next(l));
    EXPECT_EQ(l.length, 5 + 4 + 5000 + 2u);
    EXPECT_EQ(l.leading_blanks, 5u);
    EXPECT_EQ(l.line, "    head" + std::string(64 - 8, 'm') + "x-");
    EXPECT_EQ(l.omitted, 5000 - 56 - 2 + 2u);
    ASSERT_TRUE(scanner.next(l));
    EXPECT_EQ(l.line, "next");
    EXPECT_FALSE(scanner.next(l));
    ::close(fd);
}

TEST(WhichjoinScanner, RulesTreatTheKeptFormAsTheWholeLine) {
    // Lines far longer than any limit: what the rules decide on the kept
    // form is what they decide on the whole line.
    TempDir dir;
    const std::size_t keep = 70000;
    const std::string lines[] = {
        std::string(80000, 'a') + ".",   "  " + std::string(80000, 'b') + "-",
        std::string(100000, ' ') + "c-", std::string(75000, 'd') + " -",
        " " + std::string(90000, ' '),
    };
    for (const std::string& line : lines) {
        write_file(dir.file("l"), line + "\r\nafter\r\n");
        const int fd = ::open(dir.file("l").c_str(), O_RDONLY);
        whichjoin::LineScanner scanner(join::LineEnds::Screen, keep);
        scanner.attach(fd);
        whichjoin::ScannedLine kept;
        ASSERT_TRUE(scanner.next(kept));
        EXPECT_LE(kept.line.size(), keep + 2);
        for (const std::uint16_t limit :
             {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{60}, std::uint16_t{65535}}) {
            join::JoinFlags a, b;
            const join::Piece whole = join::LengthRule{limit}(line, a);
            const join::Piece part = join::LengthRule{limit}(kept.line, b);
            EXPECT_EQ(whole.line_end_after, part.line_end_after);
            EXPECT_EQ(whole.separator, part.separator);
            EXPECT_EQ(whole.text.size(), part.text.size() + kept.omitted);
            EXPECT_EQ(a.glue_next, b.glue_next);
        }
        join::JoinFlags a, b;
        const join::Piece whole = join::indent_rule(line, a);
        const join::Piece part = join::indent_rule(kept.line, b);
        EXPECT_EQ(whole.line_end_before, part.line_end_before);
        EXPECT_EQ(whole.text.size(), part.text.size() + kept.omitted);
        EXPECT_EQ(a.glue_next, b.glue_next);
        ::close(fd);
    }
}

namespace {

// Counts the bytes the scanner reads.
class ByteCount final : public whichjoin::BlockObserver {
  public:
    bool block(const char*, std::size_t size) override {
        seen += size;
        return true;
    }
    std::size_t seen = 0;
};

// A pipe whose writer hands `bytes` over in small writes, as a slow producer would.
class SlowPipe {
  public:
    explicit SlowPipe(std::string bytes) : bytes_(std::move(bytes)) {
        if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
        // A reader that stops early leaves the writer an EPIPE, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        writer_ = std::thread([this] {
            for (std::size_t at = 0; at < bytes_.size(); at += 1000)
                if (::write(fds_[1], bytes_.data() + at,
                            std::min<std::size_t>(1000, bytes_.size() - at)) < 0)
                    break;
            ::close(fds_[1]);
        });
    }
    ~SlowPipe() {
        ::close(fds_[0]);
        writer_.join();
    }
    SlowPipe(const SlowPipe&) = delete;
    SlowPipe& operator=(const SlowPipe&) = delete;
    int fd() const { return fds_[0]; }

  private:
    std::string bytes_;
    int fds_[2] = {-1, -1};
    std::thread writer_;
};

} // namespace

TEST(WhichjoinScanner, APipeShowsTheFirstBlockOfAFile) {
    // The first block is looked at before any line is cut: of a pipe, as
    // much as a file's first read gives, however the writer hands it over;
    // the lines then begin with it.
    std::string text;
    for (int i = 0; text.size() < 200000; ++i)
        text += "line " + std::to_string(i) + (i % 7 ? "\r\n" : "\r");
    for (const std::size_t size : {std::size_t{10}, join::kInputBufferSize + 1, text.size()}) {
        SCOPED_TRACE(size);
        const std::string bytes = text.substr(0, size);
        TempDir dir;
        write_file(dir.file("t"), bytes);
        SlowPipe pipe(bytes);
        whichjoin::LineScanner scanner(join::LineEnds::LineConsole);
        scanner.attach(pipe.fd());
        ByteCount count;
        scanner.set_observer(&count);
        const std::string_view first = scanner.first_block();
        EXPECT_EQ(first, bytes.substr(0, join::kInputBufferSize));
        EXPECT_EQ(count.seen, first.size());
        // Seen to hold CR line ends: the lines are cut at CR.
        scanner.set_ends(join::LineEnds::Screen);
        Lines lines;
        whichjoin::ScannedLine l;
        while (scanner.next(l))
            lines.emplace_back(l.line);
        EXPECT_EQ(scanner.error(), 0);
        EXPECT_EQ(lines, with_source_reader(dir.file("t"), join::LineEnds::Screen, 100));
    }
}

TEST(WhichjoinScanner, ACtrlZEndsThePipeWhereItEndsTheFile) {
    // After the Ctrl-Z that ends the lines, a pipe is read on to the end of
    // the block a file's reads would have stopped at, and no further.
    const std::string before = std::string(join::kInputBufferSize + 500, 'a') + "\r\n";
    for (const std::size_t after : {std::size_t{3}, std::size_t{100000}}) {
        SCOPED_TRACE(after);
        const std::string bytes = before + "\x1a" + std::string(after, 'z');
        TempDir dir;
        write_file(dir.file("t"), bytes);
        const int fd = ::open(dir.file("t").c_str(), O_RDONLY);
        SlowPipe pipe(bytes);
        std::size_t seen[2] = {0, 0};
        for (const int from : {fd, pipe.fd()}) {
            whichjoin::LineScanner scanner(join::LineEnds::Screen);
            scanner.attach(from);
            ByteCount count;
            scanner.set_observer(&count);
            (void)scanner.first_block();
            whichjoin::ScannedLine l;
            std::size_t lines = 0;
            while (scanner.next(l))
                ++lines;
            EXPECT_EQ(lines, 1u);
            EXPECT_EQ(scanner.ctrl_z_offset(), static_cast<std::int64_t>(before.size()));
            scanner.read_to_block_end();
            EXPECT_FALSE(scanner.next(l));
            seen[from == fd] = count.seen;
        }
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[1], std::min(bytes.size(), 2 * join::kInputBufferSize));
        ::close(fd);
    }
}
