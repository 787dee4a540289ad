#pragma once
// The process's terminal (/dev/tty): its size, its modes for key-by-key
// input with line wrapping off, and their restoration on every way out of
// the process, signal handlers included.

#include <csignal>
#include <string_view>
#include <termios.h>

namespace join {

// A window's size in cells.
struct WindowSize {
    int columns = 80;
    int rows = 25;
};

// The terminal as it was before a run took it, and what puts it back.
// put_back() only reads what is stored here and calls write() and
// tcsetattr(), so a signal handler may call it at any moment: the
// descriptor and the modes are stored before the mark is set, and the mark
// is cleared only once the terminal is back.
class SavedTerminal {
  public:
    // The modes and line wrapping to put back on `tty`; not yet marked.
    void keep(int tty, const termios& modes) {
        tty_ = tty;
        modes_ = modes;
    }
    // The run's own modes are about to go in: from here on put_back() acts.
    void mark_taken() { taken_ = 1; }
    // Line wrapping on, and the kept modes, if the mark is set; safe to call twice.
    void put_back() noexcept;

  private:
    int tty_ = -1;
    termios modes_{};
    volatile std::sig_atomic_t taken_ = 0;
};

class Terminal {
  public:
    // /dev/tty, opened on a descriptor above the standard three so that it
    // never poses as standard input; -1 when the process has no terminal.
    static int open_descriptor();
    // The window size of terminal `fd`; 80 by 25 where it reports none, or
    // where `fd` is -1.
    static WindowSize size_of(int fd);
    // The terminal named by TERM can place the cursor: TERM is set, and
    // not "dumb" (a terminal that only prints lines, such as an editor's
    // shell buffer).
    static bool places_cursor();

    // The terminal open on `fd` (from open_descriptor()), or none for -1.
    explicit Terminal(int fd) : fd_(fd) {}
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool is_open() const { return fd_ >= 0; }
    WindowSize size() const { return size_of(fd_); }

    // Non-canonical input without echo, CR kept as CR, flow control and the
    // suspend and quit characters off, and line wrapping off. Ctrl-C still
    // raises SIGINT. Keys typed ahead are kept.
    void take();
    // The same modes again, after the process was stopped and continued.
    void retake();
    // Puts back the modes and line wrapping found at take(); safe to call twice.
    void restore() { saved_.put_back(); }
    // What a signal handler calls to put the terminal back.
    SavedTerminal& saved() { return saved_; }

    // The terminal's erase character (the Backspace key), or -1.
    int erase_character() const { return erase_; }

    void write(std::string_view bytes);
    // Reads whatever bytes are there, waiting up to `timeout_ms` (-1: no
    // limit). Returns the count, 0 at the end of input, -1 when interrupted
    // or timed out.
    int read(char* buf, int size, int timeout_ms);

  private:
    void set_key_modes();

    int fd_;
    int erase_ = 0x7f;
    termios key_modes_{};
    bool has_key_modes_ = false;
    SavedTerminal saved_;
};

} // namespace join
