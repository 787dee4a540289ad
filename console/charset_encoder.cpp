/*
 * Encodes UTF-8 text for a named character set by one of three routes: a plain copy for UTF-8, the
 * code-page tables, or an iconv descriptor that open() creates and the destructor closes. A set
 * outside the tables needs open() to succeed before the first conversion.
 */
#include "console/charset_encoder.hpp"

#include <cerrno>
#include <iconv.h>

#include "text/code_page.hpp"
#include "text/utf8.hpp"

namespace join {

CharsetEncoder::CharsetEncoder(std::string_view charset)
    : name_(charset), charset_(charset_named(charset)) {}

CharsetEncoder::~CharsetEncoder() {
    if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

int CharsetEncoder::open() {
    // A second call keeps the descriptor that is already open.
    if (charset_ != Charset::Other || iconv_) return 0;
    iconv_t cd = iconv_open(name_.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return errno;
    iconv_ = cd;
    return 0;
}

std::string CharsetEncoder::operator()(std::string_view utf8) {
    if (charset_ == Charset::Utf8) return std::string(utf8);
    if (!iconv_) return utf8_to_page(utf8, code_page_of(charset_));
    auto* cd = static_cast<iconv_t>(iconv_);
    // Returns the descriptor to its initial shift state, so no state carries over from the
    // previous text.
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
        // E2BIG only means that the 256-byte chunk is full: its bytes are already in `out`, and
        // the next pass goes on from `in`.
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

} // namespace join
