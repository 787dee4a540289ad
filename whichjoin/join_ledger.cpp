/*
 * Tallies the words made by joining two halves at a hyphen, and later judges which of these joins
 * look doubtful. Equal pairs of halves share one entry, which holds a first line and a number of
 * times for each rule family. The judging is left to the report, which looks up each distinct pair
 * once in the word index it is given.
 */
#include "whichjoin/join_ledger.hpp"

#include <algorithm>

namespace whichjoin {
namespace {

// In bytes, not letters: 64 bytes are 32 Russian letters in UTF-8 but 64 in CP866.
constexpr std::size_t kLongestHalf = 64;

} // namespace

void JoinLedger::add(std::string_view before, std::string_view after, std::uint64_t line,
                     unsigned families) {
    if (before.empty() || after.empty() || before.size() > kLongestHalf ||
        after.size() > kLongestHalf) {
        count(families);
        return;
    }
    std::string key;
    key.reserve(before.size() + 1 + after.size());
    // The NUL keeps "ab" + "c" apart from "a" + "bc"; the report cuts at the first one, so the
    // half in front must hold none.
    key.append(before).push_back('\0');
    key.append(after);
    Entry& e = joins_[std::move(key)];
    for (std::size_t f = 0; f < kJoinFamilies; ++f)
        if (families & (1u << f)) {
            // Zero means not seen yet, so line numbers must start at 1; the first call wins, even
            // if a later one brings a smaller line.
            if (!e.first[f]) e.first[f] = line;
            ++e.times[f];
        }
}

void JoinLedger::count(unsigned families) {
    for (std::size_t f = 0; f < kJoinFamilies; ++f)
        if (families & (1u << f)) ++unjudged_[f];
}

JoinReport JoinLedger::report(JoinFamily family, const WordIndex* words,
                              const Letters& letters) const {
    const auto f = static_cast<std::size_t>(family);
    JoinReport r;
    r.joins = unjudged_[f];
    std::vector<std::string> suffixes;
    for (const char* s : {"то", "либо", "нибудь", "ка", "таки"})
        suffixes.push_back(from_utf8(s, letters.encoding()));
    const std::string prefix = from_utf8("кое", letters.encoding());
    for (const auto& [key, e] : joins_) {
        if (!e.times[f]) continue;
        r.joins += e.times[f];
        if (!words) continue;
        const std::size_t cut = key.find('\0');
        const std::string before = key.substr(0, cut), after = key.substr(cut + 1);
        const std::string joined = before + after;
        // A joined form that the text also has as a word settles the matter, even if the
        // hyphenated form occurs too.
        if (words->has_word(joined)) continue;
        JoinDoubt reason;
        const WordHasher& h = words->hasher();
        if (words->has_hyphenated(before + "-" + after)) {
            // The size limits are the longest particles in UTF-8 ("нибудь" takes 12 bytes, "кое"
            // 6), so longer halves are not lowered for nothing.
            reason = JoinDoubt::HyphenatedElsewhere;
        } else if ((after.size() <= 12 && std::find(suffixes.begin(), suffixes.end(),
                                                    h.lower(after)) != suffixes.end()) ||
                   (before.size() <= 6 && h.lower(before) == prefix)) {
            reason = JoinDoubt::Particle;
        } else {
            continue;
        }
        // Counts every occurrence, while the list gets one entry per pair; cutting the list below
        // leaves this total whole.
        r.doubtful += e.times[f];
        r.listed.push_back({e.first[f], before, after, joined, reason});
    }
    std::sort(r.listed.begin(), r.listed.end(),
              [](const DoubtfulJoin& a, const DoubtfulJoin& b) { return a.line < b.line; });
    if (r.listed.size() > kListedJoins) r.listed.resize(kListedJoins);
    return r;
}

} // namespace whichjoin
