#pragma once
// The four encodings that old Russian texts come in, and what the analysis
// needs to know of their letters. The paragraph rules look only at ASCII
// bytes, so every tool serves all four alike.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace whichjoin {

enum class Encoding { Cp866, Utf8, Windows1251, Koi8r };

// The name shown to the user, and the one iconv knows it by.
const char* encoding_name(Encoding e);
const char* iconv_name(Encoding e);

// The raw bytes of a text as they are read: the kinds of line end and the
// Ctrl-Z bytes in all of it, and, in the first megabyte and a sample of the
// rest, the byte counts that tell the encoding and whether the bytes are
// valid UTF-8.
class ByteCensus {
  public:
    void add(const char* bytes, std::size_t size);
    // Adds the census of the part of the text that follows.
    void merge(const ByteCensus& next);

    const std::array<std::uint64_t, 256>& counts() const { return counts_; }
    bool utf8_valid() const { return !utf8_bad_ && utf8_pending_ == 0; }
    std::uint64_t utf8_multibyte() const { return utf8_multibyte_; }
    std::uint64_t crlf() const { return crlf_; }
    std::uint64_t lone_lf() const { return lf_ - crlf_; }
    std::uint64_t lone_cr() const { return cr_ - crlf_; }
    std::uint64_t ctrl_z() const { return ctrl_z_; }
    std::uint64_t total() const { return total_; }

  private:
    void count_bytes(const unsigned char* p, const unsigned char* end);

    std::array<std::uint64_t, 256> counts_{};
    std::uint64_t crlf_ = 0, lf_ = 0, cr_ = 0, ctrl_z_ = 0, total_ = 0;
    std::uint64_t blocks_ = 0;
    bool last_cr_ = false;
    bool utf8_bad_ = false;
    bool sampled_last_ = true; // the block before was counted too
    int utf8_pending_ = 0;     // continuation bytes still expected
    std::uint64_t utf8_multibyte_ = 0;
};

// The best guess from the byte counts; plain ASCII counts as CP866, the
// tools' own encoding.
Encoding guess_encoding(const ByteCensus& census);

// What a character is, as far as paragraph ends are concerned.
enum class CharKind { Upper, Lower, Digit, Dash, Quote, Closer, Ellipsis, Other };

class Letters {
  public:
    explicit Letters(Encoding e);
    Encoding encoding() const { return encoding_; }
    // True for a byte that is part of a word (a letter of either alphabet).
    bool word_byte(unsigned char b) const { return word_[b]; }
    // The kind of the first character of `text`.
    CharKind first(std::string_view text) const;
    // The kind of the last character of `text`, and the text without it.
    CharKind last(std::string_view text, std::string_view* rest = nullptr) const;

  private:
    Encoding encoding_;
    std::array<bool, 256> word_{};
    std::array<CharKind, 256> kind_{};
};

// Text in the given encoding as UTF-8; a byte that does not convert becomes U+FFFD.
std::string to_utf8(std::string_view text, Encoding e);
// UTF-8 text (a constant of this program) in the given encoding.
std::string from_utf8(std::string_view text, Encoding e);
// Text from one character set to another, as iconv names them; what does
// not convert becomes "?" (or U+FFFD in UTF-8).
std::string recode(std::string_view text, const std::string& from, const std::string& to);

} // namespace whichjoin
