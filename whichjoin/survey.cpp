/*
 * Counts the lines of a text by kind and length, and for each pair of neighbouring text lines
 * records how the first ends, how the second starts and what lies between. Surveyor::line does
 * this in one pass, remembering only the previous text line and the gap since it. The facts about
 * a pair are packed into one array index by BoundaryCounts::add and unpacked by key_of. Parts of a
 * text can be surveyed separately; edges then gives what each leaves open, and merge_surveys
 * counts the pair across the cut.
 */
#include "whichjoin/survey.hpp"

#include <algorithm>
#include <new>

#include "core/line_steps.hpp"

namespace whichjoin {
namespace {

// One cell for each possible BoundaryKey: 512 * 32 * 6 * 4 * 3 * 2 = 2359296 counters, or 9 MiB of
// address space. The final 2 is for the indented flag.
constexpr std::size_t kCells = kMaxLength * kNeedBins * kEndKinds * kStartKinds * kGapKinds * 2;

} // namespace

BoundaryCounts::BoundaryCounts()
    : counts_(static_cast<std::uint32_t*>(std::calloc(kCells, sizeof(std::uint32_t)))) {
    // calloc reports failure with a null pointer and does not throw by itself.
    if (!counts_) throw std::bad_alloc();
}

void BoundaryCounts::merge(const BoundaryCounts& other) {
    used_ = std::max(used_, other.used_);
    for (std::size_t i = 0; i < other.used_; ++i)
        if (other.counts_[i]) {
            // The sum is taken in 64 bits and capped, so a full counter stays at its maximum and
            // does not wrap to a small number.
            const std::uint64_t sum = std::uint64_t{counts_[i]} + other.counts_[i];
            counts_[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
        }
}

void Survey::merge(const Survey& n) {
    if (n.longest > longest) {
        longest = n.longest;
        longest_line = lines + n.longest_line;
    }
    lines += n.lines;
    empty += n.empty;
    blank_only += n.blank_only;
    indented += n.indented;
    sentence_end += n.sentence_end;
    hyphen_end += n.hyphen_end;
    for (std::size_t i = 0; i < trimmed.size(); ++i)
        trimmed[i] += n.trimmed[i];
    for (std::size_t i = 0; i < whole.size(); ++i)
        whole[i] += n.whole[i];
    boundaries.merge(n.boundaries);
}

void merge_surveys(Survey& first, SurveyEdges& fe, const Survey& next, const SurveyEdges& ne) {
    // Without a text line on both sides there is no pair. This block needs the old edges of the
    // first part, so it comes before they are updated.
    if (fe.tail && ne.head) {
        BoundaryKey k{};
        k.length = fe.last_length;
        // The same sum as in Surveyor::line: an indent of 2 and a word of 5 bytes need 2 + 1 + 5 =
        // 8. Anything above 31 is counted as 31.
        k.need = static_cast<std::uint8_t>(
            std::min<std::uint64_t>(fe.last_indent + 1 + ne.first_word, kNeedBins - 1));
        k.end = fe.last_end;
        k.start = ne.start;
        // The gap may lie on either side of the cut or on both, and an empty line on one side
        // outweighs blanks on the other.
        const bool empty = fe.trailing_gap == kEmptyGap || ne.leading_gap == kEmptyGap;
        const bool blank = fe.trailing_gap == kBlankGap || ne.leading_gap == kBlankGap;
        k.gap = empty ? kEmptyGap : blank ? kBlankGap : kNoGap;
        k.indented = ne.indented;
        first.boundaries.add(k);
    }
    first.merge(next);
    if (!fe.head) fe = ne;
    // Only the tail moves on to the next part; the head stays that of the first part with text.
    if (ne.tail) {
        fe.tail = true;
        fe.last_length = ne.last_length;
        fe.last_indent = ne.last_indent;
        fe.last_end = ne.last_end;
        fe.trailing_gap = ne.trailing_gap;
    } else if (ne.leading_gap != kNoGap && fe.trailing_gap != kEmptyGap) {
        // A part of empty lines only widens the gap.
        fe.trailing_gap = ne.leading_gap;
    }
}

SurveyEdges Surveyor::edges() const {
    SurveyEdges e = head_;
    e.tail = have_previous_;
    e.last_length = previous_length_;
    e.last_indent = previous_indent_;
    e.last_end = previous_end_;
    e.trailing_gap = gap_;
    // A part without text never filled head_, so its gap is passed on here; merge_surveys uses it
    // to widen the gap before the cut.
    if (!e.head) e.leading_gap = gap_;
    return e;
}

// Treats the fields as digits of one number, each step multiplying by the number of values of the
// next field. Length 10, need 3, kWordEnd and zeros for the rest give 323, 1941, 7764, 23292 and
// at last 46584. Each field must be below its number of values, or the index would land on another
// key. Length is the leading digit, so short lines keep used_ low and for_each brief.
void BoundaryCounts::add(const BoundaryKey& k) {
    std::size_t i = k.length;
    i = i * kNeedBins + k.need;
    i = i * kEndKinds + k.end;
    i = i * kStartKinds + k.start;
    i = i * kGapKinds + k.gap;
    i = i * 2 + (k.indented ? 1 : 0);
    if (counts_[i] != UINT32_MAX) ++counts_[i];
    used_ = std::max(used_, i + 1);
}

// Takes the digits off in the reverse order of add; a field added or moved there must be changed
// here too.
BoundaryKey BoundaryCounts::key_of(std::size_t i) {
    BoundaryKey k{};
    k.indented = i % 2;
    i /= 2;
    k.gap = static_cast<Gap>(i % kGapKinds);
    i /= kGapKinds;
    k.start = static_cast<Start>(i % kStartKinds);
    i /= kStartKinds;
    k.end = static_cast<End>(i % kEndKinds);
    i /= kEndKinds;
    k.need = static_cast<std::uint8_t>(i % kNeedBins);
    i /= kNeedBins;
    k.length = static_cast<std::uint16_t>(i);
    return k;
}

// The line must not be empty, as its last byte is read at once. The order of the tests matters: a
// plain sentence mark is settled before the character kinds are asked for.
End end_kind(join::Line t, const Letters& letters) {
    const char c = t.back();
    if (c == join::kHyphen) {
        // The rules' own function decides whether the hyphen goes, tried on a copy so that the
        // line itself stays whole.
        join::Line rest = t;
        return join::remove_split_hyphen(rest) ? kSplitHyphen : kKeptHyphen;
    }
    if (join::is_sentence_mark(c)) return kSentenceMark;
    std::string_view rest;
    CharKind k = letters.last(t, &rest);
    if (k == CharKind::Ellipsis) return kClosedSentence;
    if (k == CharKind::Closer || k == CharKind::Quote) {
        // Closing quotes and brackets after a sentence mark.
        while (!rest.empty() && (k == CharKind::Closer || k == CharKind::Quote))
            k = letters.last(rest, &rest);
        if (k == CharKind::Ellipsis) return kClosedSentence;
        // After the loop, rest ends just before the last character examined, so t[rest.size()] is
        // that character's first byte. For yes.") the loop passes the bracket and the quote, rest
        // is "yes" and t[3] is the full stop, which makes a closed sentence. A line of closers
        // only finds a closer there and counts as punctuation.
        const char before = rest.size() < t.size() ? t[rest.size()] : '\0';
        return join::is_sentence_mark(before) ? kClosedSentence : kPunctuation;
    }
    if (k == CharKind::Upper || k == CharKind::Lower || k == CharKind::Digit || c == ',')
        return kWordEnd;
    return kPunctuation;
}

Start start_kind(join::Line t, const Letters& letters) {
    switch (letters.first(t)) {
    case CharKind::Upper:
        return kCapital;
    case CharKind::Dash:
    case CharKind::Quote:
        return kDashOrQuote;
    case CharKind::Lower:
        return kSmall;
    default:
        return kOtherStart;
    }
}

void Surveyor::line(const ScannedLine& sl) {
    ++s_.lines;
    if (sl.length > s_.longest) {
        s_.longest = sl.length;
        s_.longest_line = sl.number;
    }
    const std::uint64_t trimmed_length = sl.length - sl.leading_blanks;
    // Empty and blank-only lines are counted here too, at length 0; the last entry takes
    // everything from 65536 bytes on.
    ++s_.trimmed[std::min<std::uint64_t>(trimmed_length, s_.trimmed.size() - 1)];
    if (sl.length == 0) {
        ++s_.empty;
        gap_ = kEmptyGap;
        return;
    }
    if (trimmed_length == 0) {
        ++s_.blank_only;
        // An empty line seen earlier in the same gap outweighs blanks, whatever their order.
        if (gap_ != kEmptyGap) gap_ = kBlankGap;
        return;
    }
    ++s_.whole[std::min<std::uint64_t>(sl.length, kMaxLength - 1)];
    const join::Line t = join::trim_leading_blanks(sl.line);
    if (sl.leading_blanks > 0) ++s_.indented;
    if (join::is_sentence_mark(t.back())) ++s_.sentence_end;
    if (t.back() == '-') ++s_.hyphen_end;
    const End end = end_kind(t, letters_);

    std::size_t word = 0;
    while (word < t.size() && t[word] != ' ')
        ++word;
    // The first text line has no neighbour yet, so its facts are saved for the pair across the
    // cut.
    if (!have_previous_ && !head_.head) {
        head_.head = true;
        head_.leading_gap = gap_;
        head_.start = start_kind(t, letters_);
        head_.first_word = word;
        head_.indented = sl.leading_blanks > 0;
    }
    // The key mixes the remembered line's length, indent and end with this line's start, so it
    // must be built before the previous_ fields and gap_ are overwritten below.
    if (have_previous_) {
        BoundaryKey k{};
        k.length = previous_length_;
        k.need = static_cast<std::uint8_t>(
            std::min<std::uint64_t>(previous_indent_ + 1 + word, kNeedBins - 1));
        k.end = previous_end_;
        k.start = start_kind(t, letters_);
        k.gap = gap_;
        k.indented = sl.leading_blanks > 0;
        s_.boundaries.add(k);
    }
    // Halves of a word split over two lines are not words of the text, so the last word here and
    // the first word after it are left out. A gap between the lines means nothing is glued on, and
    // the first word is then kept.
    if (words_)
        words_->add_line(t, have_previous_ && previous_end_ == kSplitHyphen && gap_ == kNoGap,
                         end == kSplitHyphen);
    have_previous_ = true;
    previous_length_ =
        static_cast<std::uint16_t>(std::min<std::uint64_t>(trimmed_length, kMaxLength - 1));
    previous_indent_ = sl.leading_blanks;
    previous_end_ = end;
    gap_ = kNoGap;
}

} // namespace whichjoin
