#include "rule_run.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gap_rule.hpp"
#include "indent_rule.hpp"
#include "length_rule.hpp"
#include "line_steps.hpp"

namespace whichjoin {
namespace {

constexpr std::size_t kExact = 65536;
constexpr std::size_t kBands = 64; // per power of two above kExact

std::size_t band_of(std::uint64_t length) {
    if (length < kExact) return static_cast<std::size_t>(length);
    const int top = 63 - std::countl_zero(length);
    const auto fraction = static_cast<std::size_t>((length >> (top - 6)) & (kBands - 1));
    return kExact + static_cast<std::size_t>(top - 16) * kBands + fraction;
}

std::uint64_t band_floor(std::size_t band) {
    if (band < kExact) return band;
    const std::size_t top = (band - kExact) / kBands + 16;
    const std::size_t fraction = (band - kExact) % kBands;
    return (std::uint64_t{1} << top) | (static_cast<std::uint64_t>(fraction) << (top - 6));
}

} // namespace

RuleRun::RuleRun(Rule rule, int limit, const Letters& letters, const WordIndex* words)
    : rule_(rule), limit_(static_cast<std::uint16_t>(std::max(limit, 0))), letters_(letters),
      words_(words), lengths_(kExact + 48 * kBands) {
    for (const char* s : {"то", "либо", "нибудь", "ка", "таки"})
        suffixes_.push_back(from_utf8(s, letters.encoding()));
    prefix_ = from_utf8("кое", letters.encoding());
}

void RuleRun::close_paragraph() {
    if (has_text_) {
        ++lengths_[band_of(current_)];
        longest_ = std::max(longest_, current_);
        ++count_;
    }
    current_ = 0;
    has_text_ = false;
    // A line end between the halves: no word is joined.
    pending_ = false;
}

void RuleRun::check_join(std::string_view after_text) {
    pending_ = false;
    const std::string_view after = leading_word(after_text, letters_);
    if (before_.empty() || after.empty() || after.size() > 64 || !words_) return;
    // The joined and the hyphenated form, built in place.
    char buf[64 + 1 + 64];
    std::memcpy(buf, before_.data(), before_.size());
    std::memcpy(buf + before_.size(), after.data(), after.size());
    const std::string_view joined(buf, before_.size() + after.size());
    if (words_->has_word(joined)) return;
    JoinDoubt reason;
    const WordHasher& h = words_->hasher();
    std::memmove(buf + before_.size() + 1, buf + before_.size(), after.size());
    buf[before_.size()] = '-';
    const std::string_view hyphenated(buf, before_.size() + 1 + after.size());
    if (words_->has_hyphenated(hyphenated)) {
        reason = JoinDoubt::HyphenatedElsewhere;
    } else if ((after.size() <= 12 &&
                std::find(suffixes_.begin(), suffixes_.end(), h.lower(after)) != suffixes_.end()) ||
               (before_.size() <= 6 && h.lower(before_) == prefix_)) {
        reason = JoinDoubt::Particle;
    } else {
        return;
    }
    ++joins_.doubtful;
    if (joins_.listed.size() < kListedJoins)
        joins_.listed.push_back(
            {pending_line_, before_, std::string(after), before_ + std::string(after), reason});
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
        piece = join::length_rule(sl.line, limit_, flags_);
        break;
    }
    if (piece.line_end_before) close_paragraph();
    if (piece.separator && current_ > 0) ++current_;
    if (!piece.text.empty()) {
        if (pending_ && !piece.separator) check_join(piece.text);
        pending_ = false;
        current_ += piece.text.size() + sl.omitted;
        has_text_ = true;
    }
    // The rule removed a hyphen: its text stops one byte short of the line.
    const bool removed =
        !sl.line.empty() && sl.line.back() == '-' && join::is_set(flags_.glue_next) &&
        piece.text.data() + piece.text.size() == sl.line.data() + sl.line.size() - 1;
    if (removed) {
        ++joins_.joins;
        const std::string_view before = trailing_word(piece.text, letters_);
        before_.assign(before.size() <= 64 ? before : std::string_view());
        pending_ = true;
        pending_line_ = sl.number;
    }
    if (piece.line_end_after) close_paragraph();
}

ParagraphStats RuleRun::finish() {
    close_paragraph();
    ParagraphStats s;
    s.paragraphs = count_;
    s.longest = longest_;
    std::uint64_t seen = 0;
    const std::uint64_t middle = (count_ + 1) / 2;
    for (std::size_t b = 0; b < lengths_.size() && count_ > 0; ++b) {
        seen += lengths_[b];
        if (seen >= middle) {
            s.median = band_floor(b);
            break;
        }
    }
    return s;
}

} // namespace whichjoin
