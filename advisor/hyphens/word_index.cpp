#include "advisor/hyphens/word_index.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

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

namespace {

constexpr unsigned char kWordBit = 1, kCapitalBit = 2, kSuffixBit = 4, kPrefixBit = 8,
                        kHyphenBit = 16, kSuffixNextBit = 32;
constexpr unsigned kPlanes = 5; // the bits gathered into masks
constexpr const char* kSuffixes[2][5] = {{"то", "либо", "нибудь", "ка", "таки"},
                                         {"ТО", "ЛИБО", "НИБУДЬ", "КА", "ТАКИ"}};

// The flags of `count` bytes (at most 64) as one mask for each of the
// first kPlanes bits: eight bytes' flags at a time in one word, each bit gathered from
// its eight bytes by one multiplication.
struct Masks {
    std::uint64_t plane[kPlanes] = {};
};
Masks masks_of(const unsigned char* flags, const unsigned char* d, std::size_t count) {
    Masks m;
    std::size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        std::uint64_t t = 0;
        for (std::size_t b = 0; b < 8; ++b)
            t |= std::uint64_t{flags[d[k + b]]} << (8 * b);
        for (unsigned p = 0; p < kPlanes; ++p)
            m.plane[p] |= ((((t >> p) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56) << k;
    }
    for (; k < count; ++k)
        for (unsigned p = 0; p < kPlanes; ++p)
            m.plane[p] |= std::uint64_t{(flags[d[k]] >> p) & 1u} << k;
    return m;
}

bool ends_with(std::string_view word, std::string_view tail) {
    return word.size() >= tail.size() && word.substr(word.size() - tail.size()) == tail;
}

} // namespace

WordIndex::WordIndex(const Letters& letters, bool russian, std::size_t word_budget,
                     std::size_t hyphenated_budget)
    : letters_(letters), russian_(russian), hasher_(letters.encoding()), words_(word_budget),
      hyphenated_(hyphenated_budget) {
    const Encoding e = letters.encoding();
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 5; ++k)
            suffixes_[c][k] = from_utf8(kSuffixes[c][k], e);
        prefix_[c] = from_utf8(c == 0 ? "кое" : "КОЕ", e);
    }
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(b);
        unsigned char f = letters.word_byte(u) ? kWordBit : 0;
        if (e == Encoding::Utf8 ? (u == 0xD0 || (u >= 'A' && u <= 'Z'))
                                : letters.first(std::string_view(reinterpret_cast<const char*>(&u),
                                                                 1)) == CharKind::Upper)
            f |= kCapitalBit;
        flags_[u] = f;
    }
    flags_[static_cast<unsigned char>('-')] |= kHyphenBit;
    for (int c = 0; c < 2; ++c) {
        for (const std::string& s : suffixes_[c]) {
            flags_[static_cast<unsigned char>(s.back())] |= kSuffixBit;
            flags_[static_cast<unsigned char>(s[s.size() - 2])] |= kSuffixNextBit;
        }
        flags_[static_cast<unsigned char>(prefix_[c].front())] |= kPrefixBit;
    }
}

bool WordIndex::asked_about(std::string_view word) const {
    if (word.size() < kShortest || word.size() > WordSet::kMaxWord) return false;
    char buf[WordSet::kMaxWord];
    hasher_.lower_into(word, buf);
    const std::string_view low(buf, word.size());
    for (const std::string& s : suffixes_[0])
        if (ends_with(low, s)) return true;
    if (low.starts_with(prefix_[0])) return true;
    // A capital after a small letter.
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (!(flags_[static_cast<unsigned char>(word[i])] & kCapitalBit)) continue;
        if (letters_.first(word.substr(i)) == CharKind::Upper &&
            letters_.last(word.substr(0, i)) == CharKind::Lower)
            return true;
    }
    return false;
}

void WordIndex::add_plain(std::string_view text, std::size_t from, std::size_t to) {
    const std::string_view w = text.substr(from, to - from);
    if (words_.full() || !asked_about(w)) return;
    char lowered[WordSet::kMaxWord];
    hasher_.lower_into(w, lowered);
    words_.add(std::string_view(lowered, w.size()));
}

bool WordIndex::has_word(std::string_view word) const {
    if (word.find('-') != std::string_view::npos) return has_hyphenated(word);
    if (word.size() < kShortest) return true;
    return words_.size() > 0 && words_.contains(hasher_.lower(word));
}

bool WordIndex::has_hyphenated(std::string_view word) const {
    return hyphenated_.size() > 0 && hyphenated_.contains(hasher_.lower(word));
}

