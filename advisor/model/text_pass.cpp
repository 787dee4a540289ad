/*
 * Feeds a text line by line through four rule runs and turns what they decide into tallies of
 * paragraph ends and hyphen joins. Lines of nothing but blanks just add to the decisions and the
 * gap carried between text lines. A text line is measured and compared with the one before it, and
 * its boundary is then parked in `step_`, since the chance of an edge there also depends on how
 * the line itself ends. The next text line, or finish() for the last one, releases that step. A
 * plan has to be set before the first line, and finish() comes after the last.
 */
#include "advisor/model/text_pass.hpp"

#include <algorithm>

#include "core/join_loop.hpp"
#include "core/line_steps.hpp"
#include "rules/gap_rule.hpp"
#include "rules/indent_rule.hpp"
#include "rules/length_rule.hpp"
#include "text/utf8.hpp"

namespace whichjoin {
namespace {

// Indexes `flags_` and `sinks_`; the first three values index `ended_` as well, and loops run from
// kGapRun to kZeroRun, so kTopRun has to stay last.
enum Run : std::size_t { kGapRun, kIndentRun, kZeroRun, kTopRun };

constexpr join::LengthRule kZero{0};
constexpr join::LengthRule kTop{static_cast<std::uint16_t>(kLimits - 1)};

bool closes_sentence(char c) {
    return c == '"' || c == '\'' || c == ')' || c == ']';
}

// What stands after the last blank of `t`, and before the first one:
// the half of a join whose hyphen follows a sign. At most
// kLongestHalf bytes, never cut inside a UTF-8 character.
std::string_view last_run(std::string_view t, bool utf8) {
    std::size_t from = t.rfind(' ');
    from = from == std::string_view::npos ? 0 : from + 1;
    // An overlong run keeps its tail, the part next to the hyphen. The loop below then moves
    // forward to the start of a character, so the result may come out a few bytes shorter than the
    // limit.
    if (t.size() - from > kLongestHalf) from = t.size() - kLongestHalf;
    while (utf8 && from < t.size() && join::utf8_continuation(t[from]))
        ++from;
    return t.substr(from);
}

// The mirror of last_run: an overlong run keeps its head, the part that touches the join, and a
// text without a blank is one run.
std::string_view first_run(std::string_view t, bool utf8) {
    std::size_t to = std::min(t.find(' '), t.size());
    if (to > kLongestHalf) to = utf8 ? join::utf8_cut_before(t, kLongestHalf) : kLongestHalf;
    return t.substr(0, to);
}

} // namespace

std::uint64_t first_word(join::Line t) {
    const auto blank = t.find(' ');
    return blank == join::Line::npos ? t.size() : blank;
}

// With no end at limit 0 and the top run ending after a line of 40, the result is 40: limits up to
// 40 join there, those from 41 end a paragraph. A result of 0 still lets limit 0 join, which sets
// it apart from -1.
int length_threshold(bool zero_ended, std::uint64_t shortest_top_end) {
    if (zero_ended) return -1;
    return static_cast<int>(std::min<std::uint64_t>(shortest_top_end, kLimits));
}

void WrapWidth::add(std::uint64_t whole_length) {
    if (fixed_) return;
    ++lengths_[std::min<std::uint64_t>(whole_length, lengths_.size() - 1)];
    ++lines_;
    // The width is worked out anew at each line while there are few, then at each
    // `width_every`-th, so later on it may lag behind the counts.
    if (lines_ > kModel.width_every && lines_ % kModel.width_every != 0) return;
    width_ = static_cast<int>(length_exceeded_by(lengths_, lines_, kModel.width_overflow));
}

// Needs a line that is not empty. The order of the tests matters: a final hyphen is settled first,
// and a lone "-" counts as a split one because no blank stands before it.
End end_kind(join::Line t, const Letters& letters) {
    const char c = t.back();
    if (c == join::kHyphen)
        return t.size() >= 2 && t[t.size() - 2] == ' ' ? End::KeptHyphen : End::SplitHyphen;
    if (join::is_sentence_mark(c)) return End::Sentence;
    if (closes_sentence(c)) {
        // Steps back over a whole series of closers, so a sentence mark followed by `")` gives
        // Closed. If something else stands before them, the line falls through to the tests below.
        std::size_t n = t.size();
        while (n > 0 && closes_sentence(t[n - 1]))
            --n;
        if (n > 0 && join::is_sentence_mark(t[n - 1])) return End::Closed;
    }
    if (c == ':') return End::Colon;
    const CharKind k = letters.last(t);
    // A final comma counts as a word, since the sentence plainly goes on.
    if (k == CharKind::Upper || k == CharKind::Lower || k == CharKind::Digit || c == ',')
        return End::Word;
    return End::Punctuation;
}

Start start_kind(join::Line t, const Letters& letters) {
    switch (letters.first(t)) {
    case CharKind::Upper:
        return Start::Capital;
    case CharKind::Lower:
        return Start::Small;
    case CharKind::Digit:
        return Start::Digit;
    default:
        break;
    }
    // Letters and digits have returned by now. Bytes are enough for the rest: 0xFA never occurs in
    // valid UTF-8, so the test for the middle dot needs no look at the encoding.
    const char c = t[0];
    const bool blank_after = t.size() > 1 && t[1] == ' ';
    if (c == '-') return blank_after ? Start::Bullet : Start::Dash;
    if (c == '"' || c == '\'') return Start::Dash;
    // "*", "+" and the middle dot of CP866 before a blank mark a list entry.
    if ((c == '*' || c == '+' || static_cast<unsigned char>(c) == 0xFA) && blank_after)
        return Start::Bullet;
    return Start::Other;
}

// `survey` and `letters` are kept by reference and must outlive the pass; `words` may be null, and
// then no words are indexed.
TextPass::TextPass(Survey& survey, const Letters& letters, WordIndex* words)
    : survey_(survey), letters_(letters), words_(words),
      utf8_(letters.encoding() == Encoding::Utf8) {}

void TextPass::set_plan(const WrapPlan& plan) {
    plan_ = plan;
    plan_reading_ = plan.markers.reading();
    if (plan.known) width_.fix(plan.width);
}

// Runs for blank lines too, and before anything else reads the sinks. Each run has its own flags,
// so what one rule carries from line to line does not reach another.
void TextPass::run_rules(join::Line line) {
    join::join_line(line, &join::gap_rule, flags_[kGapRun], sinks_[kGapRun]);
    join::join_line(line, &join::indent_rule, flags_[kIndentRun], sinks_[kIndentRun]);
    join::join_line(line, kZero, flags_[kZeroRun], sinks_[kZeroRun]);
    join::join_line(line, kTop, flags_[kTopRun], sinks_[kTopRun]);
}

void TextPass::between_lines(const ScannedLine& sl) {
    for (std::size_t r = kGapRun; r <= kZeroRun; ++r)
        ended_[r] = ended_[r] || sinks_[r].end_before || sinks_[r].end_after;
    // An end at a blank line counts as one after a line of length 0, so the threshold drops to 0
    // whatever the text line before it measured.
    if (sinks_[kTopRun].end_before || sinks_[kTopRun].end_after) top_shortest_ = 0;
    // An empty line outranks one of blanks, whichever comes first: once the gap is Empty it stays
    // so until the next text line.
    if (sl.length == 0)
        gap_ = Gap::Empty;
    else if (gap_ != Gap::Empty)
        gap_ = Gap::Blank;
}

// Call it once for each boundary, in order: it advances the counters and the state that the next
// boundary reads. Width and usual indentation already take in `next`, which line() counts
// beforehand.
EdgeSignals TextPass::signals(const TextLine& next, Gap gap) {
    ++boundaries_;
    if (gap != Gap::None) ++gap_boundaries_;
    if (gap == Gap::None && next.indent > last_.indent) ++deeper_boundaries_;
    EdgeSignals s;
    s.gap = gap;
    s.end = last_.end;
    s.start = next.start;
    // The columns left had the next word stayed on the last line. At width 72, a line of 65 with
    // no indentation and a word of 6 leave 72 - (65 + 1 + 6) = 0, which still fits; a word of 7
    // gives -1. The cap keeps the sum within an int.
    s.room = width_.width() - static_cast<int>(std::min<std::uint64_t>(
                                  last_.indent + last_.trimmed + 1 + next.word, 1u << 20));
    s.first_indent = static_cast<int>(std::min<std::uint64_t>(last_.indent, 1u << 20));
    s.next_indent = static_cast<int>(std::min<std::uint64_t>(next.indent, 1u << 20));
    const double short_below = kModel.short_line * width_.width();
    s.first_short = static_cast<double>(last_.indent + last_.trimmed) < short_below;
    s.next_short = static_cast<double>(next.indent + next.trimmed) < short_below;
    s.usual_indent = static_cast<int>(usual_);
    s.first_code = last_.code;
    s.next_code = next.code;
    s.first_row = last_.row;
    s.next_row = next.row;
    s.first_repeat = last_.repeat;
    s.next_repeat = next.repeat;
    s.first_picture = last_.picture;
    s.next_picture = next.picture;
    // A short line with a gap before it and a long line right below. `gap_before_last_` still
    // tells of the previous boundary here, so it is updated only afterwards.
    s.heading = s.first_short && !s.next_short && gap == Gap::None && gap_before_last_;
    gap_before_last_ = gap != Gap::None;
    const bool by_hand = gap == Gap::None && s.room >= 0;
    // Two breaks by hand in succession. The old `ended_by_hand_` has to be read before this
    // boundary's value replaces it; line() then passes the new one to tally().
    s.run = by_hand && ended_by_hand_;
    ended_by_hand_ = by_hand;
    const Separator separator = separator_of(gap != Gap::None, last_.indent, next.indent);
    // A file's plan holds the counts of the whole; a pipe's are those so far.
    if (!plan_.known) {
        markers_.add(separator, ends_sentence(last_.end), next.indent < last_.indent);
        if (ends_sentence(last_.end) && s.room >= 0) markers_.room_ends(separator);
    }
    const MarkerReading markers = plan_.known ? plan_reading_ : markers_.reading();
    s.mark = markers.sureness[static_cast<std::size_t>(separator)];
    s.marker = markers.marker;
    s.indented_firsts = markers.indented_firsts;
    if (first_line_step(s)) s.mark = markers.sureness[static_cast<std::size_t>(Separator::Deeper)];
    s.coverage = markers.coverage;
    s.outside =
        plan_.known && (next.number < plan_.first_body || next.number > plan_.last_body + 1);
    s.gap_style = share_kind(gap_boundaries_, boundaries_);
    s.indent_style = share_kind(deeper_boundaries_, boundaries_);
    return s;
}

void TextPass::line(const ScannedLine& sl) {
    survey_.line(sl);
    run_rules(sl.line);
    // Taken from the scanned length, not from the kept text, which may leave out bytes of a very
    // long line. Past the test for zero, `t` is not empty, as end_kind() and start_kind() need.
    const std::uint64_t trimmed = sl.length - sl.leading_blanks;
    if (trimmed == 0) {
        between_lines(sl);
        return;
    }
    const join::Line t = join::trim_leading_blanks(sl.line);
    TextLine next;
    next.trimmed = trimmed;
    next.indent = sl.leading_blanks;
    next.word = first_word(t);
    next.end = end_kind(t, letters_);
    next.start = start_kind(t, letters_);
    next.code = code_like(t);
    const LineFacts facts = line_facts(t, utf8_);
    next.row = facts.row || rule_like(t);
    next.chars = utf8_ ? trimmed - facts.continuation : trimmed;
    next.mark = t.size() <= kLongestMark && mark_only(t, letters_);
    next.repeat = plan_.repeats && plan_.repeats->repeated(t, next.chars);
    next.picture = picture_like(t);
    next.number = sl.number;
    width_.add(sl.length);
    const auto indent = static_cast<std::size_t>(std::min<std::uint64_t>(next.indent, 64));
    // On a tie the indentation that was commonest before stays; another must exceed its count to
    // replace it.
    if (++indents_[indent] > indents_[usual_]) usual_ = indent;
    shapes_.add(t, trimmed, facts.continuation);

    // The decisions at the boundary before this line.
    const bool gap_ended = ended_[kGapRun] || sinks_[kGapRun].end_before;
    const bool indent_ended = ended_[kIndentRun] || sinks_[kIndentRun].end_before;
    const int threshold = length_threshold(ended_[kZeroRun], top_shortest_);
    if (have_text_) {
        // Until the tally below is done, `step_` still holds the last line and the boundary before
        // it. signals() supplies the one fact that step lacked, so both calls must come before the
        // fields are overwritten.
        const EdgeSignals s = signals(next, gap_);
        // Whether the last line was ended by hand, as signals() just told.
        tally(ended_by_hand_);
        step_.boundary = true;
        step_.bins = bins(s);
        step_.gap_ended = gap_ended;
        step_.indent_ended = indent_ended;
        step_.threshold = threshold;
        step_.first = {last_.chars, last_.mark};
        note_join(t, gap_ended, indent_ended, threshold);
    }
    step_.waiting = true;
    step_.next = {next.chars, next.mark};
    step_.number = sl.number;
    step_.trimmed = trimmed;
    if (words_)
        words_->add_line(t, have_text_ && last_.end == End::SplitHyphen && gap_ == Gap::None,
                         next.end == End::SplitHyphen);

    // This line's own decisions open the next boundary.
    for (std::size_t r = kGapRun; r <= kZeroRun; ++r)
        ended_[r] = sinks_[r].end_after;
    top_shortest_ = sinks_[kTopRun].end_after ? trimmed : kLimits;
    next.hyphen_removed = sinks_[kTopRun].hyphen_removed;
    if (next.hyphen_removed) {
        const join::Line body = t.substr(0, t.size() - 1);
        const CharKind k = letters_.last(body);
        // A digit counts as a sign here: "in 1990-" keeps "1990" by last_run(), while a hyphen
        // after a letter keeps the trailing word.
        next.after_sign = !body.empty() && k != CharKind::Upper && k != CharKind::Lower;
        next.hyphen_half.assign(next.after_sign ? last_run(body, utf8_)
                                                : trailing_word(body, letters_));
    }
    last_ = std::move(next);
    have_text_ = true;
    gap_ = Gap::None;
}

void TextPass::tally(bool ended_by_hand) {
    if (!step_.waiting) return;
    // Cleared at once, so a step is tallied no more than once.
    step_.waiting = false;
    const BoundaryObserver::LineSize line = step_.next;
    if (step_.boundary) {
        EdgeBins& b = step_.bins;
        // Set before the chances are looked up and the observer is told, as both take the finished
        // bins.
        b.next_by_hand = ended_by_hand;
        if (observer_)
            observer_->boundary(step_.number, b, step_.gap_ended, step_.indent_ended,
                                step_.threshold, step_.first, line);
        const auto [edge, start] = chances_.at(b);
        paragraphs_.boundary(edge, start, line.chars);
        gap_rule_.boundary(step_.gap_ended, edge, start);
        indent_rule_.boundary(step_.indent_ended, edge, start);
        limits_.boundary(step_.threshold, edge, start);
    } else {
        paragraphs_.first(line.chars);
    }
    gap_rule_.line(step_.trimmed + 1, line.chars + 1, line.mark);
    indent_rule_.line(step_.trimmed + 1, line.chars + 1, line.mark);
    limits_.line(step_.trimmed + 1, line.chars + 1, line.mark);
}

// Records a removed hyphen with the families that join at this boundary. A threshold of 40 sets
// LengthZero but not Length, which needs kLimits, meaning that no limit ends a paragraph there; -1
// sets neither.
void TextPass::note_join(join::Line text, bool gap_ended, bool indent_ended, int threshold) {
    if (!last_.hyphen_removed) return;
    unsigned families = 0;
    if (!gap_ended) families |= 1u << static_cast<unsigned>(JoinFamily::Gap);
    if (!indent_ended) families |= 1u << static_cast<unsigned>(JoinFamily::Indent);
    if (threshold >= static_cast<int>(kLimits))
        families |= 1u << static_cast<unsigned>(JoinFamily::Length);
    if (threshold >= 0) families |= 1u << static_cast<unsigned>(JoinFamily::LengthZero);
    if (!families) return;
    // The second half is cut the same way as the first was in line(): up to a blank after a sign,
    // otherwise by letters.
    if (last_.after_sign)
        joins_.add(last_.hyphen_half, first_run(text, utf8_), last_.number, families, true);
    else
        joins_.add(last_.hyphen_half, leading_word(text, letters_), last_.number, families);
}

PassResult TextPass::finish(bool utf8) {
    // The last text line is followed by none.
    tally(false);
    PassResult r;
    r.wrap_width = width_.width();
    r.boundaries = boundaries_;
    r.gap = gap_rule_.finish();
    r.indent = indent_rule_.finish();
    // A text without any text line has no paragraphs, so the tally is not asked.
    r.paragraphs = have_text_ ? paragraphs_.expected() : 0;
    r.limits = limits_.finish();
    r.shape = shapes_.shape(utf8);
    return r;
}

} // namespace whichjoin
