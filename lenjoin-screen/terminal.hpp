#pragma once
// The process's terminal (/dev/tty): its size, its modes for key-by-key
// input, and their restoration on every way out of the process.

#include <string_view>

namespace join {

class Terminal {
  public:
    // Opens /dev/tty; false when the process has no terminal.
    bool open();
    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    // The window size, 80 by 25 where the terminal reports none.
    void size(int& columns, int& rows) const;

    // Non-canonical input without echo, CR kept as CR, flow control and the
    // suspend and quit characters off. Ctrl-C still raises SIGINT.
    void enter_key_mode();
    // Puts back the modes found at enter_key_mode(); safe to call twice.
    void restore();

    // The terminal's erase character (the Backspace key), or -1.
    int erase_character() const { return erase_; }

    void write(std::string_view bytes);
    // Reads whatever bytes are there, waiting up to `timeout_ms` (-1: no
    // limit). Returns the count, 0 at the end of input, -1 when interrupted
    // or timed out.
    int read(char* buf, int size, int timeout_ms);

  private:
    int fd_ = -1;
    int erase_ = 0x7f;
};

} // namespace join
