/*
 * Keeps words in a table probed slot by slot from the place the top bits of the key give, stopping
 * at a match or at the first free slot. Both add and contains rest on this: entries are never
 * taken out, and the table always keeps free slots, so a search ends. Once the budget or an
 * allocation fails, add turns into a no-op, while contains still answers for the words already
 * held.
 */
#include "advisor/hyphens/word_set.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace whichjoin {
namespace {

// Short words: a loop beats a call to memcmp.
bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

constexpr int kFirstLog2 = 12;

WordSet::WordSet(std::size_t budget)
    : budget_(budget), slots_(std::size_t{1} << kFirstLog2), shift_(64 - kFirstLog2) {}

// The first 16 bytes go zero-padded through hash16, so a caller that has a short word packed
// already gets the same hash from hash16 directly.
std::uint64_t WordSet::hash(std::string_view w) {
    std::uint64_t head[2] = {0, 0};
    std::memcpy(head, w.data(), std::min<std::size_t>(w.size(), 16));
    std::uint64_t h = hash16(head, w.size());
    // Past 16 bytes: 8 at a time, the last zero-padded.
    for (std::size_t i = 16; i < w.size(); i += 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, w.data() + i, std::min<std::size_t>(w.size() - i, 8));
        h = (h ^ chunk) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
    }
    return h;
}

std::string_view WordSet::word_of(const Slot& s) const {
    const std::size_t size = s.key & 0xFF;
    if (size <= kInline) return {reinterpret_cast<const char*>(s.word), size};
    return {blocks_[s.word[0] / kBlock].get() + s.word[0] % kBlock, size};
}

// Call it only when the keys are equal: the length in the key's low byte then matches, which tells
// inline words from arena ones and keeps zero padding from passing for word bytes.
bool WordSet::holds(const Slot& s, std::string_view word) const {
    if (word.size() <= kInline) {
        std::uint64_t packed[2] = {0, 0};
        std::memcpy(packed, word.data(), word.size());
        return s.word[0] == packed[0] && s.word[1] == packed[1];
    }
    return same({blocks_[s.word[0] / kBlock].get() + s.word[0] % kBlock, word.size()}, word);
}

// A word never straddles two blocks; what is left of the old block stays unused. Offset 5 of the
// third block gives 2 * 1048576 + 5 = 2097157, which word_of and holds split again by division and
// remainder.
std::uint64_t WordSet::store(std::string_view word) {
    if (block_used_ + word.size() > kBlock) {
        if (bytes() + kBlock > budget_) return 0;
        blocks_.push_back(std::unique_ptr<char[]>(new char[kBlock]));
        // Offset 0 of the arena is never a word: a reference is never 0.
        block_used_ = blocks_.size() == 1 ? 1 : 0;
    }
    const std::uint64_t ref = (blocks_.size() - 1) * kBlock + block_used_;
    std::memcpy(blocks_.back().get() + block_used_, word.data(), word.size());
    block_used_ += word.size();
    return ref;
}

bool WordSet::grow() {
    const std::size_t size = slots_.size() * 2;
    if (bytes() + size * sizeof(Slot) > budget_) return false;
    // Allocated before any member changes, so a bad_alloc here leaves the old table usable.
    std::vector<Slot> bigger(size);
    const std::size_t mask = size - 1;
    const int shift = shift_ - 1;
    for (const Slot& s : slots_) {
        if (!s.key) continue;
        // The entries are already distinct, so the first free slot will do and no word is
        // compared.
        std::size_t i = s.key >> shift;
        while (bigger[i].key)
            i = (i + 1) & mask;
        bigger[i] = s;
    }
    slots_.swap(bigger);
    shift_ = shift;
    return true;
}

void WordSet::add(std::string_view word, std::uint64_t h) {
    if (full_ || word.empty() || word.size() > kMaxWord) return;
    const std::uint64_t key = key_of(h, word.size());
    // Never more than a quarter full while the table is small (most words
    // are then found at the first slot), half full when it is large: a
    // new word may first have the table grow, and is then placed anew.
    std::size_t i = 0;
    // At most two passes. The search comes before the load test, so a word already held never
    // makes the table grow; after growth the mask and shift differ, so the slot must be found
    // again.
    for (bool grown = false;; grown = true) {
        const std::size_t mask = slots_.size() - 1;
        for (i = key >> shift_; slots_[i].key; i = (i + 1) & mask)
            if (slots_[i].key == key && holds(slots_[i], word)) return;
        // With 4096 slots the 1024th word still fits (1024 * 4 = 4096), and the 1025th doubles the
        // table first.
        const std::size_t load = slots_.size() <= (std::size_t{1} << 16) ? 4 : 2;
        if (grown || (count_ + 1) * load <= slots_.size()) break;
        bool room = false;
        try {
            room = grow();
        } catch (const std::bad_alloc&) {
            room = false;
        }
        if (!room) {
            full_ = true;
            return;
        }
    }
    Slot s;
    s.key = key;
    if (word.size() <= kInline) {
        std::memcpy(s.word, word.data(), word.size());
    } else {
        try {
            s.word[0] = store(word);
        } catch (const std::bad_alloc&) {
            s.word[0] = 0;
        }
        // Leaving before the slot is written means no slot ever refers to a word that was not
        // stored.
        if (!s.word[0]) {
            full_ = true;
            return;
        }
    }
    slots_[i] = s;
    ++count_;
}

bool WordSet::contains(std::string_view word, std::uint64_t h) const {
    if (word.empty() || word.size() > kMaxWord) return false;
    const std::uint64_t key = key_of(h, word.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key >> shift_; slots_[i].key; i = (i + 1) & mask)
        if (slots_[i].key == key && holds(slots_[i], word)) return true;
    return false;
}

} // namespace whichjoin
