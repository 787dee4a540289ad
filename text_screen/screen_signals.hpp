#pragma once
// The signals of a screen. Their handlers do only what is safe in a
// handler: note the signal (the break key, a window resize, a continue after
// a stop), or put the terminal back and let the signal take its course: a
// signal that ends the process still ends it, SIGTSTP still stops it. The
// screen acts on the notes at its next operation or wait. No handler
// restarts an interrupted call, so every wait comes back to look.
//
// A handler is given nothing but the signal's number, so it finds its state
// through one pointer: the ScreenSignals object that is installed (a screen
// owns it, and there is one at a time). Everything a handler touches lives
// in that object: the notes, as sig_atomic_t, and the record that puts the
// terminal back. The pointer is a lock-free atomic, safe to read in a handler.

#include <atomic>
#include <csignal>

#include "text_screen/terminal.hpp"

namespace join {

class ScreenSignals {
  public:
    ScreenSignals() = default;
    ~ScreenSignals() { uninstall(); }
    ScreenSignals(const ScreenSignals&) = delete;
    ScreenSignals& operator=(const ScreenSignals&) = delete;

    // Takes the signals and makes this object the handlers' own: from here
    // on a signal that ends or stops the process first puts `terminal` back.
    // Call before the terminal's modes change. `terminal` outlives the
    // installation. A signal that was ignored at start stays ignored; SIGINT
    // among them (break_is_key()).
    void install(SavedTerminal& terminal);
    // The handlers no longer reach this object: they note nothing and put
    // nothing back, and the signals take their course. Safe to call twice.
    void uninstall();

    // Puts the installed screen's terminal back, if one is installed: for a
    // failure path that may come before the screen that owns it is complete.
    // Safe in a handler.
    static void put_terminal_back();

    // Ctrl-C (SIGINT) has been pressed.
    bool break_pressed() const { return break_ != 0; }
    // SIGINT was ignored when the process started and stays so: the break
    // key can only arrive as a key (note_break_key()).
    bool break_is_key() const { return break_is_key_; }
    // The break key arrived as a key.
    void note_break_key() { break_ = 1; }
    // Any note at all: one test on the hot path of every screen write.
    bool any_noted() const { return (break_ | continued_ | resized_) != 0; }
    // True once for each stop and continue, or each window resize, since the last call.
    bool take_continued() { return take(continued_); }
    bool take_resized() { return take(resized_); }

  private:
    static bool take(volatile std::sig_atomic_t& note) {
        if (!note) return false;
        note = 0;
        return true;
    }

    static void note_break(int);
    static void note_continue(int);
    static void note_resize(int);
    static void restore_and_end(int sig);
    static void restore_and_stop(int);

    static std::atomic<ScreenSignals*> installed_;
    static_assert(std::atomic<ScreenSignals*>::is_always_lock_free);

    volatile std::sig_atomic_t break_ = 0;
    volatile std::sig_atomic_t continued_ = 0;
    volatile std::sig_atomic_t resized_ = 0;
    SavedTerminal* terminal_ = nullptr;
    bool break_is_key_ = false;
};

} // namespace join
