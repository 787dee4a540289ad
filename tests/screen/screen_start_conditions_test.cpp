// The screen tools as other programs start them: under nohup (SIGHUP
// ignored) when the terminal hangs up, as a script's background job
// (SIGINT ignored), with signals blocked in the inherited mask, and under a
// small address-space limit. On a
// pseudo-terminal of the test's own.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>

#include "tests/support/fifo_writer.hpp"
#include "tests/support/pty_run.hpp"
#include "tests/support/screen_run_in_tmux.hpp"

using namespace testing_support;

TEST(ScreenHangup, NothingUnfinishedIsUsed) {
    struct Case {
        const char* label;
        std::string tool;
        std::string argument;            // argument 1, or none
        std::vector<std::string> typing; // each is typed once the one before shows
        bool sighup_ignored;
        int code;
        bool target_made; // the target exists (empty): the source was open
    };
    const Case cases[] = {
        {"a limit without Enter, under nohup", kLenjoinScreen, "a.txt", {"6"}, true, 162, false},
        {"a name without Enter, under nohup", kIndjoinScreen, "", {"a.txt"}, true, 162, false},
        {"a typed source line without Enter, under nohup",
         kGapjoinScreen,
         "",
         {"\r", "one\r", "two"},
         true,
         162,
         true},
        {"a limit without Enter, SIGHUP caught",
         kLenjoinScreen,
         "a.txt",
         {"6"},
         false,
         128 + SIGHUP,
         false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("a.txt"), "one\r\ntwo\r\n");
        PtyOptions options;
        options.cwd = dir.path();
        if (c.sighup_ignored) options.ignored = {SIGHUP};
        std::vector<std::string> argv = {c.tool};
        if (!c.argument.empty()) argv.push_back(c.argument);
        PtyRun run(argv, options);
        ASSERT_TRUE(run.read_until(c.argument.empty() ? kNameQuestion : kLimitQuestion)) << c.label;
        for (const auto& keys : c.typing) {
            const std::size_t from = run.output().size();
            run.type(keys);
            // Its last character echoed: the run has read it.
            const std::string shown = keys.substr(0, keys.find('\r'));
            ASSERT_TRUE(run.read_until(shown.empty() ? "\x1b[" : shown.substr(shown.size() - 1),
                                       10000, from))
                << c.label;
        }
        run.hang_up();
        EXPECT_EQ(run.wait_exit(10000), c.code) << c.label;
        EXPECT_FALSE(file_exists(dir.file("a.tx~"))) << c.label;
        EXPECT_EQ(file_exists(dir.file("~")), c.target_made) << c.label;
        if (c.target_made) {
            EXPECT_EQ(read_file(dir.file("~")).find("two"), std::string::npos) << c.label;
        }
    }
}

TEST(ScreenBreakKey, SigintIgnoredAtStartStaysIgnoredAndCtrlCStillBreaks) {
    enum class Where { LimitQuestion, FifoOpen, SourceWait, ClosingPause };
    struct Case {
        const char* label;
        std::string tool;
        Where where;
    };
    const Case cases[] = {
        {"at the limit question", kLenjoinScreen, Where::LimitQuestion},
        {"opening a FIFO source that has no writer yet", kIndjoinScreen, Where::FifoOpen},
        {"waiting for a FIFO source that has sent one line", kGapjoinScreen, Where::SourceWait},
        {"in the pause after the banner", kIndjoinScreen, Where::ClosingPause},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::unique_ptr<FifoWriter> writer;
        if (c.where == Where::SourceWait)
            writer = std::make_unique<FifoWriter>(dir.file("a.txt"));
        else if (c.where == Where::FifoOpen)
            ASSERT_EQ(mkfifo(dir.file("a.txt").c_str(), 0644), 0);
        else
            write_file(dir.file("a.txt"), "one\r\n");
        PtyOptions options;
        options.cwd = dir.path();
        options.ignored = {SIGINT};
        PtyRun run({c.tool, "a.txt"}, options);
        switch (c.where) {
        case Where::LimitQuestion:
            ASSERT_TRUE(run.read_until(kLimitQuestion)) << c.label;
            break;
        case Where::FifoOpen:
            ASSERT_TRUE(run.read_until("\x1b[2J")) << c.label; // the screen is up
            break;
        case Where::SourceWait:
            writer->write("one\r\n");
            ASSERT_TRUE(run.read_until("\x1b[25;1H1")) << c.label; // the count shows 1
            break;
        case Where::ClosingPause:
            ASSERT_TRUE(run.read_until(kBanner)) << c.label;
            break;
        }
        // The signal stays ignored: the run goes on (keys still reach it).
        if (c.where != Where::ClosingPause) {
            kill(run.pid(), SIGINT);
            EXPECT_EQ(run.wait_exit(300), -1) << c.label;
        }
        if (c.where == Where::LimitQuestion) {
            const std::size_t from = run.output().size();
            run.type("5");
            ASSERT_TRUE(run.read_until("5", 10000, from)) << c.label;
        }
        // The terminal's interrupt character is the break key.
        run.type("\x03");
        EXPECT_EQ(run.wait_exit(10000), 255) << c.label;
        EXPECT_NE(run.output().find("^C"), std::string::npos) << c.label;
        const termios modes = run.modes();
        EXPECT_EQ(modes.c_cc[VINTR], 3) << c.label;
        EXPECT_NE(modes.c_lflag & ISIG, 0u) << c.label;
        EXPECT_NE(modes.c_lflag & ICANON, 0u) << c.label;
        if (c.where == Where::FifoOpen) {
            EXPECT_FALSE(file_exists(dir.file("a.tx~"))) << c.label;
        }
    }
}

