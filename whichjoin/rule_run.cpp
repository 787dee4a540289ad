/*
 * Runs one paragraph rule over scanned lines and keeps only counts: paragraph lengths, removed
 * hyphens and joins that look wrong. Each line goes through the rule, whose answer says where
 * paragraphs end and which bytes are written; the run adds these up until the paragraph closes and
 * its length enters the tally. A text can be cut into parts that run on their own: continue_after
 * prepares a later part before its first line, and merge then stitches the paragraph that crosses
 * the cut. finish closes the last paragraph and returns the totals.
 */
#include "whichjoin/rule_run.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/line_steps.hpp"
#include "rules/gap_rule.hpp"
#include "rules/indent_rule.hpp"
#include "rules/length_rule.hpp"

namespace whichjoin {
namespace {

constexpr std::size_t kExact = 4096;
constexpr std::size_t kBands = 64; // per power of two from kExact on

// Above kExact a band is the power of two plus the six bits below the top bit. For 5000 the top
// bit is 12 and 5000 >> 6 is 78, whose low six bits are 14, so the band is 4096 + 0 + 14 = 4110.
std::size_t band_of(std::uint64_t length) {
    if (length < kExact) return static_cast<std::size_t>(length);
    const int top = 63 - std::countl_zero(length);
    const auto fraction = static_cast<std::size_t>((length >> (top - 6)) & (kBands - 1));
    return kExact + static_cast<std::size_t>(top - 12) * kBands + fraction;
}

// The inverse of band_of, giving the smallest length in a band: 4110 gives 4096 + 14 * 64 = 4992.
// Both functions must change together.
std::uint64_t band_floor(std::size_t band) {
    if (band < kExact) return band;
    const std::size_t top = (band - kExact) / kBands + 12;
    const std::size_t fraction = (band - kExact) % kBands;
    return (std::uint64_t{1} << top) | (static_cast<std::uint64_t>(fraction) << (top - 6));
}

} // namespace

// The top bit of a 64-bit length from 4096 on lies between 12 and 63, which makes 52 powers of
// two. The highest band is thus the last element, and add needs no range check.
ParagraphTally::ParagraphTally() : bands_(kExact + 52 * kBands) {}

void ParagraphTally::add(std::uint64_t length) {
    ++bands_[band_of(length)];
    longest_ = std::max(longest_, length);
    ++count_;
}

void ParagraphTally::merge(const ParagraphTally& o) {
    for (std::size_t b = 0; b < bands_.size(); ++b)
        bands_[b] += o.bands_[b];
    longest_ = std::max(longest_, o.longest_);
    count_ += o.count_;
}

// Walks the bands until half of the paragraphs are seen. An even count takes the lower of the two
// middle ones, the 2nd of 4. From 4096 bytes on, the median is the floor of its band, so it can be
// low by under 1/64, while longest is exact. With no paragraphs all three stay 0.
ParagraphStats ParagraphTally::stats() const {
    ParagraphStats s;
    s.paragraphs = count_;
    s.longest = longest_;
    std::uint64_t seen = 0;
    const std::uint64_t middle = (count_ + 1) / 2;
    for (std::size_t b = 0; b < bands_.size() && count_ > 0; ++b) {
        seen += bands_[b];
        if (seen >= middle) {
            s.median = band_floor(b);
            break;
        }
    }
    return s;
}

RuleRun::RuleRun(Rule rule, int limit, const Letters& letters, const WordIndex* words)
    : rule_(rule), limit_(static_cast<std::uint16_t>(std::max(limit, 0))), letters_(letters),
      words_(words) {
    // judge_ has a value exactly when words_ is not null. Without words, joins are counted but
    // none is called doubtful.
    if (words) judge_.emplace(letters.encoding(), *words);
}

// To be called before the first line. The hyphen in question ends the last line before the part,
// hence pending_line_ is lines_before itself.
void RuleRun::continue_after(std::uint64_t lines_before, bool glue, const std::string& before) {
    part_ = true;
    line_offset_ = lines_before;
    flags_.glue_next = glue;
    pending_ = glue && !before.empty();
    before_ = before;
    pending_line_ = lines_before;
}

void RuleRun::close_paragraph() {
    // The length of this paragraph is not known in full here, so it is kept aside for merge and
    // stays out of the tally.
    if (part_ && !edges_.closed) {
        // The first paragraph of a part began in the part before.
        edges_.closed = true;
        edges_.head = current_;
        edges_.head_text = has_text_;
    } else if (has_text_) {
        // An output line without text is not counted as a paragraph.
        tally_.add(current_);
    }
    current_ = 0;
    has_text_ = false;
    // A line end between the halves: no word is joined.
    pending_ = false;
}

// Only the line count of b's edges passes into a's, so parts are merged from left to right into
// the run that starts the text.
void RuleRun::merge(RuleRun& a, RuleRun& b) {
    // The paragraph open at the end of `a` goes on into `b`.
    const RunEdges& e = b.edges_;
    std::uint64_t open = a.current_;
    const bool text = a.has_text_ || (e.closed ? e.head_text : b.has_text_);
    const std::uint64_t head = e.closed ? e.head : b.current_;
    // Separators at the start of b count only if a has something open before them, just as line
    // drops them at the start of a paragraph. With 300 bytes open, a head of 120 and one
    // separator, the paragraph has 421.
    if (open > 0 || head > 0) open += head + (open > 0 ? e.head_blanks : 0);
    // If a paragraph ended inside b, the one across the cut is complete and b's last one is now
    // open. Otherwise all of b belongs to the paragraph that a still has open.
    if (e.closed) {
        if (text) a.tally_.add(open);
        a.current_ = b.current_;
        a.has_text_ = b.has_text_;
    } else {
        a.current_ = open;
        a.has_text_ = text;
    }
    a.tally_.merge(b.tally_);
    a.edges_.lines += e.lines;
    a.joins_.joins += b.joins_.joins;
    a.joins_.doubtful += b.joins_.doubtful;
    a.joins_.dictionary_used = a.joins_.dictionary_used || b.joins_.dictionary_used;
    a.joins_.dictionary_spent = a.joins_.dictionary_spent || b.joins_.dictionary_spent;
    // The entries are moved out of b, whose list is not usable afterwards. Appending keeps them in
    // text order, and doubtful has already been added in full, so the cap loses no count.
    for (DoubtfulJoin& j : b.joins_.listed) {
        if (a.joins_.listed.size() >= kListedJoins) break;
        a.joins_.listed.push_back(std::move(j));
    }
    a.flags_ = b.flags_;
    a.pending_ = b.pending_;
    a.pending_line_ = b.pending_line_;
    a.before_ = b.before_;
}

void RuleRun::check_join(std::string_view after_text) {
    pending_ = false;
    const std::string_view after = leading_word(after_text, letters_);
    // The test of words_ also guards judge_ below, which is empty without it. Halves over 64 bytes
    // are not judged.
    if (before_.empty() || after.empty() || after.size() > 64 || !words_) return;
    const std::optional<JoinDoubt> reason = judge_->judge(before_, after);
    // Copied before the early return, so that use of the dictionary is recorded even when the join
    // turns out fine.
    joins_.dictionary_used = judge_->dictionary_used();
    joins_.dictionary_spent = judge_->dictionary_spent();
    if (!reason) return;
    ++joins_.doubtful;
    if (joins_.listed.size() < kListedJoins)
        joins_.listed.push_back(
            {pending_line_, before_, std::string(after), before_ + std::string(after), *reason});
}

void RuleRun::line(const ScannedLine& sl) {
    join::Piece piece;
    switch (rule_) {
    case Rule::Gap:
        piece = join::gap_rule(sl.line, flags_);
        break;
    case Rule::Indent:
        piece = join::indent_rule(sl.line, flags_);
        break;
    case Rule::Length:
        piece = join::LengthRule{limit_}(sl.line, flags_);
        break;
    }
    ++edges_.lines;
    // The end before the line must be handled first, or this line's bytes would count towards the
    // previous paragraph.
    if (piece.line_end_before) close_paragraph();
    if (piece.separator && current_ > 0) ++current_;
    // At the start of a later part it is not yet known whether the paragraph already has bytes in
    // the part before, so these separators are counted apart for merge to decide.
    if (piece.separator && current_ == 0 && part_ && !edges_.closed && !has_text_)
        ++edges_.head_blanks;
    if (!piece.text.empty()) {
        // A separator between the halves means they were not joined into one word. This comes
        // before the hyphen step below, because one line can both end a split word and begin
        // another, and before_ would be overwritten.
        if (pending_ && !piece.separator) check_join(piece.text);
        pending_ = false;
        current_ += piece.text.size() + sl.omitted;
        has_text_ = true;
    }
    // The rule removed a hyphen: its text stops one byte short of the line.
    const bool removed =
        !sl.line.empty() && sl.line.back() == '-' && flags_.glue_next &&
        piece.text.data() + piece.text.size() == sl.line.data() + sl.line.size() - 1;
    // The test above compares addresses, so it relies on the piece being a view into sl.line. A
    // half over 64 bytes is stored as empty: the join still counts, but check_join passes it over.
    if (removed) {
        ++joins_.joins;
        const std::string_view before = trailing_word(piece.text, letters_);
        before_.assign(before.size() <= 64 ? before : std::string_view());
        pending_ = true;
        pending_line_ = line_offset_ + sl.number;
    }
    // Comes last because closing also clears pending_: if the paragraph ends after this line, the
    // next one does not complete its word.
    if (piece.line_end_after) close_paragraph();
}

ParagraphStats RuleRun::finish() {
    close_paragraph();
    return tally_.stats();
}

} // namespace whichjoin
