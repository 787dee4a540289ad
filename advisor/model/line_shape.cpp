#include "advisor/model/line_shape.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "advisor/model/edge_model.hpp"
#include "advisor/scan/encoding.hpp"
#include "text/utf8.hpp"

namespace whichjoin {
bool table_like(std::string_view t) {
    std::size_t in_runs = 0, bars = 0;
    for (std::size_t i = 0; i < t.size();) {
        const auto u = static_cast<unsigned char>(t[i]);
        std::size_t n = 1;
        while (i + n < t.size() && t[i + n] == t[i])
            ++n;
        if (rule_sign(u) && n >= 4) in_runs += n;
        if (u == '|') bars += n;
        i += n;
    }
    return in_runs * 20 >= t.size() || bars > std::max<std::size_t>(1, t.size() / 100);
}

bool rule_after_sign(std::string_view t) {
    std::size_t signs = 0;
    for (const char c : t) {
        if (c == t[0])
            ++signs;
        else if (c != ' ')
            return false;
    }
    return signs >= 3;
}

namespace {

// Blanks that begin this near the start of a line follow a list entry's
// mark ("-   item", "12. item"), not a cell.
constexpr std::size_t kMarkRoom = 4;

// The gaps between cells: the runs of blanks inside the line (not at its
// end, nor right after a list entry's mark) are uneven, one of three or
// more and another at least two shorter, as cells of words set apart are.
// A justified line spreads its blanks evenly, its runs at most one apart
// however wide ("слово      слово      слово").
bool has_gap(std::string_view t) {
    // Most lines with two blanks in a row are justified and have no three.
    bool three = false;
    for (std::size_t i = kMarkRoom + 2; i < t.size() && !three; ++i)
        three = t[i] == ' ' && t[i - 1] == ' ' && t[i - 2] == ' ';
    if (!three) return false;
    std::size_t shortest = SIZE_MAX, longest = 0;
    for (std::size_t at = t.find(' ', kMarkRoom); at != std::string_view::npos;) {
        const std::size_t end = t.find_first_not_of(' ', at);
        if (end == std::string_view::npos) break;
        shortest = std::min(shortest, end - at);
        longest = std::max(longest, end - at);
        at = t.find(' ', end);
    }
    return longest >= 3 && longest >= shortest + 2;
}

// U+2500 to U+257F, the box-drawing characters: E2 94 80 to E2 95 BF.
bool has_utf8_box(std::string_view t) {
    for (std::size_t at = t.find('\xE2'); at != std::string_view::npos && at + 1 < t.size();
         at = t.find('\xE2', at + 1))
        if ((static_cast<unsigned char>(t[at + 1]) & 0xFE) == 0x94) return true;
    return false;
}

} // namespace

#if defined(__SSE2__) && defined(__x86_64__)

LineFacts line_facts(std::string_view t, bool utf8) {
    // Sixteen bytes at a time: the continuation bytes (counted bytewise,
    // summed every 255 blocks), and whether a cell bar, a box-drawing byte
    // of CP866 (B0 to DF), the lead byte of a UTF-8 box character or two
    // blanks in a row stand anywhere. The last few bytes are read as the
    // line's last sixteen, those read before masked out; a line under
    // sixteen bytes from a block of zeros, which pass none of the tests.
    // The rarer tests follow only when needed.
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const std::size_t n = t.size();
    const __m128i zero = _mm_setzero_si128();
    __m128i counted = zero, total = zero, bars = zero, boxes = zero, leads = zero;
    unsigned pairs = 0, carry = 0;
    // `fresh`: the bytes of `v` not read before (0xFF each), and their bits.
    const auto take = [&](__m128i v, __m128i fresh, unsigned fresh_bits) {
        const __m128i top = _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i cont = _mm_cmpeq_epi8(top, _mm_set1_epi8(static_cast<char>(0x80)));
        counted = _mm_sub_epi8(counted, _mm_and_si128(cont, fresh));
        const __m128i bar = _mm_cmpeq_epi8(v, _mm_set1_epi8('|'));
        bars = _mm_or_si128(bars, _mm_and_si128(bar, fresh));
        const __m128i lead = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE2)));
        leads = _mm_or_si128(leads, _mm_and_si128(lead, fresh));
        const __m128i from_box = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(0xB0)));
        const __m128i in_box = _mm_min_epu8(from_box, _mm_set1_epi8(0x2F));
        boxes = _mm_or_si128(boxes, _mm_and_si128(_mm_cmpeq_epi8(in_box, from_box), fresh));
        const auto blanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
        pairs |= blanks & (blanks << 1 | carry) & fresh_bits;
        carry = blanks >> 15;
    };
    const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
    std::size_t i = 0;
    for (std::size_t blocks = 0; i + 16 <= n; i += 16) {
        take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), all, 0xFFFFu);
        if (++blocks == 255) {
            total = _mm_add_epi64(total, _mm_sad_epu8(counted, zero));
            counted = zero;
            blocks = 0;
        }
    }
    if (const std::size_t rest = n - i; rest > 0 && n >= 16) {
        // Of the line's last sixteen bytes, the last `rest` are fresh.
        alignas(16) static constexpr unsigned char kFresh[32] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        carry = 0;
        take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFresh + rest)),
             (0xFFFFu << (16 - rest)) & 0xFFFFu);
    } else if (rest > 0) {
        alignas(16) unsigned char tail[16] = {};
        std::memcpy(tail, p, n);
        take(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)), all, 0xFFFFu);
    }
    total = _mm_add_epi64(total, _mm_sad_epu8(counted, zero));
    const auto any = [](__m128i m) { return _mm_movemask_epi8(m) != 0; };
    LineFacts f;
    f.continuation =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(total)) +
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
    f.row = any(bars) || (utf8 ? any(leads) && has_utf8_box(t) : any(boxes)) ||
            (pairs != 0 && has_gap(t));
    return f;
}

