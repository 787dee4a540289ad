#pragma once
// Whether a hyphen join looks wrong: the joined word (the halves without the
// hyphen) against what the text and, when installed, the dictionary say.
//   - The joined word stands in the text, or the dictionary knows it: fine.
//   - The hyphenated form stands in the text: doubtful.
//   - A half is a particle written with a hyphen (-то, -либо, -нибудь, -ка,
//     -таки, кое-): doubtful.
//   - The second half starts with a capital letter after a small one
//     (Иж-Юпитер, Пиксель-Воксель): doubtful, since a word split at its
//     syllables goes on in small letters.
//   - The dictionary knows both halves, of three letters or more (or the
//     first is по- before an adverb's ending, as in по-русски), but not the joined word, which
//     starts in a small letter (names are often missing from it): doubtful; not when the first half
//     is one that compounds always take solid (стерео-, фото-, авиа-: стереосистема is one word,
//     missing from the dictionary).
// The particles and the dictionary are asked about a Russian text only
// (WordIndex::russian).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "advisor/hyphens/dictionary.hpp"
#include "advisor/hyphens/word_index.hpp"
#include "advisor/scan/encoding.hpp"

namespace whichjoin {

// AfterSign: the hyphen follows a sign or a digit, not a letter (the
// ledger tells these apart; the judge sees only joins of two words).
enum class JoinDoubt { HyphenatedElsewhere, Particle, UnknownJoined, CapitalAfter, AfterSign };

class JoinJudge {
  public:
    // The dictionary is asked for (and loaded) only when a join needs it.
    JoinJudge(Encoding e, const WordIndex& words);
    // `before` and `after` in the text's encoding, each at most 64 bytes.
    std::optional<JoinDoubt> judge(std::string_view before, std::string_view after);

    // The dictionary was asked; it was asked as often as it may be for one
    // text, and the later joins were judged without it.
    bool dictionary_used() const { return used_; }
    bool dictionary_spent() const { return spent_; }

  private:
    // Whether the dictionary knows the word; nothing without one.
    std::optional<bool> knows(std::string_view word);

    std::size_t letters_in(std::string_view word) const;
    // What the text itself says against the join, if anything.
    std::optional<JoinDoubt> text_doubt(std::string_view before, std::string_view after,
                                        std::string_view hyphenated) const;
    // Whether the dictionary rule may call both halves words.
    bool halves_may_be_words(std::string_view before, std::string_view after) const;

    Encoding encoding_;
    Letters letters_;
    const WordIndex& words_;
    std::vector<std::string> suffixes_; // -то, -либо ... in the text's encoding
    std::string prefix_;                // кое-
    std::string po_;                    // по-
    std::vector<std::string> adverb_ends_; // -ски, -ому ... of по-русски, по-моему
    std::vector<std::string> solid_;       // стерео-, фото- ...
    bool used_ = false, spent_ = false;
    // What the dictionary said of each word asked about: a word comes up
    // in many joins, and a look-up takes microseconds.
    std::unordered_map<std::string, bool> known_;
};

} // namespace whichjoin
