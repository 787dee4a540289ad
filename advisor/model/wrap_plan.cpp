#include "advisor/model/wrap_plan.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "advisor/model/line_shape.hpp"
#include "advisor/model/text_pass.hpp"
#include "core/line_steps.hpp"
#include "text/utf8.hpp"

namespace whichjoin {

WrapPlanner::WrapPlanner(const Letters& letters)
    : letters_(letters), utf8_(letters.encoding() == Encoding::Utf8) {}

std::uint64_t length_exceeded_by(std::span<const std::uint32_t> lengths, std::uint64_t count,
                                 double share) {
    const auto allowed = static_cast<double>(count) * share;
    std::uint64_t above = 0;
    for (std::size_t w = lengths.size(); w-- > 0;) {
        if (static_cast<double>(above + lengths[w]) > allowed) return w;
        above += lengths[w];
    }
    return 0;
}

void WrapPlanner::line(const ScannedLine& sl) {
    const std::uint64_t trimmed = sl.length - sl.leading_blanks;
    if (trimmed == 0) {
        gap_ = true;
        return;
    }
    const join::Line t = join::trim_leading_blanks(sl.line);
    repeats_->add(t, utf8_ ? join::utf8_characters(t) : trimmed, sl.number);
    if (any_text_) {
        const Separator separator = separator_of(gap_, last_indent_, sl.leading_blanks);
        markers_.add(separator, sentence_, sl.leading_blanks < last_indent_);
        if (sentence_) {
            ++sentence_ends_[static_cast<std::size_t>(separator)][std::min<std::uint64_t>(
                last_length_ + 1 + first_word(t), kLengths - 1)];
        }
        // The line before is proven wrapped when this one goes on with it.
        if (!gap_ && sl.leading_blanks == last_indent_ && letters_.first(t) == CharKind::Lower &&
            !(last_kept_ && row_like(last_text_, utf8_)))
            proven(last_length_, last_indent_, last_number_, last_block_);
    }
    // A line at the indentation of the one before it, with no gap between,
    // goes on with its block.
    if (!any_text_ || gap_ || sl.leading_blanks != last_indent_) last_block_ = sl.number;
    any_text_ = true;
    sentence_ = ends_sentence(end_kind(t, letters_));
    gap_ = false;
    // Kept for the test of a row, made only of a line that the next one
    // proves wrapped, and only of one longer than most such lines so far:
    // a row that is not cannot raise the width.
    last_kept_ = sl.length > test_above_;
    if (last_kept_) last_text_.assign(t);
    last_length_ = sl.length;
    last_indent_ = sl.leading_blanks;
    last_number_ = sl.number;
}

void WrapPlanner::proven(std::uint64_t whole_length, std::uint64_t indentation,
                         std::uint64_t number, std::uint64_t block) {
    const std::size_t indent = std::min<std::uint64_t>(indentation, kIndents - 1);
    const std::size_t length = std::min<std::uint64_t>(whole_length, kLengths - 1);
    ++lengths_[indent][length];
    ++counts_[indent];
    ++all_[length];
    if (++proven_ % kModel.width_every == 0)
        test_above_ = length_exceeded_by(all_, proven_, 1 - kModel.plan_quantile);
    if (first_[length] == 0) first_[length] = block;
    last_[length] = number;
}

WrapPlan WrapPlanner::finish(const ModelParameters& m) const {
    WrapPlan p;
    p.repeats = repeats_;
    if (proven_ < m.plan_lines) return p;
    // The shallowest indentation that holds a fair share of the wrapped
    // lines: deeper ones are lists and blocks set in from the margin.
    std::size_t at = 0;
    while (at + 1 < kIndents &&
           static_cast<double>(counts_[at]) < m.plan_indent_share * static_cast<double>(proven_))
        ++at;
    p.width = static_cast<int>(length_exceeded_by(lengths_[at], counts_[at], 1 - m.plan_quantile));
    p.known = true;
    p.markers = markers_;
    for (std::size_t s = 0; s < kSeparators; ++s)
        for (std::size_t w = 0; w <= static_cast<std::size_t>(p.width) && w < kLengths; ++w)
            p.markers.room_ends(static_cast<Separator>(s), sentence_ends_[s][w]);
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
