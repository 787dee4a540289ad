#pragma once
// UTF-8, read strictly: a character is valid only in its shortest form,
// never a surrogate (U+D800 to U+DFFF) and never past U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace join {

// A continuation byte (10xxxxxx): one that begins no character.
constexpr bool utf8_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
constexpr bool utf8_continuation(char c) {
    return utf8_continuation(static_cast<unsigned char>(c));
}

// The length of the sequence that `lead` begins: 1 for ASCII, 2 to 4 for a
// lead byte, 0 for a byte that begins none (a continuation byte, C0, C1 and
// F5 to FF).
constexpr std::size_t utf8_sequence_length(unsigned char lead) {
    return lead < 0x80                    ? 1
           : lead >= 0xC2 && lead <= 0xDF ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

// The length of the valid character that starts `s`, or 0 when `s` is
// empty or starts with an invalid or cut sequence.
std::size_t utf8_length(std::string_view s);

// True when all of `s` is valid UTF-8, every character whole.
bool valid_utf8(std::string_view s);

// The character that starts `s` (not empty) and its length in bytes; an
// invalid or cut sequence gives U+FFFD and the length 1.
char32_t decode_utf8(std::string_view s, std::size_t* length);

// The characters of UTF-8 text: the bytes that are not continuation bytes.
std::size_t utf8_characters(std::string_view s);

// `at` (at most s.size()), moved back to the start of the character it
// falls in: a place where `s` can be cut without splitting one.
std::size_t utf8_cut_before(std::string_view s, std::size_t at);

// Appends the UTF-8 form of `cp` (a code point up to U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

} // namespace join
