#pragma once
// UTF-8 text in a named character set: the code-page tables for the sets
// they serve, one iconv conversion for any other (a locale's set that is
// none of ours).

#include <string>
#include <string_view>

#include "text/charset_name.hpp"

namespace join {

class CharsetEncoder {
  public:
    explicit CharsetEncoder(std::string_view charset);
    ~CharsetEncoder();
    CharsetEncoder(const CharsetEncoder&) = delete;
    CharsetEncoder& operator=(const CharsetEncoder&) = delete;

    // Sets up the conversion to a set that the tables do not serve (nothing
    // to do for one they do): 0, or the errno of iconv_open (EINVAL: the
    // host cannot convert to that set).
    int open();

    // `utf8` in the set; a character that the set lacks, or an invalid
    // byte, becomes "?". To a set of no table without a conversion open:
    // the ASCII of the text. To UTF-8: the bytes as they are.
    std::string operator()(std::string_view utf8);

  private:
    std::string name_;
    Charset charset_;
    void* iconv_ = nullptr; // iconv_t, when open
};

} // namespace join
