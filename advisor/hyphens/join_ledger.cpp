/*
 * Stores the hyphen joins met in a text, then reports on them one family at a time. A join is
 * stored once with a bit for each family that makes it, or only counted when it cannot be kept. A
 * report starts from those counts, adds the stored joins of its family and judges them in the
 * order they were added. Reporting leaves the ledger unchanged, so it can be repeated for each
 * family.
 */
#include "advisor/hyphens/join_ledger.hpp"

#include "advisor/hyphens/dictionary.hpp"

namespace whichjoin {

void JoinLedger::add(std::string_view before, std::string_view after, std::uint64_t line,
                     unsigned families, bool after_sign) {
    // The judge copies the halves into buffers sized for 64 bytes each and a hyphen, so a longer
    // half must not be stored. The last test keeps every offset within 32 bits.
    if (before.empty() || after.empty() || before.size() > kLongestHalf ||
        after.size() > kLongestHalf || halves_.size() > UINT32_MAX - 2 * kLongestHalf) {
        tally(families, unjudged_);
        return;
    }
    if (joins_.size() >= kKeptJoins) {
        tally(families, unjudged_);
        // Counted in both tallies: the unkept joins are a part of the unjudged ones, from which
        // the report's total starts.
        tally(families, unkept_);
        return;
    }
    // The offset is taken before the halves are appended. They lie back to back: at offset 10 with
    // sizes 5 and 3, the second half starts at 15.
    joins_.push_back(
        {line, static_cast<std::uint32_t>(halves_.size()), static_cast<std::uint8_t>(before.size()),
         static_cast<std::uint8_t>(after.size()), static_cast<std::uint8_t>(families), after_sign});
    halves_.append(before).append(after);
}

void JoinLedger::tally(unsigned families, std::uint64_t (&into)[kJoinFamilies]) {
    for (std::size_t f = 0; f < kJoinFamilies; ++f)
        if (families & (1u << f)) ++into[f];
}

JoinReport JoinLedger::report(JoinFamily family, const WordIndex* words,
                              const Letters& letters) const {
    const auto bit = 1u << static_cast<unsigned>(family);
    JoinReport r;
    r.joins = unjudged_[static_cast<std::size_t>(family)];
    r.unchecked = unkept_[static_cast<std::size_t>(family)];
    for (const Join& j : joins_)
        if (j.families & bit) ++r.joins;
    std::optional<JoinJudge> judge;
    if (words) {
        judge.emplace(letters.encoding(), *words);
        r.words_partial = words->full();
    }
    // In the order of the text; the list keeps the first places, as
    // FILE:LINE for the user to look at.
    for (const Join& j : joins_) {
        if (!(j.families & bit)) continue;
        const std::string_view before = std::string_view(halves_).substr(j.at, j.size_before);
        const std::string_view after =
            std::string_view(halves_).substr(j.at + j.size_before, j.size_after);
        std::optional<JoinDoubt> reason;
        if (j.after_sign) {
            // Of a sign before the hyphen the tools make a word of two
            // ("дурно,- / живите" gives "дурно,живите"); judged again in the
            // text's encoding, which the pass may have guessed otherwise.
            const CharKind k = letters.last(before);
            if (k != CharKind::Upper && k != CharKind::Lower) reason = JoinDoubt::AfterSign;
        } else if (judge) {
            reason = judge->judge(before, after);
        }
        if (!reason) continue;
        ++r.doubtful;
        // Past the limit a doubtful join still counts above; only its text is dropped.
        if (r.listed.size() < kListedJoins)
            r.listed.push_back({j.line, std::string(before), std::string(after),
                                std::string(before).append(after), *reason});
    }
    if (!judge) return r;
    r.dictionary_used = judge->dictionary_used();
    r.dictionary_spent = judge->dictionary_spent();
    // Asked after the loop, since judging is what may load the dictionary.
    const Dictionary::Use use = Dictionary::file_use();
    r.dictionary_failure = use.failure;
    if (r.dictionary_used || !use.failure.empty()) r.dictionary = use.path;
    return r;
}

} // namespace whichjoin
