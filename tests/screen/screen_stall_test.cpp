// The screen tools where the run is busy or held up for long: one huge
// piece going out as many 128-byte writes, a line that keeps growing, a
// terminal that stops reading, a FIFO target whose reader stops reading.
// The break key and the signals act all the same. (How fast they act is
// measured by bench/screen-break-latency, not here.)

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fifo_writer.hpp"
#include "tests/support/pty_run.hpp"
#include "tests/support/screen_run_in_tmux.hpp"

using namespace testing_support;

namespace {

long long file_size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// A field of /proc/<pid>/status, in KiB.
long long status_kib(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    return -1;
}

} // namespace

TEST(ScreenBreakKey, ActsBetweenTheWritesOfOneHugePiece) {
    // One line of 96 MiB (NUL bytes, a sparse file): its piece goes out as
    // 786432 writes of 128 bytes.
    constexpr long long kLine = 96LL << 20;
    for (const auto& tool : all_screen_tools()) {
        ScreenRunInTmux run(tool.path, "src.txt");
        {
            const int fd = open(run.dir.file("src.txt").c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, kLine), 0);
            close(fd);
        }
        run.start();
        if (tool.asks_limit) run.answer_limit("5");
        const std::string target = run.dir.file("src.tx~");
        ASSERT_TRUE(wait_for([&] { return file_size(target) > 0; }, 30000)) << tool.path;
        run.session->keys({"C-c"});
        EXPECT_EQ(run.exit_code(), 255) << tool.path;
        EXPECT_TRUE(run.shows_anywhere("^C")) << tool.path;
        EXPECT_TRUE(run.modes_restored()) << tool.path;
        // The writes stopped there, and each that went out was a whole block.
        const long long written = file_size(target);
        EXPECT_LT(written, kLine / 2) << tool.path;
        EXPECT_EQ(written % 128, 0) << tool.path;
    }
}

TEST(ScreenLongLine, HeldWithoutCopyingAsItGrows) {
    // 80 MiB without a line end, then the writer stalls. Were the held line
    // copied as it grows, the peak would be the last copy: the old and the
    // new block together, far above what is held.
    constexpr std::size_t kChunk = 1 << 20;
    for (const auto& tool : all_screen_tools()) {
        ScreenRunInTmux run(tool.path, "src.txt");
        FifoWriter writer(run.dir.file("src.txt"));
        run.start();
        if (tool.asks_limit) run.answer_limit("5");
        const std::string chunk(kChunk, 'x');
        for (int i = 0; i < 80; ++i)
            writer.write(chunk);
        ASSERT_TRUE(wait_for([&] { return run.tool_bytes_read() >= 80LL << 20; })) << tool.path;
        const int pid = run.tool_pid();
        const long long peak = status_kib(pid, "VmHWM");
        const long long now = status_kib(pid, "VmRSS");
        ASSERT_GT(now, 80LL << 10) << tool.path;
        EXPECT_LT(peak - now, 16LL << 10) << tool.path << ": peak " << peak << " KiB, now " << now;
        run.session->keys({"C-c"});
        EXPECT_EQ(run.exit_code(), 255) << tool.path;
    }
}

TEST(ScreenStalledTerminal, EverySignalStillEndsTheRun) {
    struct Case {
        const char* label;
        int signal;
        int code;
    };
    const Case cases[] = {
        {"the break key (SIGINT)", SIGINT, 255}, {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},        {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
        {"SIGUSR1", SIGUSR1, 128 + SIGUSR1},     {"SIGALRM", SIGALRM, 128 + SIGALRM},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("a.txt"), "x\r\n");
        PtyOptions options;
        options.cwd = dir.path();
        PtyRun run({kLenjoinScreen, "a.txt"}, options);
        ASSERT_TRUE(run.read_until(kLimitQuestion)) << c.label;
        // From here on the terminal reads nothing. Keys and their echo fill
        // it, until the run's writes wait and no key is read any more.
        std::string keys;
        for (int i = 0; i < 256; ++i)
            keys += "ab\x7f\x7f";
        int idle_rounds = 0;
        for (int round = 0; round < 2000 && idle_rounds < 20; ++round) {
            idle_rounds = run.offer(keys) == 0 ? idle_rounds + 1 : 0;
            usleep(10000);
        }
        ASSERT_GE(idle_rounds, 20) << c.label << ": the terminal never filled";
        ASSERT_GT(run.unread_output(), 0) << c.label;
        kill(run.pid(), c.signal);
        EXPECT_EQ(run.wait_exit(10000, false), c.code) << c.label;
        // The modes went back at once, not after the output.
        const termios modes = run.modes();
        EXPECT_NE(modes.c_lflag & ICANON, 0u) << c.label;
        EXPECT_NE(modes.c_lflag & ECHO, 0u) << c.label;
    }
}

TEST(ScreenStalledTerminal, BreakKeyTypedBehindManyKeysWhereSigintIsIgnored) {
    // SIGINT ignored at start: Ctrl-C is a key that the run finds among
    // those typed ahead. Here it follows 28 KB of keys that the run, whose
    // writes wait on a terminal that reads nothing, has not taken yet.
    for (const auto& tool : all_screen_tools()) {
        TempDir dir;
        PtyOptions options;
        options.cwd = dir.path();
        options.ignored = {SIGINT};
        PtyRun run({tool.path}, options); // it asks, and echoes every key
        ASSERT_TRUE(run.read_until(tool.asks_limit ? kLimitQuestion : kNameQuestion)) << tool.path;
        std::string keys;
        for (int i = 0; i < 7000; ++i)
            keys += "ab\x7f\x7f";
        keys += "\x03";
        std::size_t taken = 0;
        for (int round = 0; round < 2000 && taken < keys.size(); ++round) {
            taken += run.offer(keys.substr(taken));
            usleep(5000);
        }
        ASSERT_EQ(taken, keys.size()) << tool.path << ": the terminal took no more keys";
        EXPECT_EQ(run.wait_exit(10000, false), 255) << tool.path;
        const termios modes = run.modes();
        EXPECT_NE(modes.c_lflag & ICANON, 0u) << tool.path;
        EXPECT_NE(modes.c_lflag & ECHO, 0u) << tool.path;
        EXPECT_EQ(modes.c_cc[VINTR], 3) << tool.path;
        EXPECT_FALSE(file_exists(dir.file("~"))) << tool.path;
    }
}

TEST(ScreenStalledTarget, BreakKeyWhileAFifoTargetTakesNoMore) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "a line of words that the rule joins\r\n";
    for (const auto& tool : all_screen_tools()) {
        ScreenRunInTmux run(tool.path, "src.txt");
        write_file(run.dir.file("src.txt"), text);
        ASSERT_EQ(mkfifo(run.dir.file("src.tx~").c_str(), 0644), 0);
        // A reader that never reads: the FIFO fills, and the run's writes wait.
        const int reader = open(run.dir.file("src.tx~").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        run.start();
        if (tool.asks_limit) run.answer_limit("5");
        const auto held = [&] {
            int n = 0;
            return ioctl(reader, FIONREAD, &n) == 0 && n >= 60000;
        };
        ASSERT_TRUE(wait_for(held)) << tool.path;
        run.session->keys({"C-c"});
        EXPECT_EQ(run.exit_code(), 255) << tool.path;
        EXPECT_TRUE(run.shows_anywhere("^C")) << tool.path;
        EXPECT_TRUE(run.modes_restored()) << tool.path;
        close(reader);
    }
}
