#include "text_screen/terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "io/descriptor_io.hpp"
#include "io/read_observer.hpp"

namespace join {
namespace {

constexpr char kWrapOff[] = "\x1b[?7l";
constexpr char kWrapOn[] = "\x1b[?7h";

void set_modes(int fd, int when, const termios& modes) {
    while (tcsetattr(fd, when, &modes) != 0 && errno == EINTR) {
    }
}

} // namespace

void SavedTerminal::put_back() noexcept {
    if (!taken_) return;
    const int saved_errno = errno;
    // Done in full before the mark is cleared: a handler that cuts in does it
    // again. The modes first and at once; the sequence is dropped where the
    // terminal does not take it now.
    set_modes(tty_, TCSANOW, modes_);
    (void)!::write(tty_, kWrapOn, sizeof kWrapOn - 1);
    taken_ = 0;
    errno = saved_errno;
}

int Terminal::open_descriptor() {
    // An open file description of its own, so not blocking touches no other
    // user of the terminal.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 || fd > 2) return fd;
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return high;
}

bool Terminal::places_cursor() {
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

WindowSize Terminal::size_of(int fd) {
    winsize ws{};
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return {ws.ws_col, ws.ws_row};
    return {};
}

void Terminal::take(bool break_as_key) {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return;
    saved_.keep(fd_, t);
    erase_ = t.c_cc[VERASE] == _POSIX_VDISABLE ? -1 : t.c_cc[VERASE];
    if (break_as_key && t.c_cc[VINTR] != _POSIX_VDISABLE) {
        break_char_ = t.c_cc[VINTR];
        t.c_cc[VINTR] = _POSIX_VDISABLE;
    }
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR);
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    key_modes_ = t;
    has_key_modes_ = true;
    set_key_modes();
}

void Terminal::retake() {
    if (has_key_modes_) set_key_modes();
}

void Terminal::set_key_modes() {
    saved_.mark_taken(); // from here on every way out puts the terminal back
    set_modes(fd_, TCSANOW, key_modes_);
    // Off so that the last cell of the last row never scrolls the window.
    write(kWrapOff);
}

void Terminal::write(std::string_view bytes) {
    // A terminal that has gone away is not an error of the run: the model stays true.
    const WriteWatch watch{&watch_slice, &watch_waited, this};
    (void)write_all(fd_, bytes.data(), bytes.size(), &watch);
}

int Terminal::watch_slice(void* self) {
    const auto& t = *static_cast<const Terminal*>(self);
    // A break key that arrives as a key cuts no wait short: it is looked for.
    const int slice = t.break_char_ >= 0 ? kKeyLookMs : kWaitSliceMs;
    if (!t.stop_waiting_) return slice;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        t.give_up_at_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return -1; // the rest is dropped
    return std::min(slice, static_cast<int>(left.count()));
}

void Terminal::watch_waited(void* self) {
    // Cut short by a signal, or a slice has gone by: the notes are looked at.
    const auto& t = *static_cast<const Terminal*>(self);
    if (t.write_wait_) t.write_wait_(t.write_wait_context_);
}

void Terminal::stop_waiting(int grace_ms) {
    give_up_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
    stop_waiting_ = true;
}

int Terminal::read(char* buf, int size, int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready < 0) return errno == EINTR ? -1 : 0;
    if (ready == 0) return -1;
    const ssize_t n = ::read(fd_, buf, static_cast<std::size_t>(size));
    if (n < 0) return errno == EINTR || errno == EAGAIN ? -1 : 0;
    return static_cast<int>(n);
}

} // namespace join
