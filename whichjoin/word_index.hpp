#pragma once
// What the doubtful-join check needs to know of the words of a text: every
// word that stands inside a line, and every hyphenated word that stands
// inside a line, each in an exact set (a filter's false hits would hide
// doubtful joins). Words are compared without regard to case. The sets
// share a budget of memory; a text with more distinct words than that fills
// them, and the check then says it saw only part of the words.

#include <cstdint>
#include <string>
#include <string_view>

#include "whichjoin/encoding.hpp"
#include "whichjoin/word_set.hpp"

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
    explicit WordIndex(const Letters& letters, std::size_t word_budget = kWordBudget,
                       std::size_t hyphenated_budget = kHyphenatedBudget);

    // The words of one trimmed line. The first word is left out when it is
    // the second half of a word split at the line before, and the last one
    // when the line ends in a splitting hyphen.
    void add_line(std::string_view text, bool skip_first, bool skip_last);

    // Takes in the words of another part of the same text.
    void merge(const WordIndex& other);

    // True for a word shorter than kShortest bytes, which is not kept.
    bool has_word(std::string_view word) const;
    static constexpr std::size_t kShortest = 3;
    bool has_hyphenated(std::string_view word) const;
    const WordHasher& hasher() const { return hasher_; }
    // True when the text had more distinct words than the budget holds.
    bool full() const { return words_.full() || hyphenated_.full(); }
    bool hyphenated_full() const { return full(); }

  private:
    void add_part(std::string_view part);

    const Letters& letters_;
    WordHasher hasher_;
    unsigned char small_[256]; // a word byte's small letter, 0 for other bytes
    WordSet words_, hyphenated_;
    // Words waiting for their slots, fetched side by side.
    static constexpr std::size_t kBatch = 16;
    struct Pending {
        std::uint64_t hash;
        std::uint64_t first16[2]; // the first 16 bytes, zero-padded
        std::uint8_t size;
        char bytes[WordSet::kMaxWord];
    };
    Pending batch_[kBatch];
    std::size_t queued_ = 0;
    void flush();
};

// The word at the end of `text` (letters and the hyphens between them).
std::string_view trailing_word(std::string_view text, const Letters& letters);
// The word at the start of `text`.
std::string_view leading_word(std::string_view text, const Letters& letters);

} // namespace whichjoin
