// The screen tools and the signals of a terminal session, in tmux: every way
// out gives the terminal back, job control stops and continues the run, and
// a window resize is followed.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "tests/support/fifo_writer.hpp"
#include "tests/support/screen_run_in_tmux.hpp"

using namespace testing_support;

namespace {

// A signal's name as kill -l gives it ("TRAP", "RTMIN+3").
std::string signal_name(int sig) {
    if (sig >= SIGRTMIN) return "RTMIN+" + std::to_string(sig - SIGRTMIN);
    const char* abbrev = sigabbrev_np(sig);
    return abbrev ? abbrev : std::to_string(sig);
}

struct WayOut {
    std::string label;
    int signal;         // sent at the question; 0: the answer or keys below
    std::string answer; // typed and ended with Enter, when not empty
    int code;
};

// Every signal from `first` to `last`: those that end a process by default
// end the run too, the terminal given back first; those that do not (and
// SIGPIPE and SIGXFSZ, which the run ignores, so that a failed write is a
// failure of its own) leave it going.
std::vector<WayOut> signals_between(int first, int last) {
    const std::vector<int> goes_on = {SIGCHLD, SIGURG, SIGWINCH, SIGCONT, SIGPIPE, SIGXFSZ};
    // Not caught by anything (SIGKILL, SIGSTOP); the stops belong to
    // ScreenJobControl, SIGINT to the break key. Under AddressSanitizer its
    // own handlers take the faults, report and end the process.
    std::vector<int> elsewhere = {SIGINT, SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU};
    if (kAddressSanitizer) elsewhere.insert(elsewhere.end(), {SIGBUS, SIGFPE, SIGSEGV});
    const auto among = [](const std::vector<int>& list, int sig) {
        return std::find(list.begin(), list.end(), sig) != list.end();
    };
    std::vector<WayOut> ways;
    for (int sig = first; sig <= last; ++sig) {
        if (sig > SIGSYS && sig < SIGRTMIN) continue; // the C library's own
        if (among(elsewhere, sig)) continue;
        if (among(goes_on, sig))
            ways.push_back({"SIG" + signal_name(sig) + ", then the answer", sig, "5", 0});
        else
            ways.push_back({"SIG" + signal_name(sig), sig, "", 128 + sig});
    }
    return ways;
}

void expect_terminal_given_back(const std::vector<WayOut>& ways) {
    for (const auto& c : ways) {
        ScreenRunInTmux run(kLenjoinScreen, "a.txt");
        write_file(run.dir.file("a.txt"), "x\r\n");
        run.long_line_after = true;
        run.start();
        ASSERT_TRUE(run.shows(1, kLimitQuestion)) << c.label;
        if (c.signal != 0) kill(run.tool_pid(), c.signal);
        if (!c.answer.empty()) {
            run.session->type(c.answer);
            run.session->keys({"Enter"});
        } else if (c.signal == 0) {
            run.session->keys({"C-c"});
        }
        EXPECT_EQ(run.exit_code(), c.code) << c.label; // a signal still ends the process
        EXPECT_TRUE(run.modes_restored()) << c.label;
        EXPECT_TRUE(run.long_line_wrapped()) << c.label;
    }
}

} // namespace

TEST(ScreenTerminal, GivenBackOnEveryWayOut) {
    std::vector<WayOut> ways = {
        {"normal end", 0, "5", 0},
        {"run-time error", 0, "7x", 106},
        {"break key", 0, "", 255},
        {"SIGINT sent", SIGINT, "", 255},
    };
    const auto signals = signals_between(1, SIGRTMIN - 1);
    ways.insert(ways.end(), signals.begin(), signals.end());
    expect_terminal_given_back(ways);
}

TEST(ScreenTerminal, GivenBackOnEveryRealTimeSignal) {
    expect_terminal_given_back(signals_between(SIGRTMIN, SIGRTMAX));
}

