#pragma once
// The single-byte code pages that old Russian texts come in, as tables: a
// byte becomes its character, and a character its byte, without iconv.

#include <optional>
#include <string>
#include <string_view>

namespace join {

enum class CodePage { Cp866, Koi8r, Windows1251 };

// The code point of `byte` in the page (ASCII below 0x80), or 0 where the
// page has no character (Windows-1251's 0x98).
char32_t code_point(unsigned char byte, CodePage page);

// The byte that stands for `cp` in the page, or -1 where it has none.
int byte_of(char32_t cp, CodePage page);

// Text in the page, or in ASCII without one, as UTF-8: a byte that has no
// character becomes U+FFFD.
std::string page_to_utf8(std::string_view text, std::optional<CodePage> page);

// UTF-8 text in the page, or in ASCII without one: a character that it
// lacks, or a byte that is not UTF-8, becomes "?".
std::string utf8_to_page(std::string_view utf8, std::optional<CodePage> page);

} // namespace join
