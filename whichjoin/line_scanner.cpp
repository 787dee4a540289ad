/*
 * Cuts a stream or a byte range of a file into lines, using one fixed buffer however long a line
 * is. A line that lies whole in the buffer is handed out directly; one that crosses a refill, is
 * too long or has stray CRs to drop is gathered piece by piece in a store of bounded size. The
 * full length and the number of leading blanks are counted even where bytes are left out.
 */
#include "line_scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace whichjoin {

using join::kCR;
using join::kCtrlZ;
using join::kLF;

// A keep of at least 16 leaves room for one stored blank or more, and a buffer of at least one
// byte matters because a read of zero bytes would look like the end of the input.
LineScanner::LineScanner(join::LineEnds ends, std::size_t keep, std::size_t buffer_size)
    : ends_(ends), keep_(std::max<std::size_t>(keep, 16)), blank_keep_(keep_ / 16),
      capacity_(buffer_size == 0 ? 1 : buffer_size), buf_(std::make_unique<char[]>(capacity_)) {}

// Call it only when the buffer is used up, since the new block overwrites it. Once it has returned
// false it keeps doing so, after an error as well as at the end.
bool LineScanner::fill() {
    if (eof_) return false;
    // Keeps consumed_ at the offset of the buffer's first byte, from which the place of a Ctrl-Z
    // is worked out.
    consumed_ += end_;
    pos_ = end_ = 0;
    for (;;) {
        std::size_t want = capacity_;
        if (ranged_) {
            if (offset_ >= stop_) {
                eof_ = true;
                return false;
            }
            // Never reads past the range, so the first line of the next range is not touched.
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, stop_ - offset_));
        }
        const ssize_t n = ranged_ ? ::pread(fd_, buf_.get(), want, static_cast<off_t>(offset_))
                                  : ::read(fd_, buf_.get(), want);
        if (n > 0) {
            offset_ += static_cast<std::uint64_t>(n);
            end_ = static_cast<std::size_t>(n);
            if (observer_) observer_->block(buf_.get(), end_);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // A read of zero bytes is a plain end, even before stop_ if the file has become shorter;
        // only a negative result sets the error.
        eof_ = true;
        if (n < 0) error_ = errno;
        return false;
    }
}

