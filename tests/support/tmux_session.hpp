#pragma once
// A real terminal for the screen tools: a detached tmux session of a given
// size, on a server of its own, typed into with send-keys and read back
// with capture-pane.

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class TmuxSession {
  public:
    // Runs `script` (a shell script) in a new window of columns x rows.
    TmuxSession(int columns, int rows, const std::string& script_path);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    void keys(const std::vector<std::string>& names); // tmux key names: Enter, C-c ...
    void type(const std::string& text);               // literal text, UTF-8
    std::vector<std::string> screen() const;          // every row, as UTF-8
    std::pair<int, int> cursor() const;               // 1-based column and row
    int pane_pid() const;
    std::string pane_tty() const;       // the pane's terminal device, /dev/pts/N
    bool wraps_lines() const;           // the terminal's line wrapping is on
    void resize(int columns, int rows); // the window takes a new size, as a user drags it
    void
    log_output(const std::string& path); // from now on every byte sent to the pane goes to `path`

  private:
    std::string tmux(std::vector<std::string> args) const;
    std::string socket_;
    int rows_;
};

// Waits up to `timeout_ms` for `done`; returns its last answer.
bool wait_for(const std::function<bool()>& done, int timeout_ms = 10000);

} // namespace testing_support
