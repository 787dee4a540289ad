/*
 * Guesses a text's encoding, converts between encodings and sorts characters into kinds.
 * ByteCensus takes the text's blocks in order, counts line ends in all of them and byte values in
 * a sample, and checks that sample as UTF-8. guess_encoding reads the finished census and, unless
 * it shows UTF-8, scores the single-byte encodings by letter frequency. Letters then builds tables
 * for the chosen encoding, so that the ends of a line are classified without calling iconv. The
 * conversions all go through one loop that replaces what does not convert.
 */
#include "whichjoin/encoding.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace whichjoin {
namespace {

// Letter frequencies of Russian prose per ten thousand letters, а to я, then ё.
constexpr int kFrequency[33] = {801, 159, 454, 170,  298, 845, 94,  165, 735, 121, 349,
                                440, 321, 670, 1097, 281, 473, 547, 626, 262, 26,  97,
                                48,  144, 73,  36,   4,   190, 174, 32,  64,  201, 4};

// The letter index (0 for а ... 31 for я, 32 for ё) of a code point, or -1.
int letter_index(char32_t cp) {
    // Capitals share the index of their small letters, so both use one frequency.
    if (cp >= 0x410 && cp <= 0x42F) return static_cast<int>(cp - 0x410);
    if (cp >= 0x430 && cp <= 0x44F) return static_cast<int>(cp - 0x430);
    if (cp == 0x401 || cp == 0x451) return 32;
    return -1;
}

CharKind kind_of(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return CharKind::Upper;
    if (cp >= 'a' && cp <= 'z') return CharKind::Lower;
    if (cp >= '0' && cp <= '9') return CharKind::Digit;
    if ((cp >= 0x400 && cp <= 0x42F)) return CharKind::Upper;
    if ((cp >= 0x430 && cp <= 0x45F)) return CharKind::Lower;
    switch (cp) {
    case '-':
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
        return CharKind::Dash;
    // Straight quotes look the same at both ends of a quotation; they count as opening ones.
    case '"':
    case '\'':
    case '(':
    case '[':
    case 0xAB:
    case 0x201C:
    case 0x201E:
        return CharKind::Quote;
    case ')':
    case ']':
    case 0xBB:
    case 0x201D:
        return CharKind::Closer;
    case 0x2026:
        return CharKind::Ellipsis;
    default:
        return CharKind::Other;
    }
}

// The code point of one byte in a single-byte encoding, or 0 where it has none.
char32_t single_byte_code_point(unsigned char b, Encoding e) {
    if (b < 0x80) return b;
    char in[1] = {static_cast<char>(b)};
    const std::string out = to_utf8(std::string_view(in, 1), e);
    const auto* u = reinterpret_cast<const unsigned char*>(out.data());
    // For example, CP866 byte 0x80 converts to D0 90, which gives 0x10 << 6 | 0x10 = 0x410, the
    // letter А.
    if (out.size() == 2) return static_cast<char32_t>(((u[0] & 0x1F) << 6) | (u[1] & 0x3F));
    if (out.size() == 3)
        return static_cast<char32_t>(((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F));
    // Reached when the output is a single byte, as when iconv_open fails and convert returns its
    // input. A byte that iconv rejects comes back as the replacement mark instead, so as 0xFFFD;
    // neither value is a letter, and kind_of gives Other for both.
    return 0;
}

// The code point of the UTF-8 character that starts at `s`, and its length.
char32_t decode_utf8(std::string_view s, std::size_t* length) {
    // The text must not be empty, as its first byte is read at once. A malformed or cut-off
    // character gives 0xFFFD with length 1, so a caller can step on by one byte.
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    *length = 1;
    if (u[0] < 0x80) return u[0];
    std::size_t n = u[0] >= 0xF0 ? 4 : u[0] >= 0xE0 ? 3 : u[0] >= 0xC0 ? 2 : 0;
    if (n == 0 || n > s.size()) return 0xFFFD;
    // The shift drops the length bits of the lead byte: for two bytes the mask is 0x1F, for three
    // 0x0F.
    char32_t cp = u[0] & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((u[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (u[i] & 0x3F);
    }
    *length = n;
    return cp;
}

std::string convert(std::string_view text, const char* from, const char* to, bool to_is_utf8) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // With no converter for this pair of names, the text comes back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    out.reserve(text.size() * 2);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char chunk[256];
    while (in_left > 0) {
        char* o = chunk;
        std::size_t o_left = sizeof chunk;
        const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        // What was converted before a stop is kept first, so that a replacement mark lands in its
        // right place. E2BIG only means that the chunk is full; iconv has moved `in` forward, and
        // the next round goes on from there.
        out.append(chunk, static_cast<std::size_t>(o - chunk));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte that does not convert: a replacement mark, and on.
            out += to_is_utf8 ? "\xEF\xBF\xBD" : "?";
            // Just one byte is skipped, so a multi-byte UTF-8 character at which iconv stops gives
            // a mark for each of its bytes. A character cut off at the end of the text is handled
            // the same way, which also makes the loop end.
            ++in;
            --in_left;
        }
    }
    iconv_close(cd);
    return out;
}

// Each encoding's name as the user reads it and as iconv knows it, in the
// order of the enum.
struct EncodingNames {
    Encoding encoding;
    const char* shown;
    const char* iconv;
};
constexpr EncodingNames kEncodingNames[] = {
    {Encoding::Cp866, "CP866", "CP866"},
    {Encoding::Utf8, "UTF-8", "UTF-8"},
    {Encoding::Windows1251, "Windows-1251", "CP1251"},
    {Encoding::Koi8r, "KOI8-R", "KOI8-R"},
};

const EncodingNames& names_of(Encoding e) {
    for (const EncodingNames& n : kEncodingNames)
        if (n.encoding == e) return n;
    // A value not in the table is treated as CP866, the first entry.
    return kEncodingNames[0];
}

} // namespace

const char* encoding_name(Encoding e) {
    return names_of(e).shown;
}

const char* iconv_name(Encoding e) {
    return names_of(e).iconv;
}

void ByteCensus::add(const char* bytes, std::size_t size) {
    if (size == 0) return;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = u + size;
    // Line ends, with memchr: a CR LF may straddle two blocks.
    if (last_cr_ && u[0] == '\n') ++crlf_;
    for (const unsigned char* p = u; (p = static_cast<const unsigned char*>(
                                          std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         ++p) {
        ++lf_;
        if (p > u && p[-1] == '\r') ++crlf_;
    }
    for (const unsigned char* p = u; (p = static_cast<const unsigned char*>(
                                          std::memchr(p, '\r', static_cast<std::size_t>(end - p))));
         ++p)
        ++cr_;
    for (const unsigned char* p = u; (p = static_cast<const unsigned char*>(
                                          std::memchr(p, 0x1A, static_cast<std::size_t>(end - p))));
         ++p)
        ++ctrl_z_;
    last_cr_ = end[-1] == '\r';
    // The byte counts: the first megabyte, then one block in 64.
    const bool sample = total_ < (std::uint64_t{1} << 20) || blocks_ % 64 == 0;
    total_ += size;
    ++blocks_;
    if (!sample) {
        sampled_last_ = false;
        return;
    }
    if (!sampled_last_) {
        // After a gap, a character may have begun in a block not seen.
        utf8_pending_ = 0;
        // These leading continuation bytes are left out of the counts as well as the check.
        while (u < end && (*u & 0xC0) == 0x80)
            ++u;
    }
    sampled_last_ = true;
    count_bytes(u, end);
}

// The other census must cover the text that follows this one. The cut between them must not fall
// inside a character, which would mark the whole as not UTF-8, nor between a CR and its LF, which
// would leave that pair uncounted.
void ByteCensus::merge(const ByteCensus& n) {
    for (std::size_t i = 0; i < counts_.size(); ++i)
        counts_[i] += n.counts_[i];
    crlf_ += n.crlf_;
    lf_ += n.lf_;
    cr_ += n.cr_;
    ctrl_z_ += n.ctrl_z_;
    total_ += n.total_;
    blocks_ += n.blocks_;
    utf8_bad_ = utf8_bad_ || utf8_pending_ > 0 || n.utf8_bad_;
    utf8_pending_ = n.utf8_pending_;
    utf8_multibyte_ += n.utf8_multibyte_;
    last_cr_ = n.last_cr_;
}

void ByteCensus::count_bytes(const unsigned char* p, const unsigned char* end) {
    if (utf8_bad_) {
        // Not UTF-8: the counts alone.
        for (; p < end; ++p)
            ++counts_[*p];
        return;
    }
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8 && utf8_pending_ == 0) {
            // One test of the top bits clears eight bytes at once. It is used only between
            // characters, since an ASCII byte inside one must be seen below as an error.
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            for (int i = 0; i < 8; ++i)
                ++counts_[p[i]];
            p += 8;
        }
        if (p == end) break;
        const unsigned char b = *p++;
        ++counts_[b];
        if (utf8_pending_ > 0) {
            if ((b & 0xC0) == 0x80) {
                --utf8_pending_;
                continue;
            }
            // The character broke off early. The byte that broke it goes on to be judged as a
            // possible start of its own, and it is already counted.
            utf8_bad_ = true;
            utf8_pending_ = 0;
        }
        if (b < 0x80) continue;
        // C0 and C1 could begin only overlong forms, and F5 and above only code points past
        // U+10FFFF, so those bytes rule out UTF-8, as does a continuation byte with no lead.
        if (b >= 0xC2 && b <= 0xDF)
            utf8_pending_ = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            utf8_pending_ = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            utf8_pending_ = 3;
        else
            utf8_bad_ = true;
        if (utf8_pending_ > 0) ++utf8_multibyte_;
    }
}

Encoding guess_encoding(const ByteCensus& census) {
    // Plain ASCII is valid UTF-8 too, but it has no multi-byte characters and goes on to the
    // scores. With no high bytes these are all 0, and CP866 wins as the first one tried.
    if (census.utf8_valid() && census.utf8_multibyte() > 0) return Encoding::Utf8;
    const Encoding single[] = {Encoding::Cp866, Encoding::Windows1251, Encoding::Koi8r};
    Encoding best = Encoding::Cp866;
    double best_score = 0;
    bool first = true;
    for (const Encoding e : single) {
        double score = 0;
        // Bytes below 0x80 mean the same in all three encodings and cannot tell them apart.
        for (int b = 0x80; b < 0x100; ++b) {
            const std::uint64_t n = census.counts()[static_cast<std::size_t>(b)];
            if (n == 0) continue;
            const char32_t cp = single_byte_code_point(static_cast<unsigned char>(b), e);
            const int letter = letter_index(cp);
            // A letter weighs by how common it is; any other high byte counts against.
            const double w = letter >= 0 ? std::log(kFrequency[letter] + 1.0) : std::log(0.05);
            // Capital letters are rarer than small ones.
            const double caps = cp >= 0x400 && cp <= 0x42F ? std::log(0.3) : 0.0;
            // Each small о adds log(1098), about 7.0, a capital one about 5.8, and a high byte
            // that is no letter takes off about 3.0. The lower weight of capitals helps to part
            // Windows-1251 from KOI8-R, which place small letters where the other has capitals.
            score += static_cast<double>(n) * (w + caps);
        }
        if (first || score > best_score) {
            best = e;
            best_score = score;
            first = false;
        }
    }
    return best;
}

Letters::Letters(Encoding e) : encoding_(e) {
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(b);
        if (e == Encoding::Utf8) {
            kind_[u] = b < 0x80 ? kind_of(static_cast<char32_t>(b)) : CharKind::Other;
            // In UTF-8 a word is recognised byte by byte: D0 and D1 lead the Russian letters, and
            // 80 to BF continue them. A dash such as E2 80 94 also has continuation bytes, so only
            // its E2 tells it from a word.
            word_[u] = kind_[u] == CharKind::Upper || kind_[u] == CharKind::Lower ||
                       (b >= 0x80 && b <= 0xBF) || b == 0xD0 || b == 0xD1;
        } else {
            // Each high byte opens an iconv converter of its own, a cost paid once, when the table
            // is built.
            kind_[u] = kind_of(single_byte_code_point(u, e));
            word_[u] = kind_[u] == CharKind::Upper || kind_[u] == CharKind::Lower;
        }
    }
}

