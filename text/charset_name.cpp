/*
 * Drops the separators from a character set's name, raises its small ASCII letters, and looks the
 * result up in a table of aliases; a second step turns the set into its code page. The match is
 * exact, so an alias must stand in the table already folded.
 */
#include "text/charset_name.hpp"

namespace join {
namespace {

// Each alias in its plain form: capitals and digits only.
struct Alias {
    std::string_view plain;
    Charset charset;
};
constexpr Alias kAliases[] = {
    {"UTF8", Charset::Utf8},          {"ASCII", Charset::Ascii},
    {"USASCII", Charset::Ascii},      {"ANSIX341968", Charset::Ascii},
    {"CP866", Charset::Cp866},        {"IBM866", Charset::Cp866},
    {"866", Charset::Cp866},          {"CSIBM866", Charset::Cp866},
    {"KOI8R", Charset::Koi8r},        {"CSKOI8R", Charset::Koi8r},
    {"CP1251", Charset::Windows1251}, {"WINDOWS1251", Charset::Windows1251},
};

// Longer than every alias: a name past it is none of them.
constexpr std::size_t kLongestAlias = 16;

} // namespace

Charset charset_named(std::string_view name) {
    char plain[kLongestAlias];
    std::size_t n = 0;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == '.' || c == ' ') continue;
        // Tested before the store: 16 kept characters fill the buffer, and a 17th ends the search
        // instead of overrunning it. Separators take no room.
        if (n == kLongestAlias) return Charset::Other;
        plain[n++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (const Alias& a : kAliases)
        if (a.plain == std::string_view(plain, n)) return a.charset;
    return Charset::Other;
}

std::optional<CodePage> code_page_of(Charset charset) {
    switch (charset) {
    case Charset::Cp866:
        return CodePage::Cp866;
    case Charset::Koi8r:
        return CodePage::Koi8r;
    case Charset::Windows1251:
        return CodePage::Windows1251;
    // UTF-8, ASCII and unknown sets all give an empty result, so a caller must tell them apart by
    // the Charset.
    case Charset::Utf8:
    case Charset::Ascii:
    case Charset::Other:
        break;
    }
    return std::nullopt;
}

} // namespace join
