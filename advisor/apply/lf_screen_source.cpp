/*
 * Reads a descriptor in blocks and hands out its text as screen lines, in two stages. next_lf_line
 * cuts one LF line into rest_, and read_line then takes screen lines off the front of rest_ until
 * it is used up. at_end does the loading, so read_line calls it first and works even if the caller
 * did not.
 */
#include "advisor/apply/lf_screen_source.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/line_ends.hpp"

namespace whichjoin {

LfScreenSource::LfScreenSource(int fd, std::size_t buffer_size) : fd_(fd), cursor_(buffer_size) {}

bool LfScreenSource::fill() {
    // Once the end was met the descriptor is not read again; a terminal could otherwise deliver
    // more after it.
    if (eof_) return false;
    for (;;) {
        const ssize_t n = ::read(fd_, cursor_.block(), cursor_.capacity());
        if (n > 0) {
            cursor_.refilled(static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0)
            eof_ = true;
        else
            set_error(errno);
        return false;
    }
}

bool LfScreenSource::next_lf_line() {
    bool copied = false;
    std::string_view line;
    for (;;) {
        if (!cursor_.ensure_byte([this] { return fill(); })) {
            // The bytes after the last LF are a line of their own.
            if (!copied || failed()) return false;
            line = held_.view();
            break;
        }
        const char* begin = cursor_.here();
        // The line console's cut stops at the LF and keeps every CR.
        const join::LineCut cut = cursor_.take_line(join::LineEnds::LineConsole);
        if (cut.ended && !copied) {
            line = std::string_view(begin, static_cast<std::size_t>(cut.stop - begin));
            break;
        }
        if (!copied) held_.clear();
        copied = true;
        // The line goes on past this block, and the next fill reuses the block's memory, so the
        // part so far is copied out. A line that lies whole in one block is viewed in place.
        held_.append(begin, cut.stop);
        if (cut.ended) {
            line = held_.view();
            break;
        }
    }
    while (!line.empty() && line.back() == join::kCR)
        line.remove_suffix(1);
    rest_ = line;
    in_line_ = true;
    return true;
}

bool LfScreenSource::at_end() {
    if (ended_) return true;
    if (!in_line_ && !next_lf_line()) ended_ = true;
    // read_line leaves a Ctrl-Z at the front of rest_ for this test: "ab", Ctrl-Z, "cd" gives the
    // line "ab" and then the end.
    if (in_line_ && !rest_.empty() && rest_.front() == join::kCtrlZ) ended_ = true;
    return ended_;
}

join::Line LfScreenSource::read_line() {
    if (at_end()) return {};
    // A screen line stops at a CR, or at a Ctrl-Z, which then ends the input.
    constexpr char kStops[] = {join::kCR, join::kCtrlZ, '\0'};
    const std::size_t stop = std::min(rest_.find_first_of(kStops), rest_.size());
    const join::Line line = rest_.substr(0, stop);
    // With no stop left, the remainder is the last screen line. "a", CR, "b" gives "a" here with
    // "b" kept, then "b".
    if (stop == rest_.size()) {
        in_line_ = false;
        rest_ = {};
    } else {
        rest_.remove_prefix(rest_[stop] == join::kCR ? stop + 1 : stop);
    }
    return line;
}

} // namespace whichjoin
