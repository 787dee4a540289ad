#pragma once
// The single-byte code pages that old Russian texts come in, as tables: a
// byte becomes its character, and a character its byte, without iconv.

#include <cstddef>
#include <string>
#include <string_view>

#include "advisor/scan/encoding.hpp"

namespace whichjoin {

// The code point of one byte in the encoding (a single-byte one, or ASCII),
// or 0 where the encoding has no character there. UTF-8 gives ASCII only.
char32_t code_point(unsigned char byte, Encoding e);

// The byte of a code point in a single-byte encoding, or -1.
int byte_of(char32_t cp, Encoding e);

// The character that starts `s` (not empty) and its length in bytes; an
// invalid or cut sequence gives U+FFFD and the length 1.
char32_t decode_utf8(std::string_view s, std::size_t* length);

void append_utf8(std::string& out, char32_t cp);

} // namespace whichjoin