#else

LineFacts line_facts(std::string_view t, bool utf8) {
    // One plain loop over the bytes, with no early exit, which the compiler
    // runs on wide words: the continuation bytes, and whether a cell bar,
    // a box-drawing byte of CP866 (B0 to DF), the lead byte of a UTF-8 box
    // character or two blanks in a row stand anywhere. The rarer tests follow only when needed.
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const std::size_t n = t.size();
    std::uint64_t continuation = n > 0 && (p[0] & 0xC0) == 0x80;
    unsigned char bar = n > 0 && p[0] == '|', box = n > 0 && p[0] - 0xB0u < 0x30;
    unsigned char lead = n > 0 && p[0] == 0xE2, pair = 0;
    // Counted in bytes, a block of at most 255 bytes at a time.
    for (std::size_t from = 1; from < n; from += 255) {
        const std::size_t to = std::min(n, from + 255);
        unsigned char counted = 0;
        for (std::size_t i = from; i < to; ++i) {
            const unsigned char u = p[i];
            counted = static_cast<unsigned char>(counted + ((u & 0xC0) == 0x80));
            bar |= u == '|';
            box |= static_cast<unsigned char>(u - 0xB0) < 0x30;
            lead |= u == 0xE2;
            pair |= (u == ' ') & (p[i - 1] == ' ');
        }
        continuation += counted;
    }
    LineFacts f;
    f.continuation = continuation;
    f.row = bar || (utf8 ? lead && has_utf8_box(t) : box) || (pair && has_gap(t));
    return f;
}

#endif

bool mark_only(std::string_view t, const Letters& letters) {
    if (t.size() > kLongestMark) return false;
    std::size_t i = 0;
    // An item's number: "(" at will, up to three digits, then "." or ")".
    std::size_t at = t.starts_with('(') ? 1 : 0, digits = 0;
    while (at + digits < t.size() && digits < 4 && t[at + digits] >= '0' && t[at + digits] <= '9')
        ++digits;
    if (digits >= 1 && digits <= 3 && at + digits < t.size() &&
        (t[at + digits] == '.' || t[at + digits] == ')'))
        i = at + digits + 1;
    // The rest holds no letter and no digit.
    while (i < t.size()) {
        const std::string_view rest = t.substr(i);
        const CharKind k = letters.first(rest);
        if (k == CharKind::Upper || k == CharKind::Lower || k == CharKind::Digit) return false;
        std::size_t n = 1;
        if (letters.encoding() == Encoding::Utf8) join::decode_utf8(rest, &n);
        i += std::max<std::size_t>(n, 1);
    }
    return true;
}

void LineShapes::add(std::string_view trimmed, std::uint64_t bytes, std::uint64_t continuation) {
    const std::uint64_t chars = bytes - continuation;
    const std::uint64_t wide = kModel.joined_line;
    bytes_.text += bytes;
    utf8_.text += chars;
    if (bytes < wide) return; // and so are its characters
    const bool prose = !table_like(trimmed);
    bytes_.wide += bytes;
    if (prose) bytes_.prose += bytes;
    if (chars < wide) return;
    utf8_.wide += chars;
    if (prose) utf8_.prose += chars;
}

} // namespace whichjoin
