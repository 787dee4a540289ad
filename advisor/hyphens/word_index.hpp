#pragma once
// What the doubtful-join check needs to know of the words of a text, each in
// an exact set (a filter's false hits would hide doubtful joins): every
// hyphenated word that stands inside a line, and of the other words those
// that the check's text rules would doubt as the joined form of a split
// hyphen: a word that ends like a particle written with a hyphen (-то,
// -либо, -нибудь, -ка, -таки) or begins like one (кое-), and a word with a
// capital after a small letter. Other words are not kept: a join whose
// joined word is one of them is judged by the dictionary alone. Keeping
// only these makes the scan a look at the bytes around each word's end,
// not a copy of every word. Words are compared without regard to case. The
// sets share a budget of memory; a text with more distinct words than that
// fills them, and the check then says it saw only part of the words.

#include <cstdint>
#include <string>
#include <string_view>

#include "advisor/hyphens/word_set.hpp"
#include "advisor/scan/encoding.hpp"

namespace whichjoin {

class WordHasher {
  public:
    explicit WordHasher(Encoding e);
    // The case-blind hash of a word's bytes.
    std::uint64_t hash(std::string_view word) const;
    // The word in small letters (Cyrillic and Latin), bytes otherwise unchanged.
    std::string lower(std::string_view word) const;
    // The same into `out`, which has room for the word's bytes (the small
    // letters take as many bytes as the capitals).
    void lower_into(std::string_view word, char* out) const;
    // Single-byte encodings: the small letter of a byte.
    bool single_byte() const { return encoding_ != Encoding::Utf8; }
    unsigned char lower_byte(unsigned char b) const { return lower_[b]; }

  private:
    Encoding encoding_;
    unsigned char lower_[256];
};

// The memory the two sets may hold, at most (a table grows by doubling,
// the old one still held while the new one fills): room for half a million
// distinct words and a quarter million hyphenated ones; a long novel has a
// hundred thousand word forms.
inline constexpr std::size_t kWordBudget = std::size_t{64} << 20;
inline constexpr std::size_t kHyphenatedBudget = std::size_t{32} << 20;

class WordIndex {
  public:
    // `russian`: the text is in Russian (advisor/language.hpp); of any other,
    // only the hyphenated words are kept, and the check makes no Russian test.
    explicit WordIndex(const Letters& letters, bool russian = true,
                       std::size_t word_budget = kWordBudget,
                       std::size_t hyphenated_budget = kHyphenatedBudget);
    bool russian() const { return russian_; }

    // The words of one trimmed line that the check may ask about (see
    // above). The first word is left out when it is the second half of a
    // word split at the line before, and the last one when the line ends
    // in a splitting hyphen.
    void add_line(std::string_view text, bool skip_first, bool skip_last);
    // Whether the check may ask about the (plain) word: only those are kept.
    bool asked_about(std::string_view word) const;

    // True for a word shorter than kShortest bytes, which is not kept;
    // false for a word the check never asks about (asked_about).
    bool has_word(std::string_view word) const;
    static constexpr std::size_t kShortest = 3;
    bool has_hyphenated(std::string_view word) const;
    const WordHasher& hasher() const { return hasher_; }
    // True when the text had more distinct words than the budget holds.
    bool full() const { return words_.full() || hyphenated_.full(); }

  private:
    // The hyphenated word around the hyphen at `hyphen`; returns its end.
    std::size_t add_hyphenated(std::string_view text, std::size_t hyphen, std::size_t first_start,
                               bool skip_first, bool skip_last);
    void add_plain(std::string_view text, std::size_t from, std::size_t to);
    // The hyphenated words of a line, found by their hyphens alone.
    void add_hyphenated_only(std::string_view text, bool skip_first, bool skip_last);

    const Letters& letters_;
    bool russian_;
    WordHasher hasher_;
    // The particles in the text's encoding, in small and in capital letters.
    std::string suffixes_[2][5], prefix_[2];
    // Bit 0: a word byte; bit 1: a capital (or, in UTF-8, a byte that may
    // begin one); bit 2: the last byte of a particle's last letter; bit 3:
    // the first byte of кое's first letter; bit 4: the hyphen; bit 5: the
    // byte before a particle's last byte.
    unsigned char flags_[256];
    WordSet words_, hyphenated_;
};

// The word at the end of `text` (letters and the hyphens between them).
std::string_view trailing_word(std::string_view text, const Letters& letters);
// The word at the start of `text`.
std::string_view leading_word(std::string_view text, const Letters& letters);

} // namespace whichjoin
