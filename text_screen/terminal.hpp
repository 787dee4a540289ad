#pragma once
// The process's terminal (/dev/tty): its size, its modes for key-by-key
// input with line wrapping off, and their restoration on every way out of
// the process, signal handlers included.

#include <chrono>
#include <csignal>
#include <string_view>
#include <termios.h>

#include "io/descriptor_io.hpp"

namespace join {

// Where the break key arrives as a key: how often the keys typed ahead are
// read to find it, and so the longest that a write to the terminal waits
// without such a look.
inline constexpr int kKeyLookMs = 20;

// A window's size in cells.
struct WindowSize {
    int columns = 80;
    int rows = 25;
};

// The terminal as it was before a run took it, and what puts it back.
// put_back() only reads what is stored here and calls write() and
// tcsetattr(), so a signal handler may call it at any moment: the
// descriptor and the modes are stored before the mark is set, and the mark
// is cleared only once the terminal is back. It never waits on the
// terminal: the modes go in at once, not after the output drains, and the
// line-wrap sequence is dropped when the terminal does not take it at once
// (the descriptor does not block), so a terminal that has stopped reading
// cannot keep the process from ending.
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
    // never poses as standard input, and not blocking: every wait on it is
    // the terminal's own, in slices; -1 when the process has no terminal.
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
    // raises SIGINT, unless `break_as_key`: then the interrupt character
    // arrives as a key (break_character()) and raises nothing. Keys typed
    // ahead are kept.
    void take(bool break_as_key);
    // The same modes again, after the process was stopped and continued.
    void retake();
    // Puts back the modes and line wrapping found at take(); safe to call twice.
    void restore() { saved_.put_back(); }
    // What a signal handler calls to put the terminal back.
    SavedTerminal& saved() { return saved_; }

    // The terminal's erase character (the Backspace key), or -1.
    int erase_character() const { return erase_; }
    // The interrupt character when it arrives as a key (take(true)), or -1.
    int break_character() const { return break_char_; }

    // Called while a write waits for the terminal to take its bytes: at once
    // when a signal cuts the wait short, and at least every kWaitSliceMs
    // (every kKeyLookMs where the break key arrives as a key).
    using WriteWait = void (*)(void* context);
    void on_write_wait(WriteWait wait, void* context) {
        write_wait_ = wait;
        write_wait_context_ = context;
    }
    // From `grace_ms` on, a write gives up what the terminal does not take
    // at once: for the last words on a way out.
    void stop_waiting(int grace_ms);

    void write(std::string_view bytes);
    // Reads whatever bytes are there, waiting up to `timeout_ms` (-1: no
    // limit). Returns the count, 0 at the end of input, -1 when interrupted
    // or timed out.
    int read(char* buf, int size, int timeout_ms);

  private:
    void set_key_modes();
    // A write that the terminal does not take at once: slices of the wait,
    // and the end of the grace once stop_waiting() was called.
    static int watch_slice(void* self);
    static void watch_waited(void* self);

    int fd_;
    int erase_ = 0x7f;
    int break_char_ = -1;
    WriteWait write_wait_ = nullptr;
    void* write_wait_context_ = nullptr;
    bool stop_waiting_ = false;
    std::chrono::steady_clock::time_point give_up_at_{};
    termios key_modes_{};
    bool has_key_modes_ = false;
    SavedTerminal saved_;
};

} // namespace join
