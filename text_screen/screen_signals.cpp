#include "text_screen/screen_signals.hpp"

#include <cerrno>

namespace join {

std::atomic<ScreenSignals*> ScreenSignals::installed_{nullptr};

namespace {

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a wait returns to look at the notes
    sigaction(sig, &sa, nullptr);
}

// Takes `sig` only where it still does what it does by default: a signal
// ignored at start (nohup) stays ignored, and another handler (a sanitizer's) stays.
// True when it was taken.
bool take_if_default(int sig, void (*handler)(int)) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
        (old.sa_flags & SA_SIGINFO))
        return false;
    set_handler(sig, handler);
    return true;
}

bool is_ignored(int sig) {
    struct sigaction old {};
    return sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
           old.sa_handler == SIG_IGN;
}

} // namespace

void ScreenSignals::note_break(int) {
    if (ScreenSignals* s = installed_.load()) s->break_ = 1;
}

void ScreenSignals::note_continue(int) {
    if (ScreenSignals* s = installed_.load()) s->continued_ = 1;
}

void ScreenSignals::note_resize(int) {
    if (ScreenSignals* s = installed_.load()) s->resized_ = 1;
}

void ScreenSignals::put_terminal_back() {
    if (ScreenSignals* s = installed_.load()) s->terminal_->put_back();
}

// A signal that ends the process: the terminal first, then the signal acts
// as it would have without the run. It is blocked while this runs, so the
// raised one is delivered on return, to the default action.
void ScreenSignals::restore_and_end(int sig) {
    put_terminal_back();
    set_handler(sig, SIG_DFL);
    raise(sig);
}

void ScreenSignals::restore_and_stop(int) {
    const int saved_errno = errno;
    put_terminal_back();
    set_handler(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP); // the process stops here
    // Continued, or never stopped: the system drops a stop signal to a
    // process group that no shell controls. Either way the screen takes its
    // modes again and repaints.
    note_continue(SIGCONT);
    set_handler(SIGTSTP, restore_and_stop);
    errno = saved_errno;
}

void ScreenSignals::install(SavedTerminal& terminal) {
    terminal_ = &terminal;
    installed_.store(this);
    // A signal that was only blocked when the process started is a parent's
    // leftover: the signals taken here are unblocked, so that they act.
    sigset_t taken;
    sigemptyset(&taken);
    const auto take = [&taken](int sig, void (*handler)(int)) {
        set_handler(sig, handler);
        sigaddset(&taken, sig);
    };
    const auto take_default = [&taken](int sig, void (*handler)(int)) {
        if (take_if_default(sig, handler)) sigaddset(&taken, sig);
    };
    // SIGINT ignored at start (a background job of a script) stays ignored.
    break_is_key_ = is_ignored(SIGINT);
    if (!break_is_key_) take(SIGINT, note_break);
    take(SIGWINCH, note_resize);
    take(SIGCONT, note_continue);
    take_default(SIGTSTP, restore_and_stop);
    // Every signal whose default action ends the process and that can be
    // caught (SIGPOLL is SIGIO, SIGIOT is SIGABRT); SIGPIPE and SIGXFSZ are
    // ignored by the run, so that a failed write is a failure of its own.
    const int ending[] = {SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                          SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                          SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int sig : ending)
        take_default(sig, restore_and_end);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        take_default(sig, restore_and_end);
    sigprocmask(SIG_UNBLOCK, &taken, nullptr);
}

void ScreenSignals::uninstall() {
    ScreenSignals* self = this;
    installed_.compare_exchange_strong(self, nullptr);
}

} // namespace join
