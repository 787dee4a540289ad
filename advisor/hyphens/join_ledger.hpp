#pragma once
// The hyphen joins of a text, gathered in the one pass for each family of
// rules at once, and judged at its end, when every word of the text is
// known (by advisor/join_doubt.hpp: the text's words, the particles, the
// dictionary). Each join is kept as its
// two halves and its line in one growing buffer (a few dozen bytes per
// hyphen the rules remove).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "advisor/hyphens/join_doubt.hpp"
#include "advisor/hyphens/word_index.hpp"
#include "advisor/scan/encoding.hpp"

namespace whichjoin {

struct DoubtfulJoin {
    std::uint64_t line = 0;            // the line that ends in the hyphen
    std::string before, after, joined; // in the text's encoding
    JoinDoubt reason = JoinDoubt::Particle;
};

struct JoinReport {
    std::uint64_t joins = 0;          // hyphens the rule removes, gluing the halves
    std::uint64_t doubtful = 0;       // of them, joins that look wrong
    std::vector<DoubtfulJoin> listed; // the first of those, in the order of the text
    bool dictionary_used = false;     // the spelling dictionary was asked
    bool dictionary_spent = false;    // ... and later joins were judged without it
    std::string dictionary;           // its path, when it was asked or wanted
    std::string dictionary_failure;   // why it could not be had, or stopped answering
    bool words_partial = false;       // the text had more distinct words than were kept
    std::uint64_t unchecked = 0;      // joins past those the ledger keeps: counted only
};

// The longest half of a join that is kept to be judged.
inline constexpr std::size_t kLongestHalf = 64;

// Joins that look wrong are listed up to this many; the rest are counted.
inline constexpr std::size_t kListedJoins = 1000;
// The joins kept to be judged, at most (some 30 bytes each): half a million,
// where a long novel has a few thousand; the memory stays bounded whatever
// the length of the text, and later joins are only counted.
inline constexpr std::size_t kKeptJoins = std::size_t{1} << 19;

// The families of rules whose joins differ: the Gap rule, the Indent rule,
// and the Length rule (every limit but 0, then the limit 0, which also
// joins across an empty line).
enum class JoinFamily : std::uint8_t { Gap, Indent, Length, LengthZero };
inline constexpr std::size_t kJoinFamilies = 4;

class JoinLedger {
  public:
    // A join of the halves `before` and `after` (words of the text) at
    // `line`, made by the families in `families` (a bit for each).
    // `after_sign`: the hyphen follows no letter ("дурно,-", "1990-"), and
    // the halves are what stands between it and the blanks around.
    void add(std::string_view before, std::string_view after, std::uint64_t line, unsigned families,
             bool after_sign = false);
    // The joins of `family`, judged by `words` (none: only those after a
    // sign are judged) and the letters of the text's encoding.
    JoinReport report(JoinFamily family, const WordIndex* words, const Letters& letters) const;

  private:
    struct Join {
        std::uint64_t line;
        std::uint32_t at; // its halves in `halves_`: before, '\0', after
        std::uint8_t size_before, size_after;
        std::uint8_t families;
        bool after_sign;
    };
    // One more for each family in `families`.
    static void tally(unsigned families, std::uint64_t (&into)[kJoinFamilies]);

    std::vector<Join> joins_;
    std::string halves_;
    // Joins counted but not kept: a half that is no word to judge, or past kKeptJoins.
    std::uint64_t unjudged_[kJoinFamilies] = {0, 0, 0, 0};
    std::uint64_t unkept_[kJoinFamilies] = {0, 0, 0, 0}; // of them, past kKeptJoins
};

} // namespace whichjoin
