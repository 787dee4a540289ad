#include "terminal.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "target_writer.hpp"

namespace join {
namespace {

// Kept where a signal handler can reach them.
int g_tty = -1;
termios g_saved{};
volatile std::sig_atomic_t g_modes_changed = 0;

void restore_modes() {
    if (g_modes_changed && g_tty >= 0) tcsetattr(g_tty, TCSADRAIN, &g_saved);
    g_modes_changed = 0;
}

// SIGTERM and SIGHUP: put the terminal back (its modes, and line wrapping,
// which the mirror turns off), then die of the signal as usual.
void restore_and_die(int sig) {
    if (g_modes_changed && g_tty >= 0) (void)!::write(g_tty, "\x1b[?7h", 5);
    restore_modes();
    signal(sig, SIG_DFL);
    raise(sig);
}

} // namespace

bool Terminal::open() {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return fd_ >= 0;
}

void Terminal::size(int& columns, int& rows) const {
    columns = 80;
    rows = 25;
    winsize ws{};
    if (fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns = ws.ws_col;
        rows = ws.ws_row;
    }
}

void Terminal::enter_key_mode() {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return;
    g_tty = fd_;
    g_saved = t;
    erase_ = t.c_cc[VERASE] == _POSIX_VDISABLE ? -1 : t.c_cc[VERASE];
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR);
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    struct sigaction sa {};
    sa.sa_handler = restore_and_die;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    g_modes_changed = 1;
    tcsetattr(fd_, TCSANOW, &t); // keys typed ahead are kept
}

void Terminal::restore() {
    restore_modes();
}

void Terminal::write(std::string_view bytes) {
    // A terminal that has gone away is not an error of the run: the model stays true.
    (void)write_all(fd_, bytes.data(), bytes.size());
}

int Terminal::read(char* buf, int size, int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready <= 0) return -1;
    const ssize_t n = ::read(fd_, buf, static_cast<std::size_t>(size));
    if (n < 0) return errno == EINTR || errno == EAGAIN ? -1 : 0;
    return static_cast<int>(n);
}

} // namespace join
