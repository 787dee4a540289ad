/*
 * Reads a descriptor block by block and hands out one line for each call of next. A line that ends
 * within the current block and is no longer than the limit is given straight from the buffer. Any
 * other is gathered piece by piece in a store of bounded size, through begin_line, add and finish,
 * so even a huge line takes little memory while its full length is still counted.
 */
#include "advisor/line_scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace whichjoin {

using join::kCtrlZ;

// The floor of 16 lets at least one leading blank be stored; a keep of 4096 allows 256. The blank
// limit is worked out from keep_, so keep_ must be declared before it.
LineScanner::LineScanner(join::LineEnds ends, std::size_t keep, std::size_t buffer_size)
    : ends_(ends), keep_(std::max<std::size_t>(keep, 16)), blank_keep_(keep_ / 16),
      cursor_(buffer_size) {}

bool LineScanner::fill() {
    if (eof_) return false;
    // The old block's size must be added before the cursor is emptied; consumed_ is then the
    // offset at which the next block starts.
    consumed_ += cursor_.size();
    cursor_.refilled(0);
    for (;;) {
        std::size_t want = cursor_.capacity();
        if (ranged_) {
            if (offset_ >= stop_) {
                eof_ = true;
                return false;
            }
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, stop_ - offset_));
        }
        char* block = cursor_.block();
        // A ranged read names its own offset and leaves the descriptor's position alone; the plain
        // read moves it.
        const ssize_t n = ranged_ ? ::pread(fd_, block, want, static_cast<off_t>(offset_))
                                  : ::read(fd_, block, want);
        if (n > 0) {
            offset_ += static_cast<std::uint64_t>(n);
            cursor_.refilled(static_cast<std::size_t>(n));
            if (observer_ && !observer_->block(block, cursor_.size())) {
                // Nothing of this block becomes a line.
                cursor_.refilled(0);
                eof_ = true;
                return false;
            }
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        eof_ = true;
        // The caller gets false here as at a normal end, and only error_ tells the two apart.
        if (n < 0) error_ = errno;
        return false;
    }
}

void LineScanner::begin_line() {
    store_.clear();
    length_ = blanks_ = beyond_ = 0;
    in_blanks_ = true;
    stored_blanks_ = 0;
}

// May be called many times for one line. Blanks past the blank limit are counted but not stored,
// so a deep indent can't crowd out the text. With a keep of 64, 100 blanks and 70 letters store 4
// blanks and 60 letters, and 10 go beyond.
void LineScanner::add(const char* from, const char* to) {
    length_ += static_cast<std::uint64_t>(to - from);
    if (in_blanks_) {
        while (from < to && *from == join::kBlank) {
            ++blanks_;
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
    // A rest of one byte shifts the earlier last byte down, so the tail stays right when the
    // pieces come byte by byte.
    tail_[0] = rest >= 2 ? to[-2] : tail_[1];
    tail_[1] = to[-1];
}

void LineScanner::finish(ScannedLine& out) {
    out.omitted = 0;
    if (beyond_ > 0) {
        // The last two bytes decide the hyphen and sentence tests: they stay.
        const std::size_t t = beyond_ >= 2 ? 2 : 1;
        // With a single byte beyond, only tail_[1] belongs to this line. The stored line may thus
        // be two bytes longer than keep_.
        store_.append(tail_ + (2 - t), t);
        out.omitted = beyond_ - t;
    }
    out.line = store_;
    out.length = length_;
    out.leading_blanks = blanks_;
    out.number = ++lines_;
}

bool LineScanner::next(ScannedLine& out) {
    if (!ensure_byte()) return false;
    if (cursor_.front() == kCtrlZ) {
        ctrl_z_offset_ = static_cast<std::int64_t>(consumed_ + cursor_.offset());
        return false;
    }
    begin_line();
    // True only for the line's first piece: a later piece taken by the short way would lose what
    // is already in the store.
    bool fresh = true;
    const bool console = ends_ == join::LineEnds::LineConsole;
    const auto add_run = [this](const char* from, const char* to) { add(from, to); };
    for (;;) {
        // Input that stops in mid-line still yields the gathered part as a last line.
        if (cursor_.exhausted() && !fill()) {
            finish(out);
            return true;
        }
        const char* begin = cursor_.here();
        const join::LineCut cut = cursor_.take_line(ends_);
        std::size_t size = static_cast<std::size_t>(cut.stop - begin);
        // A line-console line with a CR to drop needs a copy (kNeedsCopy is past any keep).
        if (fresh && cut.ended && console) size = join::console_length_in_place(begin, cut.stop);
        if (fresh && cut.ended && size <= keep_) {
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
        if (console)
            join::without_cr(begin, cut.stop, add_run);
        else
            add(begin, cut.stop);
        if (cut.ended) {
            finish(out);
            return true;
        }
    }
}

} // namespace whichjoin
