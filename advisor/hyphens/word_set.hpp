#pragma once
// An exact set of short words (their bytes, not a filter): open addressing
// over slots that hold a word of up to 16 bytes itself, and a longer one as a
// reference into an arena of 1 MiB blocks, which never move. A slot's key is
// the word's hash and length, so that growing the table reads no word
// again. It holds at most `budget` bytes in all; past that it stops taking
// words and says it is full.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace whichjoin {

class WordSet {
  public:
    // Words longer than this are not kept (no join check asks for one).
    static constexpr std::size_t kMaxWord = 255;

    explicit WordSet(std::size_t budget);

    static std::uint64_t hash(std::string_view word);
    // The same for a word of up to 16 bytes given as its bytes, zero-padded.
    static std::uint64_t hash16(const std::uint64_t (&bytes)[2], std::size_t size) {
        std::uint64_t x = (bytes[0] ^ (size * 0xff51afd7ed558ccdull)) * 0xc4ceb9fe1a85ec53ull;
        x ^= x >> 29;
        x = (x ^ bytes[1]) * 0xff51afd7ed558ccdull;
        x ^= x >> 32;
        x *= 0xc4ceb9fe1a85ec53ull;
        x ^= x >> 29;
        return x;
    }
    // A word that does not fit the budget is left out, and the set is full
    // from then on. An empty word, or one longer than kMaxWord, is left out too.
    void add(std::string_view word) { add(word, hash(word)); }
    void add(std::string_view word, std::uint64_t hash);
    bool contains(std::string_view word) const { return contains(word, hash(word)); }
    bool contains(std::string_view word, std::uint64_t hash) const;

    bool full() const { return full_; }
    std::size_t size() const { return count_; }
    // The bytes held: the table and the arena.
    std::size_t bytes() const { return slots_.size() * sizeof(Slot) + blocks_.size() * kBlock; }

  private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    static constexpr std::size_t kInline = 16;

    struct Slot {
        std::uint64_t key = 0;          // the hash's top 56 bits and the length; 0 is free
        std::uint64_t word[2] = {0, 0}; // the bytes (up to 16, zero-padded) or the arena reference
    };
    static std::uint64_t key_of(std::uint64_t hash, std::size_t size) {
        return (hash & ~std::uint64_t{0xFF}) | size;
    }
    std::string_view word_of(const Slot& s) const;
    bool holds(const Slot& s, std::string_view word) const;
    bool grow();
    // The reference of a copy of the word in the arena, or 0 when over budget.
    std::uint64_t store(std::string_view word);

    std::size_t budget_;
    // A word's first slot is given by the top bits of its hash.
    std::vector<Slot> slots_;
    int shift_; // 64 less the log2 of the table's size
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_used_ = kBlock; // bytes used of the last block
    std::size_t count_ = 0;
    bool full_ = false;
};

} // namespace whichjoin
