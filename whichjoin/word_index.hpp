#pragma once
// What the doubtful-join check needs to know of the words of a text, in a
// bounded space: every word that stands inside a line (in a Bloom filter
// whose bits for a word share one 64-bit cell, so one memory access each),
// and every hyphenated word that stands inside a line (in an exact set of
// hashes). Words are compared without regard to case.

#include <cstdint>
#include <string_view>
#include <vector>

#include "whichjoin/encoding.hpp"

namespace whichjoin {

class WordHasher {
  public:
    explicit WordHasher(Encoding e);
    // The case-blind hash of a word's bytes.
    std::uint64_t hash(std::string_view word) const;
    // The word in small letters (Cyrillic and Latin), bytes otherwise unchanged.
    std::string lower(std::string_view word) const;
    // The hash of a word whose bytes are already small letters, taken a byte at a time.
    struct Running {
        std::uint64_t h = 0x9E3779B97F4A7C15ull, w = 0;
        std::size_t n = 0;
        void add(unsigned char b) {
            w = (w << 8) | b;
            if ((++n & 7) == 0) {
                h = (h ^ w) * 0xff51afd7ed558ccdull;
                h ^= h >> 29;
                w = 0;
            }
        }
        std::uint64_t done() const;
    };
    static std::uint64_t hash_lowered(const unsigned char* bytes, std::size_t size);
    // Single-byte encodings: the small letter of a byte.
    bool single_byte() const { return encoding_ != Encoding::Utf8; }
    unsigned char lower_byte(unsigned char b) const { return lower_[b]; }

  private:
    Encoding encoding_;
    unsigned char lower_[256];
};

class WordIndex {
  public:
    explicit WordIndex(const Letters& letters);

    // The words of one trimmed line. The first word is left out when it is
    // the second half of a word split at the line before, and the last one
    // when the line ends in a splitting hyphen.
    void add_line(std::string_view text, bool skip_first, bool skip_last);

    // Takes in the words of another part of the same text.
    void merge(const WordIndex& other);

    bool has_word(std::string_view word) const;
    bool has_hyphenated(std::string_view word) const;
    const WordHasher& hasher() const { return hasher_; }
    // True when more hyphenated words came than the set can hold.
    bool hyphenated_full() const { return full_; }

  private:
    void add_word(std::uint64_t h);
    void add_hyphenated(std::uint64_t h);
    void insert_hyphenated(std::uint64_t h);
    bool bloom_has(std::uint64_t h) const;

    const Letters& letters_;
    WordHasher hasher_;
    std::vector<std::uint64_t> bloom_;
    std::vector<std::uint64_t> hyphenated_; // open addressing; 0 is a free slot
    std::size_t hyphenated_count_ = 0;
    bool full_ = false;
};

// The word at the end of `text` (letters and the hyphens between them).
std::string_view trailing_word(std::string_view text, const Letters& letters);
// The word at the start of `text`.
std::string_view leading_word(std::string_view text, const Letters& letters);

} // namespace whichjoin
