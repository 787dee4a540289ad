#include "word_index.hpp"

#include <cstring>

namespace whichjoin {
namespace {

constexpr std::size_t kBloomCells = std::size_t{1} << 16; // 512 kB of 64-bit cells
constexpr std::size_t kHyphenatedSlotsMax = std::size_t{1} << 20;

// Four bits of one cell, from hash bits that the cell index does not use.
std::uint64_t bloom_bits(std::uint64_t h) {
    return (std::uint64_t{1} << (h >> 58)) | (std::uint64_t{1} << ((h >> 52) & 63)) |
           (std::uint64_t{1} << ((h >> 46) & 63)) | (std::uint64_t{1} << ((h >> 40) & 63));
}

} // namespace

std::uint64_t WordHasher::Running::done() const {
    std::uint64_t x = (h ^ w ^ (static_cast<std::uint64_t>(n) << 56)) * 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 32;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 29;
    return x == 0 ? 1 : x;
}

std::uint64_t WordHasher::hash_lowered(const unsigned char* b, std::size_t size) {
    Running r;
    for (std::size_t i = 0; i < size; ++i)
        r.add(b[i]);
    return r.done();
}

WordHasher::WordHasher(Encoding e) : encoding_(e) {
    for (int b = 0; b < 256; ++b)
        lower_[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    switch (e) {
    case Encoding::Cp866:
        for (int b = 0x80; b <= 0x8F; ++b)
            lower_[b] = static_cast<unsigned char>(b + 0x20);
        for (int b = 0x90; b <= 0x9F; ++b)
            lower_[b] = static_cast<unsigned char>(b + 0x50);
        lower_[0xF0] = 0xF1;
        break;
    case Encoding::Windows1251:
        for (int b = 0xC0; b <= 0xDF; ++b)
            lower_[b] = static_cast<unsigned char>(b + 0x20);
        lower_[0xA8] = 0xB8;
        break;
    case Encoding::Koi8r:
        for (int b = 0xE0; b <= 0xFF; ++b)
            lower_[b] = static_cast<unsigned char>(b - 0x20);
        lower_[0xB3] = 0xA3;
        break;
    case Encoding::Utf8:
    case Encoding::Ascii:
        break;
    }
}

std::string WordHasher::lower(std::string_view word) const {
    std::string out(word);
    if (encoding_ != Encoding::Utf8) {
        for (char& c : out)
            c = static_cast<char>(lower_[static_cast<unsigned char>(c)]);
        return out;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& a = reinterpret_cast<unsigned char&>(out[i]);
        if (a < 0x80) {
            a = lower_[a];
            continue;
        }
        if (i + 1 >= out.size() || a != 0xD0) continue;
        auto& b = reinterpret_cast<unsigned char&>(out[i + 1]);
        if (b >= 0x90 && b <= 0x9F) {
            b = static_cast<unsigned char>(b + 0x20); // А..П
        } else if (b >= 0xA0 && b <= 0xAF) {
            a = 0xD1; // Р..Я
            b = static_cast<unsigned char>(b - 0x20);
        } else if (b == 0x81) {
            a = 0xD1; // Ё
            b = 0x91;
        }
        ++i;
    }
    return out;
}

std::uint64_t WordHasher::hash(std::string_view word) const {
    if (encoding_ == Encoding::Utf8) {
        const std::string small = lower(word);
        return hash_lowered(reinterpret_cast<const unsigned char*>(small.data()), small.size());
    }
    Running r;
    for (const char c : word)
        r.add(lower_[static_cast<unsigned char>(c)]);
    return r.done();
}

WordIndex::WordIndex(const Letters& letters)
    : letters_(letters), hasher_(letters.encoding()), bloom_(kBloomCells), hyphenated_(4096) {}

void WordIndex::add_word(std::uint64_t h) {
    bloom_[h & (kBloomCells - 1)] |= bloom_bits(h);
}

bool WordIndex::bloom_has(std::uint64_t h) const {
    const std::uint64_t bits = bloom_bits(h);
    return (bloom_[h & (kBloomCells - 1)] & bits) == bits;
}

void WordIndex::add_hyphenated(std::uint64_t h) {
    if ((hyphenated_count_ + 1) * 2 > hyphenated_.size()) {
        if (hyphenated_.size() >= kHyphenatedSlotsMax) {
            full_ = true;
            return;
        }
        std::vector<std::uint64_t> old(hyphenated_.size() * 2);
        old.swap(hyphenated_);
        hyphenated_count_ = 0;
        for (const std::uint64_t v : old)
            if (v) insert_hyphenated(v);
    }
    insert_hyphenated(h);
}

// Room is known to be there: the table is never more than half full.
void WordIndex::insert_hyphenated(std::uint64_t h) {
    const std::size_t mask = hyphenated_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        if (hyphenated_[i] == h) return;
        if (hyphenated_[i] == 0) {
            hyphenated_[i] = h;
            ++hyphenated_count_;
            return;
        }
    }
}

void WordIndex::merge(const WordIndex& other) {
    for (std::size_t i = 0; i < bloom_.size(); ++i)
        bloom_[i] |= other.bloom_[i];
    for (const std::uint64_t h : other.hyphenated_)
        if (h) add_hyphenated(h);
    full_ = full_ || other.full_;
}

bool WordIndex::has_word(std::string_view word) const {
    if (word.find('-') != std::string_view::npos) return has_hyphenated(word);
    return bloom_has(hasher_.hash(word));
}

bool WordIndex::has_hyphenated(std::string_view word) const {
    const std::uint64_t h = hasher_.hash(word);
    const std::size_t mask = hyphenated_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        if (hyphenated_[i] == h) return true;
        if (hyphenated_[i] == 0) return false;
    }
}