std::size_t WordIndex::add_hyphenated(std::string_view text, std::size_t hyphen,
                                      std::size_t first_start, bool skip_first, bool skip_last) {
    const auto* d = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto word = [&](std::size_t i) { return i < n && (flags_[d[i]] & kWordBit); };
    auto inner = [&](std::size_t i) { return i > 0 && d[i] == '-' && word(i - 1) && word(i + 1); };
    // The whole word around the hyphen, with every hyphen inside it.
    std::size_t start = hyphen, end = hyphen + 1;
    while (start > 0 && (word(start - 1) || inner(start - 1)))
        --start;
    while (end < n && (word(end) || inner(end)))
        ++end;
    const bool at_end = end == n || (end + 1 == n && d[end] == '-');
    if ((skip_first && start == first_start) || (skip_last && at_end) ||
        end - start > WordSet::kMaxWord)
        return end;
    char lowered[WordSet::kMaxWord] = {};
    hasher_.lower_into(text.substr(start, end - start), lowered);
    hyphenated_.add(std::string_view(lowered, end - start));
    return end;
}

void WordIndex::add_hyphenated_only(std::string_view text, bool skip_first, bool skip_last) {
    const auto* d = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t first_start = 0;
    while (first_start < n && !(flags_[d[first_start]] & kWordBit))
        ++first_start;
    std::size_t done = 0;
    for (std::size_t i = first_start; i + 1 < n;) {
        const void* h = std::memchr(d + i, '-', n - 1 - i);
        if (!h) break;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(h) - d);
        if (i > 0 && i >= done && (flags_[d[i - 1]] & kWordBit) && (flags_[d[i + 1]] & kWordBit))
            done = add_hyphenated(text, i, first_start, skip_first, skip_last);
        ++i;
    }
}

void WordIndex::add_line(std::string_view text, bool skip_first, bool skip_last) {
    if (text.empty()) return;
    if (!russian_) {
        add_hyphenated_only(text, skip_first, skip_last);
        return;
    }
    const auto* d = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // The words are runs of word bytes. The scan takes 64 bytes at a time as
    // masks of word bytes and of capitals, and looks closer only at a word
    // whose last byte may end a particle, whose first may begin кое, or
    // that holds a capital after its first byte: most words cost a bit test.
    std::size_t first_start = n;     // where the line's first word begins
    std::size_t done = 0;            // the end of the last word looked at
    std::size_t hyphenated_done = 0; // the end of the last hyphenated word looked at
    bool carry = false;              // the byte before this block is a word byte
    for (std::size_t base = 0; base < n; base += 64) {
        const std::size_t count = std::min<std::size_t>(64, n - base);
        const Masks m = masks_of(flags_, d + base, count);
        const std::uint64_t words = m.plane[0];
        const std::uint64_t before = (words << 1) | std::uint64_t{carry};
        const std::uint64_t starts = words & ~before;
        const bool word_after = base + count < n && (flags_[d[base + count]] & kWordBit);
        const std::uint64_t ends = words & ~((words >> 1) | (std::uint64_t{word_after} << 63));
        if (first_start == n && words)
            first_start = base + static_cast<std::size_t>(__builtin_ctzll(words));
        // The bytes that make a word worth a closer look: a capital after a
        // word byte, a last byte that may end a particle, a first byte that
        // may begin кое.
        const std::uint64_t suffix_ends = m.plane[2] & ends;
        const std::uint64_t others = (m.plane[1] & before) | (m.plane[3] & starts);
        const std::uint64_t look = others | suffix_ends;
        // A hyphen inside a word: a word byte on either side.
        const std::uint64_t next_word = (words >> 1) | (std::uint64_t{word_after} << 63);
        for (std::uint64_t h = m.plane[4] & before & next_word; h; h &= h - 1) {
            const std::size_t i = base + static_cast<std::size_t>(__builtin_ctzll(h));
            if (i >= hyphenated_done)
                hyphenated_done = add_hyphenated(text, i, first_start, skip_first, skip_last);
        }
        for (std::uint64_t l = look; l; l &= l - 1) {
            const auto k = static_cast<std::size_t>(__builtin_ctzll(l));
            const std::size_t i = base + k;
            if (i < done) continue; // in a word looked at already
            // Only a particle's last two letters end it (single-byte encodings).
            if (((others >> k) & 1) == 0 && hasher_.single_byte() &&
                (i == 0 || !(flags_[d[i - 1]] & kSuffixNextBit)))
                continue;
            std::size_t start = i, stop = i + 1;
            while (start > 0 && (flags_[d[start - 1]] & kWordBit))
                --start;
            while (stop < n && (flags_[d[stop]] & kWordBit))
                ++stop;
            done = stop;
            const bool last = stop == n || (stop + 1 == n && d[stop] == '-');
            if ((skip_first && start == first_start) || (skip_last && last)) continue;
            add_plain(text, start, stop);
        }
        carry = (words >> (count - 1)) & 1;
    }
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
