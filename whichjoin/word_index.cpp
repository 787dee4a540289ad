#include "whichjoin/word_index.hpp"

#include <algorithm>
#include <cstring>

namespace whichjoin {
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
    lower_into(word, out.data());
    return out;
}

void WordHasher::lower_into(std::string_view word, char* out_bytes) const {
    auto* out = reinterpret_cast<unsigned char*>(out_bytes);
    const auto* in = reinterpret_cast<const unsigned char*>(word.data());
    const std::size_t n = word.size();
    if (encoding_ != Encoding::Utf8) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = lower_[in[i]];
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char a = in[i];
        if (a != 0xD0 || i + 1 >= n) {
            out[i] = a < 0x80 ? lower_[a] : a;
            continue;
        }
        const unsigned char b = in[i + 1];
        if (b >= 0x90 && b <= 0x9F) { // А..П
            out[i] = 0xD0;
            out[i + 1] = static_cast<unsigned char>(b + 0x20);
        } else if (b >= 0xA0 && b <= 0xAF) { // Р..Я
            out[i] = 0xD1;
            out[i + 1] = static_cast<unsigned char>(b - 0x20);
        } else if (b == 0x81) { // Ё
            out[i] = 0xD1;
            out[i + 1] = 0x91;
        } else {
            out[i] = a;
            out[i + 1] = b;
        }
        ++i;
    }
}

std::uint64_t WordHasher::hash(std::string_view word) const {
    return WordSet::hash(lower(word));
}

WordIndex::WordIndex(const Letters& letters, std::size_t word_budget, std::size_t hyphenated_budget)
    : letters_(letters), hasher_(letters.encoding()), words_(word_budget),
      hyphenated_(hyphenated_budget) {
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(b);
        small_[u] = letters.word_byte(u) ? hasher_.lower_byte(u) : 0;
    }
}

void WordIndex::flush() {
    for (std::size_t k = 0; k < queued_; ++k)
        words_.add(std::string_view(batch_[k].bytes, batch_[k].size), batch_[k].hash,
                   batch_[k].first16);
    queued_ = 0;
}

void WordIndex::add_part(std::string_view part) {
    // A joined word has a letter or more from each half, and a word of two
    // letters is never doubtful (no particle is that short): words of fewer
    // than three bytes are never asked for, and they are the most frequent.
    if (part.size() < kShortest || part.size() > WordSet::kMaxWord || words_.full()) return;
    // UTF-8 (the single-byte encodings are done in add_line's loop).
    Pending& p = batch_[queued_];
    p.size = static_cast<std::uint8_t>(part.size());
    hasher_.lower_into(part, p.bytes);
    p.hash = WordSet::hash(std::string_view(p.bytes, part.size()));
    p.first16[0] = p.first16[1] = 0;
    std::memcpy(p.first16, p.bytes, std::min<std::size_t>(part.size(), 16));
    words_.prefetch(p.hash);
    if (++queued_ == kBatch) flush();
}

void WordIndex::merge(const WordIndex& other) {
    other.words_.for_each([&](std::string_view w) { words_.add(w); });
    other.hyphenated_.for_each([&](std::string_view w) { hyphenated_.add(w); });
}

bool WordIndex::has_word(std::string_view word) const {
    if (word.find('-') != std::string_view::npos) return has_hyphenated(word);
    if (word.size() < kShortest) return true;
    return words_.contains(hasher_.lower(word));
}

bool WordIndex::has_hyphenated(std::string_view word) const {
    return hyphenated_.contains(hasher_.lower(word));
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): one scan of a line's words
void WordIndex::add_line(std::string_view text, bool skip_first, bool skip_last) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool first = true;
    while (i < n) {
        while (i < n && !letters_.word_byte(data[i]))
            ++i;
        if (i == n) break;
        // A word, and the parts joined to it by hyphens.
        const std::size_t start = i;
        bool hyphenated = false;
        for (;;) {
            const std::size_t part = i;
            bool taken;
            if (hasher_.single_byte()) {
                // The small letters, in the one loop that finds where the
                // word ends (a table gives a word byte's small letter, and 0
                // for any other byte); then the hash, 8 bytes at a time.
                Pending& p = batch_[queued_];
                std::memset(p.bytes, 0, 16);
                const std::size_t stop = std::min(n, i + WordSet::kMaxWord);
                std::size_t k = 0;
                for (unsigned char c; i < stop && (c = small_[data[i]]) != 0; ++i)
                    p.bytes[k++] = static_cast<char>(c);
                const bool longer = i < n && small_[data[i]] != 0;
                while (i < n && small_[data[i]] != 0)
                    ++i;
                p.size = static_cast<std::uint8_t>(k);
                // The first 16 bytes, zero-padded: the whole of most words.
                std::memcpy(p.first16, p.bytes, 16);
                p.hash = k <= 16 ? WordSet::hash16(p.first16, k)
                                 : WordSet::hash(std::string_view(p.bytes, k));
                taken = k >= kShortest && !longer && !words_.full();
            } else {
                while (i < n && letters_.word_byte(data[i]))
                    ++i;
                taken = false;
            }
            const bool last_in_line = i == n || (i + 1 == n && data[i] == '-');
            const bool skip = (first && skip_first && part == start) || (skip_last && last_in_line);
            if (!skip) {
                if (taken) {
                    words_.prefetch(batch_[queued_].hash);
                    if (++queued_ == kBatch) flush();
                } else if (!hasher_.single_byte()) {
                    add_part(text.substr(part, i - part));
                }
            }
            if (i + 1 < n && data[i] == '-' && letters_.word_byte(data[i + 1])) {
                hyphenated = true;
                ++i;
                continue;
            }
            break;
        }
        const bool at_end = i == n || (i + 1 == n && data[i] == '-');
        if (hyphenated && !(first && skip_first) && !(skip_last && at_end) &&
            i - start <= WordSet::kMaxWord) {
            char lowered[WordSet::kMaxWord];
            hasher_.lower_into(text.substr(start, i - start), lowered);
            hyphenated_.add(std::string_view(lowered, i - start));
        }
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