CharKind Letters::first(std::string_view text) const {
    if (text.empty()) return CharKind::Other;
    const auto b = static_cast<unsigned char>(text[0]);
    if (encoding_ != Encoding::Utf8 || b < 0x80) return kind_[b];
    std::size_t n;
    return kind_of(decode_utf8(text, &n));
}

CharKind Letters::last(std::string_view text, std::string_view* rest) const {
    if (text.empty()) {
        if (rest) *rest = text;
        return CharKind::Other;
    }
    std::size_t start = text.size() - 1;
    if (encoding_ == Encoding::Utf8) {
        std::size_t back = 0;
        // Goes back over at most three continuation bytes, the most a UTF-8 character can have, to
        // reach its lead byte.
        while (start > 0 && back < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
            ++back;
        }
    }
    // The rest is a view into the same text, so a caller can pass it back in to take characters
    // off the end one by one.
    if (rest) *rest = text.substr(0, start);
    const auto b = static_cast<unsigned char>(text[start]);
    if (encoding_ != Encoding::Utf8 || b < 0x80) return kind_[b];
    std::size_t n;
    const char32_t cp = decode_utf8(text.substr(start), &n);
    // If the decoded character stops short of the end of the text, its bytes are malformed and the
    // kind is Other.
    return start + n == text.size() ? kind_of(cp) : CharKind::Other;
}

// UTF-8 input is converted too, so malformed bytes come out as replacement marks, whereas
// from_utf8 copies UTF-8 as it stands.
std::string to_utf8(std::string_view text, Encoding e) {
    return convert(text, iconv_name(e), "UTF-8", true);
}

std::string recode(std::string_view text, const std::string& from, const std::string& to) {
    // Only these two spellings select the UTF-8 replacement mark; with any other target name a "?"
    // is put in.
    const bool utf8 = to == "UTF-8" || to == "utf8";
    return convert(text, from.c_str(), to.c_str(), utf8);
}

std::string from_utf8(std::string_view text, Encoding e) {
    if (e == Encoding::Utf8) return std::string(text);
    return convert(text, "UTF-8", iconv_name(e), false);
}

} // namespace whichjoin