bool LineScanner::ensure_byte() {
    for (;;) {
        if (pos_ == end_ && !fill()) return false;
        // The LF of a CR LF may come only with the next block, so it is dropped here and not where
        // the CR was found. Just one is dropped, and the loop then looks again for a byte, so a CR
        // LF at the very end makes no extra empty line.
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

void LineScanner::begin_line() {
    store_.clear();
    length_ = blanks_ = beyond_ = 0;
    in_blanks_ = true;
    stored_blanks_ = 0;
}

void LineScanner::add(const char* from, const char* to) {
    length_ += static_cast<std::uint64_t>(to - from);
    if (in_blanks_) {
        while (from < to && *from == join::kBlank) {
            ++blanks_;
            // Blanks past a sixteenth of keep_ are counted but not stored, so a deep indent cannot
            // crowd out the text; they are not part of the omitted count.
            if (stored_blanks_ < blank_keep_) {
                store_.push_back(join::kBlank);
                ++stored_blanks_;
            }
            ++from;
        }
        if (from == to) return;
        in_blanks_ = false;
    }
    const std::size_t room = keep_ - store_.size();
    const std::size_t take = std::min(room, static_cast<std::size_t>(to - from));
    store_.append(from, take);
    from += take;
    if (from == to) return;
    const std::size_t rest = static_cast<std::size_t>(to - from);
    beyond_ += rest;
    // A piece of one byte shifts the tail: after "ab", a lone "c" leaves "bc". If it is the first
    // byte beyond the store, tail_[0] is stale, but finish() then takes tail_[1] alone.
    tail_[0] = rest >= 2 ? to[-2] : tail_[1];
    tail_[1] = to[-1];
}

// Dropped CRs count neither in the length nor as the end of the leading blanks: blanks on both
// sides of one add up.
void LineScanner::add_without_cr(const char* from, const char* to) {
    while (from < to) {
        const void* cr = std::memchr(from, kCR, static_cast<std::size_t>(to - from));
        const char* stop = cr ? static_cast<const char*>(cr) : to;
        add(from, stop);
        from = cr ? stop + 1 : to;
    }
}

void LineScanner::finish(ScannedLine& out) {
    out.omitted = 0;
    if (beyond_ > 0) {
        // The last two bytes decide the hyphen and sentence tests: they stay.
        const std::size_t t = beyond_ >= 2 ? 2 : 1;
        store_.append(tail_ + (2 - t), t);
        // With 5 bytes beyond the store, 2 are put back and 3 are omitted; with 1 beyond, none is.
        // The line can thus be two bytes longer than keep_.
        out.omitted = beyond_ - t;
    }
    out.line = store_;
    out.length = length_;
    out.leading_blanks = blanks_;
    out.number = ++lines_;
}

bool LineScanner::next(ScannedLine& out) {
    if (!ensure_byte()) return false;
    // Only a Ctrl-Z at the start of a line is tested here. It is not consumed, so further calls
    // also return false.
    if (buf_[pos_] == kCtrlZ) {
        ctrl_z_offset_ = static_cast<std::int64_t>(consumed_ + pos_);
        return false;
    }
    begin_line();
    bool fresh = true;
    const bool console = ends_ == join::LineEnds::LineConsole;
    for (;;) {
        if (pos_ == end_ && !fill()) {
            // At least one byte of this line was read, so a last line without a line end is still
            // delivered.
            finish(out);
            return true;
        }
        const char* begin = buf_.get() + pos_;
        const char* end = buf_.get() + end_;
        const char* stop;
        bool ended;
        if (console) {
            const void* lf = std::memchr(begin, kLF, static_cast<std::size_t>(end - begin));
            stop = lf ? static_cast<const char*>(lf) : end;
            ended = lf != nullptr;
            pos_ = static_cast<std::size_t>(stop - buf_.get()) + (ended ? 1 : 0);
        } else {
            const char* cr = static_cast<const char*>(
                std::memchr(begin, kCR, static_cast<std::size_t>(end - begin)));
            const char* limit = cr ? cr : end;
            // Searching only up to the CR leaves a Ctrl-Z in a later line for that line's own
            // turn.
            const char* cz = static_cast<const char*>(
                std::memchr(begin, kCtrlZ, static_cast<std::size_t>(limit - begin)));
            stop = cz ? cz : limit;
            ended = cz || cr;
            // A Ctrl-Z stays unread, so the next call finds the end there.
            pos_ = static_cast<std::size_t>(stop - buf_.get()) + (!cz && cr ? 1 : 0);
            if (!cz && cr) skip_lf_ = true;
        }
        std::size_t size = static_cast<std::size_t>(stop - begin);
        if (fresh && ended && console && size > 0) {
            // A CR right before the LF belongs to the line end; any other CR
            // is dropped, which needs a copy.
            const void* cr = std::memchr(begin, kCR, size);
            if (cr == stop - 1)
                --size;
            else if (cr)
                size = keep_ + 1;
        }
        if (fresh && ended && size <= keep_) {
            // The usual case: the line lies whole in the buffer.
            std::size_t b = 0;
            while (b < size && begin[b] == join::kBlank)
                ++b;
            out.line = join::Line(begin, size);
            out.length = size;
            out.leading_blanks = b;
            out.omitted = 0;
            out.number = ++lines_;
            return true;
        }
        fresh = false;
        // Takes the bytes up to stop, not the adjusted size, so a CR at the end of a block is
        // dropped even if its LF is in the next one.
        if (console)
            add_without_cr(begin, stop);
        else
            add(begin, stop);
        if (ended) {
            finish(out);
            return true;
        }
    }
}

} // namespace whichjoin
