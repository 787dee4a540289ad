#pragma once
// The process's terminal (/dev/tty): its size, its modes for key-by-key
// input with line wrapping off, and their restoration on every way out of
// the process, signal handlers included.

#include <string_view>
#include <termios.h>

namespace join {

class Terminal {
  public:
    // Opens /dev/tty on a descriptor above the standard three, so that it
    // never poses as standard input; false when the process has no terminal.
    bool open();
    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    // The window size, 80 by 25 where the terminal reports none.
    void size(int& columns, int& rows) const;

    // Non-canonical input without echo, CR kept as CR, flow control and the
    // suspend and quit characters off, and line wrapping off. Ctrl-C still
    // raises SIGINT. Keys typed ahead are kept.
    void take();
    // The same modes again, after the process was stopped and continued.
    void retake();
    // Puts back the modes and line wrapping found at take(); safe to call twice.
    void restore();

    // The terminal's erase character (the Backspace key), or -1.
    int erase_character() const { return erase_; }

    void write(std::string_view bytes);
    // Reads whatever bytes are there, waiting up to `timeout_ms` (-1: no
    // limit). Returns the count, 0 at the end of input, -1 when interrupted
    // or timed out.
    int read(char* buf, int size, int timeout_ms);

  private:
    void set_key_modes();

    int fd_ = -1;
    int erase_ = 0x7f;
    termios key_modes_{};
    bool has_key_modes_ = false;
};

// Puts the terminal back as Terminal::take() found it, if the run's modes
// are in force. Safe in a signal handler: it only calls write() and tcsetattr().
void put_terminal_back();

} // namespace join
