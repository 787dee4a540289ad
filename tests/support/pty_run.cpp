/*
 * Runs a program on a pseudo-terminal of 80 columns and 25 rows, and plays the user at it. The
 * constructor forks, and the child prepares its session, descriptors, limits, signals and
 * environment before it executes the program. Keys go in through the master side; what the
 * terminal shows is gathered in output_, which the waiting methods search or extend until a
 * deadline. A negative status_ means that the child has not been reaped, and a negative master_
 * that the terminal is closed.
 */
#include "tests/support/pty_run.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Runs in the child and never returns. Exit codes 120, 121, 122 and 127 stand for a failure to
// open the terminal, open standard input, change directory or execute.
[[noreturn]] void start_child(int master, const std::vector<std::string>& argv,
                              const PtyOptions& options) {
    // A session of its own, whose controlling terminal is the new one.
    setsid();
    const int slave = open(ptsname(master), O_RDWR);
    if (slave < 0) _exit(120);
    // Only a session leader without a controlling terminal can take one, so setsid has to come
    // first.
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    int in = slave;
    if (!options.stdin_path.empty()) in = open(options.stdin_path.c_str(), O_RDONLY);
    if (in < 0) _exit(121);
    dup2(in, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    // If the test itself ran with a standard descriptor closed, slave may be one of 0 to 2 and
    // must then stay open.
    if (slave > 2) close(slave);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(122);
    if (options.address_space_limit >= 0) {
        const rlimit lim{static_cast<rlim_t>(options.address_space_limit),
                         static_cast<rlim_t>(options.address_space_limit)};
        setrlimit(RLIMIT_AS, &lim);
    }
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Ignored signals and the signal mask survive execve, so whatever the test runner left is
    // reset before the options are applied.
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    for (int sig : options.ignored)
        signal(sig, SIG_IGN);
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : options.blocked)
        sigaddset(&mask, sig);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    // The terminal is the test's own, and so is its type: a suite started
    // from cron, a CI job or ssh without a terminal has no TERM to pass on.
    setenv("TERM", "xterm", 1);
    // putenv keeps the pointer, not a copy; the strings live in options until execve. Coming last,
    // these entries can override LANG and TERM.
    for (const auto& entry : options.env)
        putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execve(args[0], args.data(), environ);
    _exit(127);
}

} // namespace

PtyRun::PtyRun(const std::vector<std::string>& argv, const PtyOptions& options) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // The size is set before the fork, so the program finds it from its first look.
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    pid_ = fork();
    if (pid_ == 0) start_child(master_, argv, options);
    // Without O_NONBLOCK the loop in read_available would block once the terminal has nothing more
    // to give.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

std::size_t PtyRun::offer(const std::string& keys) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    // Zero also covers a full input queue; type then tries again with the rest.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void PtyRun::type(const std::string& keys) {
    std::size_t done = 0;
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (done < keys.size() && Clock::now() < until) {
        done += offer(keys.substr(done));
        // Reading between attempts makes room for output: a tool stuck writing to a full terminal
        // would not get to its keys.
        if (done < keys.size()) read_available(10);
    }
}

void PtyRun::read_available(int timeout_ms) {
    if (master_ < 0) { // hung up: nothing to read, only the time to let pass
        usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buf[4096];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;)
        output_.append(buf, static_cast<std::size_t>(n));
}

bool PtyRun::read_until(const std::string& text, int timeout_ms, std::size_t from) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The whole text from `from` on is searched each time, so a match split over two reads is
    // found. Text already shown counts at once, unless `from` skips it.
    while (output_.find(text, from) == std::string::npos) {
        if (Clock::now() >= until) return false;
        read_available(10);
    }
    return true;
}

int PtyRun::wait_exit(int timeout_ms, bool read_output) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (status_ < 0) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            // A death by signal is reported as the shell does it: SIGKILL, 9, gives 137. The
            // stored status answers later calls without another waitpid.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            // What the tool wrote last may still wait in the terminal's
            // buffer: a busy machine lets the child end before it is read.
            for (std::size_t before = 0; read_output && before != output_.size();) {
                before = output_.size();
                read_available(20);
            }
            break;
        }
        // On a timeout status_ stays negative, so the caller may wait again.
        if (Clock::now() >= until) return -1;
        if (read_output)
            read_available(5);
        else
            usleep(5000);
    }
    return status_;
}

void PtyRun::hang_up() {
    // Closing the master hangs up the terminal for the child. The -1 keeps the destructor from
    // closing the same number again.
    close(master_);
    master_ = -1;
}

termios PtyRun::modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

int PtyRun::unread_output() const {
    // n stays 0 if the ioctl fails, as it does after hang_up.
    int n = 0;
    ioctl(master_, FIONREAD, &n);
    return n;
}

} // namespace testing_support
