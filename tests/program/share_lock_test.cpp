// Runs at the same time on the same files. A first run reads a FIFO, so the
// test decides when it goes on: while it waits for more of its source it
// holds both of its files, and each second run must stop without changing
// a byte of any file.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/tmux_session.hpp"
#include "tests/support/tool_runs.hpp"

using namespace testing_support;

namespace {

std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i)
        s += "line " + std::to_string(i) + (i % 10 == 9 ? "\r\n\r\n" : "\r\n");
    return s;
}

std::size_t file_size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// gapjoin reading the FIFO book.txt and writing book.tx~, held half-way.
class FirstRun {
  public:
    FirstRun() : first_(lines(0, 400)), rest_(lines(400, 900)) {
        TempDir ref;
        write_file(ref.file("first.txt"), first_);
        write_file(ref.file("full.txt"), first_ + rest_);
        for (const char* name : {"first.txt", "full.txt"})
            EXPECT_EQ(run_tool_in(kGapjoinTool, ref.path(), {name}).status, 0);
        const std::size_t first_output = read_file(ref.file("first.tx~")).size();
        expected_ = read_file(ref.file("full.tx~"));

        EXPECT_EQ(mkfifo(dir.file("book.txt").c_str(), 0644), 0);
        RunOptions options;
        options.cwd = dir.path();
        run_ = std::make_unique<BackgroundRun>(
            std::vector<std::string>{kGapjoinTool.path, "book.txt"}, options);
        EXPECT_TRUE(wait_for([&] {
            fifo_ = open(dir.file("book.txt").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fifo_ >= 0;
        }));
        fcntl(fifo_, F_SETFL, 0);
        EXPECT_EQ(write(fifo_, first_.data(), first_.size()), static_cast<ssize_t>(first_.size()));
        // Every whole block of the first part's output has reached the file: the
        // run has both files and waits for the rest of its source.
        const std::size_t blocks = first_output / 128 * 128;
        EXPECT_TRUE(wait_for([&] { return file_size(dir.file("book.tx~")) == blocks; }));
    }
    ~FirstRun() {
        if (fifo_ >= 0) close(fifo_);
    }

    // Sends the rest of the source; the run must end well, its target exact.
    void finish() {
        EXPECT_EQ(write(fifo_, rest_.data(), rest_.size()), static_cast<ssize_t>(rest_.size()));
        close(fifo_);
        fifo_ = -1;
        EXPECT_EQ(run_->wait().status, 0);
        EXPECT_TRUE(read_file(dir.file("book.tx~")) == expected_) << "the first run's target";
    }

    TempDir dir;

  private:
    std::string first_, rest_, expected_;
    std::unique_ptr<BackgroundRun> run_;
    int fifo_ = -1;
};

// Runs `tool` on `source` while the first run holds its files: it must stop
// with "File access denied" or failure 5, and no file may change.
void expect_stopped(const FirstRun& first, const Tool& tool, const std::string& source,
                    const std::string& what) {
    const auto before = snapshot(first.dir.path());
    const auto r = run_tool_in(tool, first.dir.path(), {source});
    EXPECT_EQ(r.status, failure_status(tool, 5)) << tool.name << ": " << what;
    EXPECT_EQ(report_of(tool, r), expected_report(tool, "File access denied", 5))
        << tool.name << ": " << what;
    EXPECT_EQ(snapshot(first.dir.path()), before) << tool.name << ": " << what;
}

} // namespace

TEST(ShareLocks, SecondRunOnTheSameTargetStops) {
    FirstRun first;
    // book.txa gives the target name book.tx~ too.
    write_file(first.dir.file("book.txa"), "another text\r\n");
    for (const auto& tool : all_tools())
        expect_stopped(first, tool, "book.txa", "the same target");
    first.finish();
}

TEST(ShareLocks, RunThatWouldReadOrWriteAnotherRunsFileStops) {
    FirstRun first;
    // copy.txt is the first run's target under another name.
    ASSERT_EQ(symlink("book.tx~", first.dir.file("copy.txt").c_str()), 0);
    // link.txt's target name leads to the first run's source.
    write_file(first.dir.file("link.txt"), "into the other run's source\r\n");
    ASSERT_EQ(symlink("book.txt", first.dir.file("link.tx~").c_str()), 0);
    for (const auto& tool : all_tools()) {
        expect_stopped(first, tool, "copy.txt", "source that another run writes");
        expect_stopped(first, tool, "link.txt", "target that another run reads");
    }
    EXPECT_FALSE(file_exists(first.dir.file("copy.tx~")));
    first.finish();
}