TEST(ScreenSignals, BlockedAtStartTheyActAsUsual) {
    // A parent's mask left over: the signals that the run handles are unblocked.
    std::vector<int> every;
    for (int sig = 1; sig <= SIGRTMAX; ++sig)
        every.push_back(sig);
    struct Case {
        const char* label;
        std::vector<int> blocked;
        int signal; // sent at the question; 0: Ctrl-C typed
        int code;
    };
    const Case cases[] = {
        {"Ctrl-C, SIGINT blocked", {SIGINT}, 0, 255},
        {"SIGTERM, SIGTERM blocked", {SIGTERM}, SIGTERM, 128 + SIGTERM},
        {"Ctrl-C, every signal blocked", every, 0, 255},
        {"SIGHUP, every signal blocked", every, SIGHUP, 128 + SIGHUP},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("a.txt"), "one\r\n");
        PtyOptions options;
        options.cwd = dir.path();
        options.blocked = c.blocked;
        PtyRun run({kLenjoinScreen, "a.txt"}, options);
        ASSERT_TRUE(run.read_until(kLimitQuestion)) << c.label;
        if (c.signal != 0)
            kill(run.pid(), c.signal);
        else
            run.type("\x03");
        EXPECT_EQ(run.wait_exit(10000), c.code) << c.label;
        if (c.signal == 0) {
            EXPECT_NE(run.output().find("^C"), std::string::npos) << c.label;
        }
        const termios modes = run.modes();
        EXPECT_NE(modes.c_lflag & ICANON, 0u) << c.label;
        EXPECT_NE(modes.c_lflag & ECHO, 0u) << c.label;
        // Line wrapping is on again: its sequence came last.
        EXPECT_GT(run.output().rfind("\x1b[?7h") + 1, run.output().rfind("\x1b[?7l") + 1)
            << c.label;
        EXPECT_FALSE(file_exists(dir.file("a.tx~"))) << c.label;
    }
}

TEST(ScreenMemoryLimit, NoConversionIsNeverShownAsRawBytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer";
#endif
    // "Введите" as CP866 bytes: what a terminal of another character set must never get.
    const std::string raw_prompt = "\x82\xa2\xa5\xa4\xa8\xe2\xa5";
    bool saw_out_of_memory = false;
    for (long kib = 5120; kib <= 8192; kib += 256) {
        const std::string label = std::to_string(kib) + " KiB";
        TempDir dir;
        write_file(dir.file("a.txt"), "one\r\n");
        PtyOptions options;
        options.cwd = dir.path();
        options.address_space_limit = kib * 1024;
        PtyRun run({kLenjoinScreen, "a.txt"}, options);
        run.type("5\r");
        const int code = run.wait_exit(10000);
        EXPECT_EQ(run.output().find(raw_prompt), std::string::npos) << label;
        // The loader's own failure, the out-of-memory failure, or a run that converts.
        if (code == 203) {
            saw_out_of_memory = true;
            EXPECT_NE(run.output().find("Runtime error 203"), std::string::npos) << label;
        } else if (code == 0) {
            EXPECT_NE(run.output().find(kLimitQuestion), std::string::npos) << label;
        } else {
            EXPECT_EQ(code, 127) << label << ": " << run.output();
        }
    }
    EXPECT_TRUE(saw_out_of_memory) << "no limit reached the charset conversion";
}
