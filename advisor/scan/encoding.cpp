#include "advisor/scan/encoding.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>

#include "advisor/scan/code_pages.hpp"
#include "console/locale_charset.hpp"

namespace whichjoin {
namespace {

// Letter frequencies of Russian prose per ten thousand letters, а to я, then ё.
constexpr int kFrequency[33] = {801, 159, 454, 170,  298, 845, 94,  165, 735, 121, 349,
                                440, 321, 670, 1097, 281, 473, 547, 626, 262, 26,  97,
                                48,  144, 73,  36,   4,   190, 174, 32,  64,  201, 4};

// The letter index (0 for а ... 31 for я, 32 for ё) of a code point, or -1.
int letter_index(char32_t cp) {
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

bool same_charset(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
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
    {Encoding::Ascii, "ASCII", "ASCII"},
};

const EncodingNames& names_of(Encoding e) {
    for (const EncodingNames& n : kEncodingNames)
        if (n.encoding == e) return n;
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
    // Line ends and Ctrl-Z bytes, in one loop the compiler runs over many
    // bytes at a time; a CR LF may straddle two blocks.
    if (last_cr_ && u[0] == '\n') ++crlf_;
    std::uint64_t lf = 0, cr = 0, crlf = 0, ctrl_z = 0;
    // Byte-wide counters over runs of at most 255 bytes: the loops run over
    // many bytes at a time.
    for (std::size_t from = 0; from < size; from += 255) {
        const std::size_t to = std::min<std::size_t>(size, from + 255);
        unsigned char n_lf = 0, n_cr = 0, n_crlf = 0, n_z = 0;
        for (std::size_t i = from; i < to; ++i) {
            n_lf = static_cast<unsigned char>(n_lf + (u[i] == '\n'));
            n_cr = static_cast<unsigned char>(n_cr + (u[i] == '\r'));
            n_z = static_cast<unsigned char>(n_z + (u[i] == 0x1A));
        }
        for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
            n_crlf = static_cast<unsigned char>(n_crlf + ((u[i] == '\n') & (u[i - 1] == '\r')));
        lf += n_lf;
        cr += n_cr;
        crlf += n_crlf;
        ctrl_z += n_z;
    }
    lf_ += lf;
    cr_ += cr;
    crlf_ += crlf;
    ctrl_z_ += ctrl_z;
    last_cr_ = end[-1] == '\r';
    if (first_nul_ < 0)
        if (const void* z = std::memchr(u, 0, size))
            first_nul_ =
                static_cast<std::int64_t>(total_) + (static_cast<const unsigned char*>(z) - u);
    if (!high_) {
        // Eight bytes at a time: one test in the usual case of plain text.
        std::uint64_t any = 0;
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, u + i, 8);
            any |= w;
        }
        for (; i < size; ++i)
            any |= u[i];
        high_ = (any & 0x8080808080808080ull) != 0;
    }
    // The byte counts, block by block of the text.
    for (const unsigned char* p = u; p < end;) {
        const std::uint64_t block = total_ / kCensusBlock;
        const std::uint64_t room = (block + 1) * kCensusBlock - total_;
        const unsigned char* stop = static_cast<std::uint64_t>(end - p) > room ? p + room : end;
        if (total_ % kCensusBlock == 0) {
            // A block begins: the first megabyte, then one block in kCensusEvery.
            const bool count = total_ < (std::uint64_t{1} << 20) || block % kCensusEvery == 0;
            if (count && !counting_) {
                // After a gap: a character may have begun in the block not counted.
                utf8_pending_ = 0;
                skip_ = 3;
            }
            counting_ = count;
        }
        sample(p, stop);
        total_ += static_cast<std::uint64_t>(stop - p);
        p = stop;
    }
}

void ByteCensus::sample(const unsigned char* p, const unsigned char* end) {
    if (!counting_) {
        // A character that the counted block before left open ends here.
        while (p < end && utf8_pending_ > 0 && !utf8_bad_) {
            count_bytes(p, p + 1);
            ++p;
        }
        return;
    }
    while (skip_ > 0 && p < end && (*p & 0xC0) == 0x80) {
        --skip_;
        ++p;
    }
    if (p < end) skip_ = 0;
    count_bytes(p, end);
}

void ByteCensus::count_bytes(const unsigned char* p, const unsigned char* end) {
    while (p < end && !utf8_bad_) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8 && utf8_pending_ == 0) {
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
            if ((b & 0xC0) == 0x80)
                --utf8_pending_;
            else
                utf8_bad_ = true;
            continue;
        }
        if (b < 0x80) continue;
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
    if (utf8_bad_) {
        // Not UTF-8: the counts alone, from the first byte that is not.
        utf8_pending_ = 0;
        for (; p < end; ++p)
            ++counts_[*p];
    }
}

