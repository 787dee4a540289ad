#pragma once
// One run of a screen tool on a pseudo-terminal of the test's own: the tool
// has it as its controlling terminal and standard descriptors, and the test
// holds the other side. Unlike tmux, the test decides whether the terminal
// reads what the tool writes: a terminal that stops reading is one whose
// output the test never takes.

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace testing_support {

struct PtyOptions {
    std::string cwd;               // the tool's working directory
    std::vector<int> ignored;      // signals ignored when the tool starts (nohup, a script's job)
    std::vector<int> blocked;      // signals blocked in the mask that the tool starts with
    long address_space_limit = -1; // RLIMIT_AS in bytes, when not negative
    std::vector<std::string> env;  // extra NAME=VALUE entries (LANG=C.UTF-8 and TERM=xterm are set)
    std::string stdin_path;        // standard input from this file instead of the terminal
};

class PtyRun {
  public:
    PtyRun(const std::vector<std::string>& argv, const PtyOptions& options);
    ~PtyRun(); // a tool still running is killed
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    pid_t pid() const { return pid_; }
    // Keys typed at the terminal; waits (up to a few seconds) until it takes them all.
    void type(const std::string& keys);
    // As many of `keys` as the terminal takes at once; the count.
    std::size_t offer(const std::string& keys);
    // Reads what the tool shows until it holds `text` at `from` or later;
    // false after `timeout_ms`.
    bool read_until(const std::string& text, int timeout_ms = 10000, std::size_t from = 0);
    // All that the tool has shown so far (as read).
    const std::string& output() const { return output_; }
    // The tool's exit code, or 128 + the signal that ended it; -1 when it is
    // still running after `timeout_ms`. With `read_output` the terminal reads
    // meanwhile, else it takes nothing.
    int wait_exit(int timeout_ms, bool read_output = true);
    // The terminal goes away: its other side is closed.
    void hang_up();
    // The terminal's modes now, as the tool's side has them.
    termios modes() const;
    // The bytes that the tool has written and the terminal has not read.
    int unread_output() const;

  private:
    void read_available(int timeout_ms);

    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -1;
    std::string output_;
};

} // namespace testing_support
