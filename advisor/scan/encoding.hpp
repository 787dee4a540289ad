#pragma once
// The four encodings that old Russian texts come in, and what the analysis
// needs to know of their letters. The paragraph rules look only at ASCII
// bytes, so every tool serves all four alike.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/buffer_sizes.hpp"

namespace whichjoin {

// Ascii: no byte above 127 anywhere, so every one of the others reads it alike.
enum class Encoding { Cp866, Utf8, Windows1251, Koi8r, Ascii };

// The name shown to the user, and the one iconv knows it by.
const char* encoding_name(Encoding e);
const char* iconv_name(Encoding e);

// The raw bytes of a text as they are read: the kinds of line end, the
// Ctrl-Z bytes, the first NUL and whether any byte is above 127, in all of
// it; and, in the first megabyte and a sample of the rest, the byte counts
// that tell the encoding and whether the bytes are valid UTF-8.
//
// The sample is taken in blocks of the text (kCensusBlock bytes from its
// start, one block in kCensusEvery after the first megabyte), whatever the
// sizes of the reads that hand the bytes over, so a pipe and a file give
// the same census. UTF-8 is judged on whole characters: one that a counted
// block leaves open is finished in the bytes after it, and one that began
// before a counted block, in a block not counted, is passed over.
class ByteCensus {
  public:
    // The size of a file's reads: the blocks that a file is read in.
    static constexpr std::uint64_t kCensusBlock = join::kInputBufferSize;
    static constexpr std::uint64_t kCensusEvery = 64;

    void add(const char* bytes, std::size_t size);

    const std::array<std::uint64_t, 256>& counts() const { return counts_; }
    // Valid UTF-8, every character whole.
    bool utf8_valid() const { return !utf8_bad_ && utf8_pending_ == 0; }
    // Valid UTF-8 so far, where the text goes on: its last character may be open.
    bool utf8_valid_so_far() const { return !utf8_bad_; }
    std::uint64_t utf8_multibyte() const { return utf8_multibyte_; }
    std::uint64_t crlf() const { return crlf_; }
    std::uint64_t lone_lf() const { return lf_ - crlf_; }
    std::uint64_t lone_cr() const { return cr_ - crlf_; }
    std::uint64_t ctrl_z() const { return ctrl_z_; }
    std::uint64_t total() const { return total_; }
    // The offset of the first NUL byte (never in a text), or -1.
    std::int64_t first_nul() const { return first_nul_; }
    // True when a byte above 127 came anywhere.
    bool high_bytes() const { return high_; }

  private:
    void count_bytes(const unsigned char* p, const unsigned char* end);
    // Bytes of one block, from the offset total_.
    void sample(const unsigned char* p, const unsigned char* end);

    std::array<std::uint64_t, 256> counts_{};
    std::uint64_t crlf_ = 0, lf_ = 0, cr_ = 0, ctrl_z_ = 0, total_ = 0;
    bool last_cr_ = false;
    bool utf8_bad_ = false;
    bool counting_ = true; // the block that total_ lies in is counted
    int utf8_pending_ = 0; // continuation bytes still expected
    int skip_ = 0;         // continuation bytes that may still be passed over after a gap
    std::uint64_t utf8_multibyte_ = 0;
    std::int64_t first_nul_ = -1;
    bool high_ = false;
};

// How much of the text a census holds.
enum class Extent {
    Whole,     // all of it
    Beginning, // its start: a character may be cut at the end
};

// The best guess from the byte counts: ASCII when no byte is above 127,
// else the most likely of the four.
Encoding guess_encoding(const ByteCensus& census, Extent extent = Extent::Whole);

// The encoding whose letters a text is analysed with: ASCII text is read
// as CP866, the tools' own, which has the same ASCII letters.
inline Encoding letters_encoding(Encoding e) {
    return e == Encoding::Ascii ? Encoding::Cp866 : e;
}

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
// UTF-8 text (a constant of this program) in the given encoding; a
// character the encoding lacks becomes "?".
std::string from_utf8(std::string_view text, Encoding e);

// Words of a text in the character set of the user's locale (as
// nl_langinfo names it). The four encodings come from the tables; another
// locale's set goes through one iconv conversion, opened on first use.
// What does not convert becomes "?".
class Recoder {
  public:
    Recoder(Encoding from, std::string charset);
    ~Recoder();
    Recoder(const Recoder&) = delete;
    Recoder& operator=(const Recoder&) = delete;
    std::string operator()(std::string_view text);

  private:
    Encoding from_;
    std::string charset_;
    int table_ = -1;        // the Encoding of the locale's set, when it is one of them
    void* iconv_ = nullptr; // iconv_t, when opened
    bool iconv_failed_ = false;
};

} // namespace whichjoin
