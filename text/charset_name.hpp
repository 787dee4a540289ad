#pragma once
// The one reading of a character set's name, as a locale (nl_langinfo), a
// dictionary or iconv spells it.

#include <optional>
#include <string_view>

#include "text/code_page.hpp"

namespace join {

// The sets that the tables serve; Other is any set besides them.
enum class Charset { Utf8, Ascii, Cp866, Koi8r, Windows1251, Other };

// The set that `name` stands for. Case, '-', '_', '.' and blanks do not
// count ("UTF-8", "utf8" and "UTF8" are one), and each set has its
// aliases: "IBM866" and "866" for CP866, "Windows-1251" for CP1251,
// "US-ASCII" and "ANSI_X3.4-1968" for ASCII.
Charset charset_named(std::string_view name);

// The code page of a single-byte set of the tables.
std::optional<CodePage> code_page_of(Charset charset);

inline bool charset_is_utf8(std::string_view name) {
    return charset_named(name) == Charset::Utf8;
}
inline bool charset_is_cp866(std::string_view name) {
    return charset_named(name) == Charset::Cp866;
}

} // namespace join