Encoding guess_encoding(const ByteCensus& census, Extent extent) {
    if (!census.high_bytes()) return Encoding::Ascii;
    const bool utf8 = extent == Extent::Whole ? census.utf8_valid() : census.utf8_valid_so_far();
    if (utf8 && census.utf8_multibyte() > 0) return Encoding::Utf8;
    const Encoding single[] = {Encoding::Cp866, Encoding::Windows1251, Encoding::Koi8r};
    Encoding best = Encoding::Cp866;
    double best_score = 0;
    bool first = true;
    for (const Encoding e : single) {
        double score = 0;
        for (int b = 0x80; b < 0x100; ++b) {
            const std::uint64_t n = census.counts()[static_cast<std::size_t>(b)];
            if (n == 0) continue;
            const char32_t cp = code_point(static_cast<unsigned char>(b), e);
            const int letter = letter_index(cp);
            // A letter weighs by how common it is; any other high byte counts against.
            const double w = letter >= 0 ? std::log(kFrequency[letter] + 1.0) : std::log(0.05);
            // Capital letters are rarer than small ones.
            const double caps = cp >= 0x400 && cp <= 0x42F ? std::log(0.3) : 0.0;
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
            word_[u] = kind_[u] == CharKind::Upper || kind_[u] == CharKind::Lower ||
                       (b >= 0x80 && b <= 0xBF) || b == 0xD0 || b == 0xD1;
        } else {
            kind_[u] = kind_of(code_point(u, e));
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
        while (start > 0 && back < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
            ++back;
        }
    }
    if (rest) *rest = text.substr(0, start);
    const auto b = static_cast<unsigned char>(text[start]);
    if (encoding_ != Encoding::Utf8 || b < 0x80) return kind_[b];
    std::size_t n;
    const char32_t cp = decode_utf8(text.substr(start), &n);
    return start + n == text.size() ? kind_of(cp) : CharKind::Other;
}

std::string to_utf8(std::string_view text, Encoding e) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (e == Encoding::Utf8 && b >= 0x80) {
            std::size_t n;
            append_utf8(out, decode_utf8(text.substr(i), &n));
            i += n;
            continue;
        }
        const char32_t cp = code_point(b, e);
        append_utf8(out, cp || b == 0 ? cp : 0xFFFD);
        ++i;
    }
    return out;
}

std::string from_utf8(std::string_view text, Encoding e) {
    if (e == Encoding::Utf8) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n;
        const int b = byte_of(decode_utf8(text.substr(i), &n), e);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += n;
    }
    return out;
}

Recoder::Recoder(Encoding from, std::string charset) : from_(from), charset_(std::move(charset)) {
    if (join::charset_is_utf8(charset_)) table_ = static_cast<int>(Encoding::Utf8);
    if (join::charset_is_cp866(charset_)) table_ = static_cast<int>(Encoding::Cp866);
    if (same_charset(charset_, "KOI8-R")) table_ = static_cast<int>(Encoding::Koi8r);
    if (same_charset(charset_, "CP1251") || same_charset(charset_, "WINDOWS-1251"))
        table_ = static_cast<int>(Encoding::Windows1251);
}

Recoder::~Recoder() {
    if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

std::string Recoder::operator()(std::string_view text) {
    const std::string utf8 = to_utf8(text, from_);
    if (table_ >= 0) return from_utf8(utf8, static_cast<Encoding>(table_));
    if (!iconv_ && !iconv_failed_) {
        iconv_t cd = iconv_open(charset_.c_str(), "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1))
            iconv_failed_ = true;
        else
            iconv_ = cd;
    }
    // A set that iconv does not know: the ASCII of the words, "?" for the rest.
    if (!iconv_) return from_utf8(utf8, Encoding::Ascii);
    auto* cd = static_cast<iconv_t>(iconv_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char chunk[256];
    while (in_left > 0) {
        char* o = chunk;
        std::size_t o_left = sizeof chunk;
        const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(chunk, static_cast<std::size_t>(o - chunk));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A character the set lacks: "?", and on past it.
            out += '?';
            std::size_t n;
            decode_utf8(std::string_view(in, in_left), &n);
            in += n;
            in_left -= n;
        }
    }
    return out;
}

} // namespace whichjoin
