#include "screen_signals.hpp"

#include <cerrno>
#include <csignal>

#include "terminal.hpp"

namespace join {
namespace {

volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_resized = 0;

void note_break(int) {
    g_break = 1;
}
void note_continue(int) {
    g_continued = 1;
}
void note_resize(int) {
    g_resized = 1;
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a wait returns to look at the notes
    sigaction(sig, &sa, nullptr);
}

// A signal that ends the process: the terminal first, then the signal acts
// as it would have without the run. It is blocked while this runs, so the
// raised one is delivered on return, to the default action.
void restore_and_end(int sig) {
    put_terminal_back();
    set_handler(sig, SIG_DFL);
    raise(sig);
}

void restore_and_stop(int) {
    const int saved_errno = errno;
    put_terminal_back();
    set_handler(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP); // the process stops here
    // Continued, or never stopped: the system drops a stop signal to a
    // process group that no shell controls. Either way the run takes its
    // modes again and repaints.
    g_continued = 1;
    set_handler(SIGTSTP, restore_and_stop);
    errno = saved_errno;
}

// Takes `sig` only where it still does what it does by default: a signal
// ignored at start (nohup) stays ignored, and another handler (a sanitizer's) stays.
void take_if_default(int sig, void (*handler)(int)) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
        !(old.sa_flags & SA_SIGINFO))
        set_handler(sig, handler);
}

} // namespace

void install_screen_signals() {
    set_handler(SIGINT, note_break);
    set_handler(SIGWINCH, note_resize);
    set_handler(SIGCONT, note_continue);
    take_if_default(SIGTSTP, restore_and_stop);
    // Every signal whose default action ends the process; SIGPIPE and SIGXFSZ
    // are ignored by the run, so that a failed write is a failure of its own.
    const int ending[] = {SIGHUP,  SIGQUIT,   SIGILL,  SIGABRT, SIGBUS,  SIGFPE,
                          SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                          SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int sig : ending)
        take_if_default(sig, restore_and_end);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        take_if_default(sig, restore_and_end);
}

bool break_pressed() {
    return g_break != 0;
}

bool take_continued() {
    if (!g_continued) return false;
    g_continued = 0;
    return true;
}

bool take_resized() {
    if (!g_resized) return false;
    g_resized = 0;
    return true;
}

} // namespace join
