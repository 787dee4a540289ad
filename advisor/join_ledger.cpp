/*
 * Collects joins as they are met and judges them only when a report is asked for. The halves of
 * all joins lie end to end in one string, and each record holds an offset and two sizes into it. A
 * report sorts one family's joins so that equal pairs stand together, asks the judge once for each
 * pair, and lists the earliest doubtful places by line.
 */
#include "advisor/join_ledger.hpp"

#include <algorithm>

namespace whichjoin {
namespace {

// Must stay at 255 or less, as the sizes are stored in one byte each.
constexpr std::size_t kLongestHalf = 64;

// Starting from the size of the first half makes "ab" + "c" and "a" + "bc" start from different
// values although their bytes run alike. A collision does no harm, since the report also compares
// sizes and bytes.
std::uint64_t halves_hash(std::string_view before, std::string_view after) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ before.size();
    for (const std::string_view part : {before, after})
        for (const char c : part)
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h;
}

} // namespace

void JoinLedger::add(std::string_view before, std::string_view after, std::uint64_t line,
                     unsigned families) {
    // Offsets are 32 bits wide, so room for two longest halves is kept below the limit. A join
    // turned away here still counts in the family totals, but is never judged.
    if (before.empty() || after.empty() || before.size() > kLongestHalf ||
        after.size() > kLongestHalf || halves_.size() > UINT32_MAX - 2 * kLongestHalf) {
        count(families);
        return;
    }
    joins_.push_back({halves_hash(before, after), line, static_cast<std::uint32_t>(halves_.size()),
                      static_cast<std::uint8_t>(before.size()),
                      static_cast<std::uint8_t>(after.size()),
                      static_cast<std::uint8_t>(families)});
    halves_.append(before).append(after);
}

// Each set bit raises its own family's count, so one join may be counted in several families.
void JoinLedger::count(unsigned families) {
    for (std::size_t f = 0; f < kJoinFamilies; ++f)
        if (families & (1u << f)) ++unjudged_[f];
}

JoinReport JoinLedger::report(JoinFamily family, const WordIndex* words,
                              const Letters& letters) const {
    const auto f = static_cast<std::size_t>(family);
    JoinReport r;
    r.joins = unjudged_[f];
    // The joins of the family by their halves; each kind is judged once.
    std::vector<Join> mine;
    for (const Join& j : joins_)
        if (j.families & (1u << f)) mine.push_back(j);
    r.joins += mine.size();
    // Without a word index only the total is given.
    if (!words) return r;
    JoinJudge judge(letters.encoding(), *words);
    r.words_partial = words->full();
    auto halves = [&](const Join& j) {
        return std::string_view(halves_).substr(j.at, std::size_t{j.size_before} + j.size_after);
    };
    auto before_of = [&](const Join& j) { return halves(j).substr(0, j.size_before); };
    // By hash, then halves, then line: equal joins stand together, the first first.
    std::sort(mine.begin(), mine.end(), [&](const Join& a, const Join& b) {
        // The hash settles most comparisons without touching the text. The line comes last, so
        // that each run of equal joins is in line order, which the cut in the listing loop needs.
        if (a.hash != b.hash) return a.hash < b.hash;
        if (a.size_before != b.size_before) return a.size_before < b.size_before;
        const int c = halves(a).compare(halves(b));
        return c != 0 ? c < 0 : a.line < b.line;
    });
    for (std::size_t i = 0; i < mine.size();) {
        std::size_t k = i + 1;
        while (k < mine.size() && mine[k].hash == mine[i].hash &&
               mine[k].size_before == mine[i].size_before && halves(mine[k]) == halves(mine[i]))
            ++k;
        const std::string before(before_of(mine[i]));
        const std::string after(halves(mine[i]).substr(before.size()));
        const std::size_t from = i;
        i = k;
        const std::optional<JoinDoubt> reason = judge.judge(before, after);
        if (!reason) continue;
        // The whole run counts, even where fewer places are listed: a run from 10 up to 17 adds 7.
        r.doubtful += k - from;
        // Every place, as FILE:LINE for the user to look at (the list is cut below).
        const std::string joined = before + after;
        // The cap for each run loses nothing: a place after the first kListedJoins of its own run
        // could not be among the first kListedJoins of the merged list.
        for (std::size_t n = from; n < k && n - from < kListedJoins; ++n)
            r.listed.push_back({mine[n].line, before, after, joined, *reason});
    }
    // Read after the loop, because they tell of the judging done in it.
    r.dictionary_used = judge.dictionary_used();
    r.dictionary_spent = judge.dictionary_spent();
    std::sort(r.listed.begin(), r.listed.end(),
              [](const DoubtfulJoin& a, const DoubtfulJoin& b) { return a.line < b.line; });
    if (r.listed.size() > kListedJoins) r.listed.resize(kListedJoins);
    return r;
}

} // namespace whichjoin
