/*
 * Cuts the bytes of a descriptor into lines while holding only a bounded part of each. A line that
 * lies whole in the read buffer is handed out as a view into it; otherwise next() feeds its pieces
 * through add() into store_, and finish() completes the kept form. Blocks come in through
 * read_some(), where the observer sees them and where the end of input or an error is recorded for
 * good.
 */
#include "advisor/scan/line_scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace whichjoin {

using join::kCtrlZ;

// The floor of 16 keeps blank_keep_ at 1 or more, so an indented line still starts with a blank;
// the default keep allows 65536 of them.
LineScanner::LineScanner(join::LineEnds ends, std::size_t keep, std::size_t buffer_size)
    : ends_(ends), keep_(std::max<std::size_t>(keep, 16)), blank_keep_(keep_ / 16),
      cursor_(buffer_size) {}

std::size_t LineScanner::read_some(char* to, std::size_t want) {
    if (eof_) return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, to, want);
        if (n > 0) {
            // A refused block also empties the cursor, so bytes that first_block() gathered
            // earlier yield no lines either.
            if (observer_ && !observer_->block(to, static_cast<std::size_t>(n))) {
                // Nothing more becomes a line.
                cursor_.refilled(0);
                eof_ = true;
                return 0;
            }
            return static_cast<std::size_t>(n);
        }
        if (n < 0 && errno == EINTR) continue;
        eof_ = true;
        if (n < 0) error_ = errno;
        return 0;
    }
}

bool LineScanner::fill() {
    // Added before the cursor is emptied, so that consumed_ plus the cursor's offset stays an
    // offset in the whole input.
    consumed_ += cursor_.size();
    cursor_.refilled(0);
    const std::size_t n = read_some(cursor_.block(), cursor_.capacity());
    cursor_.refilled(n);
    return n > 0;
}

std::string_view LineScanner::first_block() {
    std::size_t have = cursor_.size();
    while (have < cursor_.capacity()) {
        const std::size_t n = read_some(cursor_.block() + have, cursor_.capacity() - have);
        if (n == 0) break;
        have += n;
        cursor_.refilled(have);
    }
    return {cursor_.block(), cursor_.size()};
}

void LineScanner::read_to_block_end() {
    std::uint64_t read = consumed_ + cursor_.size();
    // No line follows: the buffer takes the bytes, and the input ends here.
    cursor_.refilled(0);
    // With a capacity of 4096 and 5000 bytes read, 904 lie in the last block and at most 3192 more
    // are asked for; at an exact multiple nothing is read.
    while (read % cursor_.capacity() != 0) {
        const std::size_t n =
            read_some(cursor_.block(), cursor_.capacity() - read % cursor_.capacity());
        if (n == 0) break;
        read += n;
    }
    consumed_ = read;
    eof_ = true;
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
            // Blanks past the limit are only counted, leaving the rest of the store for text.
            if (stored_blanks_ < blank_keep_) {
                store_.push_back(join::kBlank);
                ++stored_blanks_;
            }
            ++from;
        }
        // A piece of blanks alone leaves in_blanks_ set, so the next piece goes on counting.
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
    // A single byte shifts the pair: "abc" then "d" leaves "cd".
    tail_[0] = rest >= 2 ? to[-2] : tail_[1];
    tail_[1] = to[-1];
}

void LineScanner::finish(ScannedLine& out) {
    out.omitted = 0;
    if (beyond_ > 0) {
        // The last two bytes decide the hyphen and sentence tests: they stay.
        const std::size_t t = beyond_ >= 2 ? 2 : 1;
        // With a keep of 16, twenty letters give 16 stored, 2 from the tail and 2 omitted.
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
    bool fresh = true;
    const bool console = ends_ == join::LineEnds::LineConsole;
    const auto add_run = [this](const char* from, const char* to) { add(from, to); };
    for (;;) {
        // Input that stops without a line end still gives its last line; ensure_byte() has already
        // ruled out one with no bytes.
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
