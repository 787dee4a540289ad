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
        !(last_kept_ && row_like(last_text_, utf8_))) {
        const std::size_t indent = std::min<std::uint64_t>(last_indent_, kIndents - 1);
        const std::size_t length = std::min<std::uint64_t>(last_length_, kLengths - 1);
        ++lengths_[indent][length];
        ++counts_[indent];
        ++all_[length];
        if (++proven_ % kModel.width_every == 0) test_above_ = quantile(all_, proven_);
        if (first_[length] == 0) first_[length] = last_number_;
        last_[length] = last_number_;
    }
    have_last_ = true;
    // Kept for the test of a row, made only of a line that the next one
    // proves wrapped, and only of one longer than most such lines so far:
    // a row that is not cannot raise the width.
    last_kept_ = sl.length > test_above_;
    if (last_kept_) last_text_.assign(t);
    last_length_ = sl.length;
    last_indent_ = sl.leading_blanks;
    last_number_ = sl.number;
}

std::uint64_t WrapPlanner::quantile(const std::array<std::uint32_t, kLengths>& lengths,
                                    std::uint64_t count, const ModelParameters& m) {
    const auto allowed = static_cast<double>(count) * (1 - m.plan_quantile);
    std::uint64_t above = 0;
    for (std::size_t w = kLengths; w-- > 0;) {
        if (static_cast<double>(above + lengths[w]) > allowed) return w;
        above += lengths[w];
    }
    return 0;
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
    p.width = static_cast<int>(quantile(lengths_[at], counts_[at], m));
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
    // What the plan counts is told well by the first few megabytes of a
    // text; the rest of a long one would only cost time.
    std::uint64_t bytes = 0;
    bool whole = true;
    while (scanner.next(line)) {
        planner.line(line);
        bytes += line.length + 1;
        if (bytes >= kModel.plan_bytes) {
            whole = false;
            break;
        }
    }
    const bool read = scanner.error() == 0;
    // The pass reads on from where it stood; a failure to get back there
    // shows as its own read failure.
    if (::lseek(fd, back, SEEK_SET) != back) return {};
    if (!read) return {};
    WrapPlan plan = planner.finish();
    // The end of a text read in part is not known: no line stands after its body.
    if (!whole) plan.last_body = UINT64_MAX - 1;
    return plan;
}

} // namespace whichjoin
