#include "advisor/model/wrap_plan.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "advisor/model/line_shape.hpp"
#include "advisor/model/text_pass.hpp"
#include "core/line_steps.hpp"

namespace whichjoin {

WrapPlanner::WrapPlanner(const Letters& letters)
    : letters_(letters), utf8_(letters.encoding() == Encoding::Utf8) {}

void WrapPlanner::line(const ScannedLine& sl) {
    const std::uint64_t trimmed = sl.length - sl.leading_blanks;
    if (trimmed == 0) {
        have_last_ = false;
        gap_ = true;
        return;
    }
    const join::Line t = join::trim_leading_blanks(sl.line);
    if (any_text_)
        markers_.add(gap_                               ? Separator::Gap
                     : sl.leading_blanks > text_indent_ ? Separator::Deeper
                                                        : Separator::None,
                     sentence_, sl.leading_blanks < text_indent_);
    const End end = end_kind(t, letters_);
    any_text_ = true;
    sentence_ = end == End::Sentence || end == End::Closed;
    gap_ = false;
    text_indent_ = sl.leading_blanks;
    if (have_last_ && sl.leading_blanks == last_indent_ && letters_.first(t) == CharKind::Lower &&
        !row_like(last_text_, utf8_)) {
        const std::size_t indent = std::min<std::uint64_t>(last_indent_, kIndents - 1);
        const std::size_t length = std::min<std::uint64_t>(last_length_, kLengths - 1);
        ++lengths_[indent][length];
        ++counts_[indent];
        ++proven_;
        if (first_[length] == 0) first_[length] = last_number_;
        last_[length] = last_number_;
    }
    have_last_ = true;
    // Kept for the test of a row, made only of a line that the next one proves wrapped.
    last_text_.assign(t);
    last_length_ = sl.length;
    last_indent_ = sl.leading_blanks;
    last_number_ = sl.number;
}

WrapPlan WrapPlanner::finish(const ModelParameters& m) const {
    WrapPlan p;
    if (proven_ < m.plan_lines) return p;
    // The shallowest indentation that holds a fair share of the wrapped
    // lines: deeper ones are lists and blocks set in from the margin.
    std::size_t at = 0;
    while (at + 1 < kIndents &&
           static_cast<double>(counts_[at]) < m.plan_indent_share * static_cast<double>(proven_))
        ++at;
    const auto& lengths = lengths_[at];
    const auto allowed = static_cast<double>(counts_[at]) * (1 - m.plan_quantile);
    std::uint64_t above = 0;
    for (std::size_t w = kLengths; w-- > 0;) {
        if (static_cast<double>(above + lengths[w]) > allowed) {
            p.width = static_cast<int>(w);
            break;
        }
        above += lengths[w];
    }
    p.known = true;
    p.markers = markers_;
    for (std::size_t w = 0; w < kLengths; ++w) {
        if (first_[w] == 0 || static_cast<double>(w) < m.short_line * p.width) continue;
        if (p.first_body == 0 || first_[w] < p.first_body) p.first_body = first_[w];
        p.last_body = std::max(p.last_body, last_[w]);
    }
    return p;
}

WrapPlan plan_text(int fd, join::LineEnds ends, const Letters& letters) {
    const off_t back = ::lseek(fd, 0, SEEK_CUR);
    if (back < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return {};
    LineScanner scanner(ends);
    scanner.attach(fd);
    WrapPlanner planner(letters);
    ScannedLine line;
    while (scanner.next(line))
        planner.line(line);
    const bool read = scanner.error() == 0;
    // The pass reads on from where it stood; a failure to get back there
    // shows as its own read failure.
    if (::lseek(fd, back, SEEK_SET) != back) return {};
    return read ? planner.finish() : WrapPlan{};
}

} // namespace whichjoin
