#include "io/source_reader.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "io/fault.hpp"
#include "io/share_lock.hpp"

namespace join {

SourceReader::SourceReader(LineEnds ends, std::size_t buffer_size)
    : ends_(ends), cursor_(buffer_size) {}

SourceReader::~SourceReader() {
    if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

void SourceReader::attach(int fd) {
    fd_ = fd;
    owns_fd_ = false;
}

// A FIFO opens once it has a writer; a signal on the way is no failure.
// Where the observer must be asked in slices, a FIFO is opened without
// waiting, and the wait is for its writer's first bytes or its end.
int SourceReader::open_descriptor(const std::string& name) {
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    if (!observer_ || observer_->signals_cut_waits()) {
        int fd = -1;
        while ((fd = ::open(name.c_str(), kFlags)) < 0 && errno == EINTR) {
            if (observer_) observer_->during_wait();
        }
        return fd;
    }
    const int fd = ::open(name.c_str(), kFlags | O_NONBLOCK);
    if (fd < 0) return fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        pollfd p{fd, POLLIN, 0};
        for (int ready = 0; (ready = ::poll(&p, 1, kWaitSliceMs)) <= 0;) {
            if (ready < 0 && errno != EINTR) break;
            observer_->during_wait();
        }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void SourceReader::open(const std::string& name) {
    if (observer_) observer_->before_wait();
    fd_ = open_descriptor(name);
    if (fd_ < 0) {
        set_error(classify_open_error(errno, name));
        return;
    }
    owns_fd_ = true;
    // A directory opens but cannot be read: refuse it here, before any target exists.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) set_error(EISDIR);
    if (!failed()) set_error(take_share_lock(fd_, ShareLock::Read));
    cursor_.refilled(0);
    eof_ = false;
}

void SourceReader::close() {
    if (owns_fd_ && fd_ >= 0 && ::close(fd_) != 0) set_error(errno);
    fd_ = -1;
    owns_fd_ = false;
}

// A watched read never blocks unseen: when the source has nothing at once,
// the observer hears of it first and then at least every kWaitSliceMs, so a
// signal that lands just before the wait is still seen in time.
void SourceReader::wait_for_bytes() {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, 0) != 0) return; // bytes, the end or an error: read() says which
    observer_->before_wait();
    for (;;) {
        const int ready = ::poll(&p, 1, kWaitSliceMs);
        if (ready > 0 || (ready < 0 && errno != EINTR)) return;
        observer_->during_wait();
    }
}

bool SourceReader::fill() {
    if (eof_) return false;
    for (;;) {
        if (observer_) wait_for_bytes();
        const ssize_t n = ::read(fd_, cursor_.block(), cursor_.capacity());
        if (n > 0) {
            cursor_.refilled(static_cast<std::size_t>(n));
            if (observer_) observer_->after_read();
            return true;
        }
        if (n < 0 && errno == EINTR) {
            if (observer_) observer_->during_wait();
            continue;
        }
        // Only a read that returns no byte is the end of the input; a read
        // that fails is a failure, whatever its errno, never a quiet end.
        if (n == 0)
            eof_ = true;
        else
            set_error(errno);
        return false;
    }
}

bool SourceReader::at_end() {
    return !ensure_byte() || cursor_.front() == kCtrlZ;
}

int SourceReader::peek() {
    return ensure_byte() ? static_cast<unsigned char>(cursor_.front()) : -1;
}

int SourceReader::get() {
    if (!ensure_byte()) return -1;
    const auto byte = static_cast<unsigned char>(cursor_.front());
    cursor_.advance(1);
    return byte;
}

Line SourceReader::read_line() {
    return ends_ == LineEnds::LineConsole ? read_console_line() : read_screen_line();
}

Line SourceReader::read_console_line() {
    const auto append = [this](const char* from, const char* to) { line_.append(from, to); };
    bool copied = false;
    for (;;) {
        if (!ensure_byte()) return copied ? line_.view() : Line();
        const char* begin = cursor_.here();
        const LineCut cut = cursor_.take_line(LineEnds::LineConsole);
        if (cut.ended && !copied) {
            // The usual case: the line lies whole in the buffer and is handed out in place.
            const std::size_t size = console_length_in_place(begin, cut.stop);
            if (size != kNeedsCopy) return Line(begin, size);
        }
        if (!copied) line_.clear();
        copied = true;
        without_cr(begin, cut.stop, append);
        if (cut.ended) return line_.view();
    }
}

Line SourceReader::read_screen_line() {
    bool copied = false;
    for (;;) {
        if (!ensure_byte()) return copied ? line_.view() : Line();
        const char* begin = cursor_.here();
        const LineCut cut = cursor_.take_line(LineEnds::Screen);
        if (cut.ended && !copied) return Line(begin, static_cast<std::size_t>(cut.stop - begin));
        if (!copied) line_.clear();
        copied = true;
        line_.append(begin, cut.stop);
        if (cut.ended) return line_.view();
    }
}

} // namespace join
