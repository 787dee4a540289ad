#include "word_index.hpp"

namespace whichjoin {
namespace {

constexpr std::size_t kBloomBits = std::size_t{1} << 24; // 2 MB
constexpr std::size_t kHyphenatedSlotsMax = std::size_t{1} << 20;

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h == 0 ? 1 : h;
}

} // namespace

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
    std::uint64_t h = 0xcbf29ce484222325ull;
    if (encoding_ == Encoding::Utf8) {
        for (const char c : lower(word))
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    } else {
        for (const char c : word)
            h = (h ^ lower_[static_cast<unsigned char>(c)]) * 0x100000001b3ull;
    }
    return mix(h);
}

WordIndex::WordIndex(const Letters& letters)
    : letters_(letters), hasher_(letters.encoding()), bloom_(kBloomBits / 64), hyphenated_(4096) {}

void WordIndex::add_word(std::uint64_t h) {
    const std::uint64_t h2 = (h >> 29) | 1;
    for (int k = 0; k < 4; ++k) {
        const std::uint64_t bit = (h + static_cast<std::uint64_t>(k) * h2) & (kBloomBits - 1);
        bloom_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
}

bool WordIndex::bloom_has(std::uint64_t h) const {
    const std::uint64_t h2 = (h >> 29) | 1;
    for (int k = 0; k < 4; ++k) {
        const std::uint64_t bit = (h + static_cast<std::uint64_t>(k) * h2) & (kBloomBits - 1);
        if (!(bloom_[bit >> 6] & (std::uint64_t{1} << (bit & 63)))) return false;
    }
    return true;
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
            if (v) add_hyphenated(v);
    }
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
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool first = true;
    while (i < n) {
        if (!letters_.word_byte(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        // A word, and the parts joined to it by hyphens.
        const std::size_t start = i;
        std::size_t part = i;
        bool hyphenated = false;
        for (;;) {
            while (i < n && letters_.word_byte(static_cast<unsigned char>(text[i])))
                ++i;
            const bool last_in_line = i == n || (i + 1 == n && text[i] == '-');
            const bool skip = (first && skip_first && part == start) || (skip_last && last_in_line);
            if (!skip) add_word(hasher_.hash(text.substr(part, i - part)));
            if (i + 1 < n && text[i] == '-' &&
                letters_.word_byte(static_cast<unsigned char>(text[i + 1]))) {
                hyphenated = true;
                ++i;
                part = i;
                continue;
            }
            break;
        }
        const bool at_end = i == n || (i + 1 == n && text[i] == '-');
        if (hyphenated && !(first && skip_first) && !(skip_last && at_end))
            add_hyphenated(hasher_.hash(text.substr(start, i - start)));
        first = false;
    }
}

std::string_view trailing_word(std::string_view text, const Letters& letters) {
    std::size_t i = text.size();
    while (i > 0) {
        if (letters.word_byte(static_cast<unsigned char>(text[i - 1]))) {
            --i;
        } else if (text[i - 1] == '-' && i >= 2 && i < text.size() &&
                   letters.word_byte(static_cast<unsigned char>(text[i - 2]))) {
            --i;
        } else {
            break;
        }
    }
    return text.substr(i);
}

std::string_view leading_word(std::string_view text, const Letters& letters) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (letters.word_byte(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text[i] == '-' && i > 0 && i + 1 < text.size() &&
                   letters.word_byte(static_cast<unsigned char>(text[i + 1]))) {
            ++i;
        } else {
            break;
        }
    }
    return text.substr(0, i);
}

} // namespace whichjoin