TEST(ScreenJobControl, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    struct Case {
        const char* label;
        bool job_control;
    };
    const Case cases[] = {
        {"a shell with job control stops the run, and fg brings it back", true},
        {"no shell controls the run, so the system drops the stop", false},
    };
    for (const auto& c : cases) {
        ScreenRunInTmux run(kLenjoinScreen, "a.txt");
        write_file(run.dir.file("a.txt"), "a short\r\nline and a longer one\r\n");
        run.job_control = c.job_control;
        run.start();
        ASSERT_TRUE(run.shows(1, kLimitQuestion)) << c.label;
        run.session->type("1");
        ASSERT_TRUE(run.shows(1, kLimitQuestion + "  1")) << c.label;
        const std::string run_modes = run.tty_modes();
        ASSERT_NE(run_modes, run.modes_before()) << c.label;
        for (int round = 1; round <= 2; ++round) {
            if (c.job_control) {
                kill(run.tool_pid(), SIGTSTP);
                ASSERT_TRUE(wait_for([&] { return run.tool_state() == 'T' && run.stopped(); }))
                    << c.label << round;
                EXPECT_EQ(run.tty_modes(), run.modes_before()) << c.label << round;
                EXPECT_TRUE(run.session->wraps_lines()) << c.label << round;
                ASSERT_TRUE(run.shows_anywhere("Stopped")) << c.label << round;
                run.session->type("fg");
                run.session->keys({"Enter"});
            } else {
                // Another program writes to the terminal; the repaint after the stop clears it.
                const int tty = open(run.session->pane_tty().c_str(), O_WRONLY | O_NOCTTY);
                ASSERT_GE(tty, 0);
                const std::string other = "\x1b[H\x1b[2JStopped, said another program";
                ASSERT_EQ(write(tty, other.data(), other.size()),
                          static_cast<ssize_t>(other.size()));
                close(tty);
                ASSERT_TRUE(run.shows(1, "Stopped")) << c.label << round;
                kill(run.tool_pid(), SIGTSTP);
            }
            // The whole screen again, and the run's modes.
            ASSERT_TRUE(wait_for([&] {
                const auto s = run.screen();
                return s[0] == kLimitQuestion + "  1" &&
                       std::none_of(s.begin(), s.end(), [](const std::string& row) {
                           return row.find("Stopped") != std::string::npos ||
                                  row.find("lenjoin") != std::string::npos;
                       });
            })) << c.label
                << round;
            EXPECT_TRUE(wait_for([&] { return run.tty_modes() == run_modes; })) << c.label << round;
            EXPECT_FALSE(run.session->wraps_lines()) << c.label << round;
        }
        // Keys reach the run, echoed by it where they belong.
        run.session->type("0");
        ASSERT_TRUE(run.shows(1, kLimitQuestion + "  10")) << c.label;
        run.session->keys({"Enter"});
        EXPECT_EQ(run.exit_code(), 0) << c.label;
        EXPECT_EQ(read_file(run.dir.file("a.tx~")), " a short\r\nline and a longer one") << c.label;
        EXPECT_TRUE(run.modes_restored()) << c.label;
    }
}

TEST(ScreenWindow, ResizeShowsTheBottomRowsOrTheTopLeft) {
    struct Case {
        const char* label;
        std::vector<std::pair<int, int>> sizes; // the window's sizes while the run waits
    };
    const Case cases[] = {
        {"smaller", {{70, 20}}},
        {"smaller, then larger", {{70, 20}, {100, 30}}},
    };
    for (const auto& c : cases) {
        ScreenRunInTmux run(kLenjoinScreen, "src.txt");
        FifoWriter writer(run.dir.file("src.txt"));
        run.start();
        run.answer_limit("1");
        writer.write("one\r\ntwo\r\n");
        ASSERT_TRUE(run.shows(25, "2")) << c.label;
        int rows = 25;
        for (const auto& [columns, new_rows] : c.sizes) {
            rows = new_rows;
            run.session->resize(columns, rows);
            // The model keeps its 25 rows: with fewer, its bottom rows show,
            // the count on the last; with more, it stands at the top left.
            const int count_row = rows < 25 ? rows : 25;
            ASSERT_TRUE(wait_for([&] {
                const auto s = run.screen();
                return s[static_cast<std::size_t>(count_row - 1)] == "2";
            })) << c.label;
            const auto s = run.screen();
            for (int r = 1; r <= rows; ++r) {
                const std::string& row = s[static_cast<std::size_t>(r - 1)];
                if (r == 1 && rows >= 25) {
                    EXPECT_EQ(row, kLimitQuestion + "  1") << c.label;
                } else if (r != count_row) {
                    EXPECT_EQ(row, "") << c.label << " row " << r;
                }
            }
            EXPECT_EQ(run.session->cursor(), std::make_pair(2, count_row)) << c.label;
        }
        writer.write("three.\r\n");
        writer.close();
        EXPECT_EQ(run.exit_code(), 0) << c.label;
        // The closing lines land on the model's rows 23 and 24, wherever they show.
        const int last = rows < 25 ? rows : 25;
        const auto s = run.screen();
        for (int r = 1; r <= rows; ++r) {
            const std::string want = r == last - 2 ? "3" : r == last - 1 ? kBanner : "";
            EXPECT_EQ(s[static_cast<std::size_t>(r - 1)], want) << c.label << " row " << r;
        }
        EXPECT_EQ(run.session->cursor(), std::make_pair(1, last)) << c.label;
        EXPECT_EQ(read_file(run.dir.file("src.tx~")), " one two three.\r\n") << c.label;
    }
}
