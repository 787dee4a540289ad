#pragma once
// One run of a screen tool in a real terminal (tmux), in a temporary
// directory: the test lays out its files, starts the tool, types, sends
// signals, and reads back the screen, the exit code and the terminal's
// modes before and after the run.

#include <memory>
#include <string>
#include <vector>

#include "tests/support/run_process.hpp"
#include "tests/support/tmux_session.hpp"

namespace testing_support {

extern const std::string kLenjoinScreen;
extern const std::string kIndjoinScreen;
extern const std::string kGapjoinScreen;
extern const std::string kLimitQuestion;
extern const std::string kNameQuestion;
extern const std::string kBanner;

class ScreenRunInTmux {
  public:
    ScreenRunInTmux(std::string tool, std::string args, int columns = 80, int rows = 25,
                    const std::string& stdin_file = "");

    // Set before start(). The shell's redirection of the tool's standard
    // input (default: the terminal, or `stdin_file`).
    std::string input_redirect;
    // A limit on the tool's address space, in KiB (0: none).
    long address_space_kib = 0;
    // After the tool ends, a line longer than the window is printed, to see
    // whether the terminal still wraps lines.
    bool long_line_after = false;
    // The shell runs the tool as a job with job control (set -m): a stopped
    // tool hands the terminal back to the shell, which says "Stopped: ...",
    // waits for a typed line (stopped() is true meanwhile) and then brings
    // the tool back with fg.
    bool job_control = false;

    // Starts the tool, once the test has laid out its files.
    void start();
    int exit_code();
    bool ended() const;
    bool stopped() const;
    bool shows(int row, const std::string& text);
    bool shows_anywhere(const std::string& text);
    std::vector<std::string> screen() { return session->screen(); }
    // The terminal's modes after the run are those before it.
    bool modes_restored();
    // The printed long line was wrapped onto a second row.
    bool long_line_wrapped();
    // The terminal's modes now, as `stty -g` gives them.
    std::string tty_modes();
    std::string modes_before();

    // The tool's process, once it runs.
    int tool_pid();
    // Its state letter in /proc (S sleeping, T stopped, ...).
    char tool_state();
    // The number of the system call that it waits in, -1 when none or unknown.
    long tool_syscall();
    // The bytes that it has read so far.
    long long tool_bytes_read();

    // For tools that ask: answers the ParagraphLimit question.
    void answer_limit(const std::string& answer);

    TempDir dir;
    std::unique_ptr<TmuxSession> session;

  private:
    std::string tool_;
    std::string args_;
    int columns_;
    int rows_;
    int pid_ = -1;
};

// The tools, each with whether it asks for the ParagraphLimit.
struct ScreenTool {
    std::string path;
    bool asks_limit;
};
const std::vector<ScreenTool>& all_screen_tools();

} // namespace testing_support