void WordIndex::add_line(std::string_view text, bool skip_first, bool skip_last) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool first = true;
    // The filter's cells are fetched for all words of a stretch at once, so
    // that the fetches overlap instead of waiting one after another.
    constexpr std::size_t kBatch = 32;
    std::uint64_t batch[kBatch];
    std::size_t queued = 0;
    auto flush = [&] {
        for (std::size_t k = 0; k < queued; ++k)
            add_word(batch[k]);
        queued = 0;
    };
    auto queue = [&](std::uint64_t h) {
        __builtin_prefetch(&bloom_[h & (kBloomCells - 1)], 1);
        batch[queued++] = h;
        if (queued == kBatch) flush();
    };
    while (i < n) {
        while (i < n && !letters_.word_byte(data[i]))
            ++i;
        if (i == n) break;
        // A word, and the parts joined to it by hyphens.
        const std::size_t start = i;
        bool hyphenated = false;
        for (;;) {
            const std::size_t part = i;
            std::uint64_t h;
            if (hasher_.single_byte()) {
                WordHasher::Running r;
                while (i < n && letters_.word_byte(data[i]))
                    r.add(hasher_.lower_byte(data[i++]));
                h = r.done();
            } else {
                while (i < n && letters_.word_byte(data[i]))
                    ++i;
                h = hasher_.hash(text.substr(part, i - part));
            }
            const bool last_in_line = i == n || (i + 1 == n && data[i] == '-');
            const bool skip = (first && skip_first && part == start) || (skip_last && last_in_line);
            if (!skip) queue(h);
            if (i + 1 < n && data[i] == '-' && letters_.word_byte(data[i + 1])) {
                hyphenated = true;
                ++i;
                continue;
            }
            break;
        }
        const bool at_end = i == n || (i + 1 == n && data[i] == '-');
        if (hyphenated && !(first && skip_first) && !(skip_last && at_end))
            add_hyphenated(hasher_.hash(text.substr(start, i - start)));
        first = false;
    }
    flush();
}

std::string_view trailing_word(std::string_view text, const Letters& letters) {
    std::size_t i = text.size();
    while (i > 0) {
        // A word byte, or a hyphen inside the word (a word byte before it, and not the last byte).
        const bool inner_hyphen = text[i - 1] == '-' && i >= 2 && i < text.size() &&
                                  letters.word_byte(static_cast<unsigned char>(text[i - 2]));
        if (!inner_hyphen && !letters.word_byte(static_cast<unsigned char>(text[i - 1]))) break;
        --i;
    }
    return text.substr(i);
}

std::string_view leading_word(std::string_view text, const Letters& letters) {
    std::size_t i = 0;
    while (i < text.size()) {
        // A word byte, or a hyphen inside the word (not the first byte, a word byte after it).
        const bool inner_hyphen = text[i] == '-' && i > 0 && i + 1 < text.size() &&
                                  letters.word_byte(static_cast<unsigned char>(text[i + 1]));
        if (!inner_hyphen && !letters.word_byte(static_cast<unsigned char>(text[i]))) break;
        ++i;
    }
    return text.substr(0, i);
}

} // namespace whichjoin
