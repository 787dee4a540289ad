#include "advisor/scan/encoding.hpp"

#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "console/charset_encoder.hpp"
#include "text/charset_name.hpp"
#include "text/code_page.hpp"
#include "text/utf8.hpp"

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

// Each encoding's name as the user reads it and as iconv knows it, in the
// order of the enum.
struct EncodingNames {
    Encoding encoding;
    const char* shown;
};
constexpr EncodingNames kEncodingNames[] = {
    {Encoding::Cp866, "CP866"},
    {Encoding::Utf8, "UTF-8"},
    {Encoding::Windows1251, "Windows-1251"},
    {Encoding::Koi8r, "KOI8-R"},
    {Encoding::Ascii, "ASCII"},
};

const EncodingNames& names_of(Encoding e) {
    for (const EncodingNames& n : kEncodingNames)
        if (n.encoding == e) return n;
    return kEncodingNames[0];
}

// The code page of a single-byte encoding; none for UTF-8 and ASCII.
std::optional<join::CodePage> page_of(Encoding e) {
    switch (e) {
    case Encoding::Cp866:
        return join::CodePage::Cp866;
    case Encoding::Windows1251:
        return join::CodePage::Windows1251;
    case Encoding::Koi8r:
        return join::CodePage::Koi8r;
    case Encoding::Utf8:
    case Encoding::Ascii:
        break;
    }
    return std::nullopt;
}

// The code point of one byte in the encoding, or 0 where it has no
// character there. UTF-8 gives ASCII only.
char32_t code_point(unsigned char byte, Encoding e) {
    const std::optional<join::CodePage> page = page_of(e);
    return byte < 0x80 ? byte : page ? join::code_point(byte, *page) : 0;
}

// The LF, CR, CR LF (within the bytes) and Ctrl-Z bytes of [u, u + size).
void count_line_ends(const unsigned char* u, std::size_t size, std::uint64_t& lf, std::uint64_t& cr,
                     std::uint64_t& crlf, std::uint64_t& ctrl_z) {
    std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    // Sixteen bytes at a time into bytewise counters, summed every 255
    // blocks; a CR LF is an LF with a CR in the byte before, read one
    // byte back (so the first block starts at the second byte).
    const __m128i zero = _mm_setzero_si128();
    const auto sum = [&](__m128i c) {
        const __m128i s = _mm_sad_epu8(c, zero);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(s)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
    };
    i = 1;
    while (i + 16 <= size) {
        __m128i n_lf = zero, n_cr = zero, n_crlf = zero, n_z = zero;
        for (int blocks = 0; blocks < 255 && i + 16 <= size; ++blocks, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i - 1));
            const __m128i is_lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
            n_lf = _mm_sub_epi8(n_lf, is_lf);
            n_cr = _mm_sub_epi8(n_cr, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
            n_z = _mm_sub_epi8(n_z, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A)));
            n_crlf = _mm_sub_epi8(
                n_crlf, _mm_and_si128(is_lf, _mm_cmpeq_epi8(before, _mm_set1_epi8('\r'))));
        }
        lf += sum(n_lf);
        cr += sum(n_cr);
        crlf += sum(n_crlf);
        ctrl_z += sum(n_z);
    }
    // The first byte, and the last few.
    lf += u[0] == '\n';
    cr += u[0] == '\r';
    ctrl_z += u[0] == 0x1A;
#endif
    for (; i < size; ++i) {
        lf += u[i] == '\n';
        cr += u[i] == '\r';
        ctrl_z += u[i] == 0x1A;
        crlf += i > 0 && u[i] == '\n' && u[i - 1] == '\r';
    }
}

} // namespace

const char* encoding_name(Encoding e) {
    return names_of(e).shown;
}

void ByteCensus::add(const char* bytes, std::size_t size) {
    if (size == 0) return;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = u + size;
    // Line ends and Ctrl-Z bytes, in one loop the compiler runs over many
    // bytes at a time; a CR LF may straddle two blocks.
    if (last_cr_ && u[0] == '\n') ++crlf_;
    std::uint64_t lf = 0, cr = 0, crlf = 0, ctrl_z = 0;
    count_line_ends(u, size, lf, cr, crlf, ctrl_z);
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
    while (skip_ > 0 && p < end && join::utf8_continuation(*p)) {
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
            if (join::utf8_continuation(b))
                --utf8_pending_;
            else
                utf8_bad_ = true;
            continue;
        }
        if (b < 0x80) continue;
        // A lead byte: its sequence's length alone is checked here.
        const std::size_t length = join::utf8_sequence_length(b);
        if (length == 0)
            utf8_bad_ = true;
        else
            utf8_pending_ = static_cast<int>(length) - 1;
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
                       join::utf8_continuation(u) || b == 0xD0 || b == 0xD1;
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
    return kind_of(join::decode_utf8(text, &n));
}

CharKind Letters::last(std::string_view text, std::string_view* rest) const {
    if (text.empty()) {
        if (rest) *rest = text;
        return CharKind::Other;
    }
    std::size_t start = text.size() - 1;
    if (encoding_ == Encoding::Utf8) {
        std::size_t back = 0;
        while (start > 0 && back < 3 && join::utf8_continuation(text[start])) {
            --start;
            ++back;
        }
    }
    if (rest) *rest = text.substr(0, start);
    const auto b = static_cast<unsigned char>(text[start]);
    if (encoding_ != Encoding::Utf8 || b < 0x80) return kind_[b];
    std::size_t n;
    const char32_t cp = join::decode_utf8(text.substr(start), &n);
    return start + n == text.size() ? kind_of(cp) : CharKind::Other;
}

std::string to_utf8(std::string_view text, Encoding e) {
    if (e != Encoding::Utf8) return join::page_to_utf8(text, page_of(e));
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n;
        join::append_utf8(out, join::decode_utf8(text.substr(i), &n));
        i += n;
    }
    return out;
}

std::string from_utf8(std::string_view text, Encoding e) {
    if (e == Encoding::Utf8) return std::string(text);
    return join::utf8_to_page(text, page_of(e));
}

Recoder::Recoder(Encoding from, std::string_view charset)
    : from_(from), local_(std::make_unique<join::CharsetEncoder>(charset)) {}

Recoder::~Recoder() = default;

std::string Recoder::operator()(std::string_view text) {
    // A set that iconv does not know: the ASCII of the words, "?" for the rest.
    if (!opened_) (void)local_->open();
    opened_ = true;
    return (*local_)(to_utf8(text, from_));
}

} // namespace whichjoin
