#include "source_reader.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "fault.hpp"
#include "share_lock.hpp"

namespace join {

SourceReader::SourceReader(LineEnds ends, std::size_t buffer_size)
    : ends_(ends), capacity_(buffer_size == 0 ? 1 : buffer_size),
      buf_(std::make_unique<char[]>(capacity_)) {}

SourceReader::~SourceReader() {
    if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

void SourceReader::attach(int fd) {
    fd_ = fd;
    owns_fd_ = false;
}

void SourceReader::open(const std::string& name) {
    if (observer_) observer_->before_wait();
    // A FIFO opens once it has a writer; a signal on the way is no failure.
    while ((fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) < 0 && errno == EINTR) {
        if (observer_) observer_->during_wait();
    }
    if (fd_ < 0) {
        set_error(classify_open_error(errno, name));
        return;
    }
    owns_fd_ = true;
    // A directory opens but cannot be read: refuse it here, before any target exists.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) set_error(EISDIR);
    if (!failed()) set_error(take_share_lock(fd_, ShareLock::Read));
    pos_ = end_ = 0;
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
        const ssize_t n = ::read(fd_, buf_.get(), capacity_);
        if (n > 0) {
            pos_ = 0;
            end_ = static_cast<std::size_t>(n);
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

bool SourceReader::ensure_byte() {
    for (;;) {
        if (pos_ == end_ && !fill()) return false;
        if (skip_lf_) {
            skip_lf_ = false;
            if (buf_[pos_] == kLF) {
                ++pos_;
                continue;
            }
        }
        return true;
    }
}

bool SourceReader::at_end() {
    return !ensure_byte() || buf_[pos_] == kCtrlZ;
}

int SourceReader::peek() {
    return ensure_byte() ? static_cast<unsigned char>(buf_[pos_]) : -1;
}

int SourceReader::get() {
    return ensure_byte() ? static_cast<unsigned char>(buf_[pos_++]) : -1;
}

Line SourceReader::read_line() {
    return ends_ == LineEnds::LineConsole ? read_console_line() : read_screen_line();
}

void SourceReader::append_without_cr(const char* from, const char* to) {
    while (from < to) {
        const void* cr = std::memchr(from, kCR, static_cast<std::size_t>(to - from));
        const char* stop = cr ? static_cast<const char*>(cr) : to;
        line_.append(from, stop);
        from = cr ? stop + 1 : to;
    }
}

Line SourceReader::read_console_line() {
    bool copied = false;
    for (;;) {
        if (!ensure_byte()) return copied ? Line(line_) : Line();
        const char* begin = buf_.get() + pos_;
        const char* end = buf_.get() + end_;
        const void* lf = std::memchr(begin, kLF, static_cast<std::size_t>(end - begin));
        if (!lf) {
            if (!copied) line_.clear();
            copied = true;
            append_without_cr(begin, end);
            pos_ = end_;
            continue;
        }
        const char* stop = static_cast<const char*>(lf);
        pos_ = static_cast<std::size_t>(stop + 1 - buf_.get());
        if (!copied) {
            // The usual case: the line lies whole in the buffer and is handed out in place.
            const char* cr = static_cast<const char*>(
                std::memchr(begin, kCR, static_cast<std::size_t>(stop - begin)));
            if (!cr) return Line(begin, static_cast<std::size_t>(stop - begin));
            if (cr == stop - 1) return Line(begin, static_cast<std::size_t>(cr - begin));
            line_.clear();
        }
        append_without_cr(begin, stop);
        return Line(line_);
    }
}

Line SourceReader::read_screen_line() {
    bool copied = false;
    for (;;) {
        if (!ensure_byte()) return copied ? Line(line_) : Line();
        const char* begin = buf_.get() + pos_;
        const char* end = buf_.get() + end_;
        const char* cr = static_cast<const char*>(
            std::memchr(begin, kCR, static_cast<std::size_t>(end - begin)));
        const char* limit = cr ? cr : end;
        const char* cz = static_cast<const char*>(
            std::memchr(begin, kCtrlZ, static_cast<std::size_t>(limit - begin)));
        const char* stop = cz ? cz : limit;
        const bool ended = cz || cr;
        // A Ctrl-Z stays unread, so the next end test finds it.
        pos_ = static_cast<std::size_t>(stop - buf_.get()) + (!cz && cr ? 1 : 0);
        if (!cz && cr) skip_lf_ = true;
        if (ended && !copied) return Line(begin, static_cast<std::size_t>(stop - begin));
        if (!copied) line_.clear();
        copied = true;
        line_.append(begin, stop);
        if (ended) return Line(line_);
    }
}

} // namespace join
