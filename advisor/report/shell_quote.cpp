#include "advisor/report/shell_quote.hpp"

#include <cctype>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "console/locale_charset.hpp"
#include "text/charset_name.hpp"
#include "text/utf8.hpp"

namespace whichjoin {
namespace {

// Bytes a shell reads as themselves outside quotes.
bool plain_byte(unsigned char u) {
    return std::isalnum(u) || u == '.' || u == '_' || u == '-' || u == '/' || u == '+' ||
           u == ',' || u == ':' || u == '@' || u == '%';
}

bool printable_code_point(char32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}

// The length of the printable character at the start of `s`, or 0 when it
// is a control byte or no character.
std::size_t printable_length(std::string_view s, bool utf8) {
    const auto u = static_cast<unsigned char>(s[0]);
    if (u < 0x80) return printable_code_point(u) ? 1 : 0;
    if (utf8) {
        std::size_t n;
        const char32_t cp = join::decode_utf8(s, &n);
        return join::utf8_length(s) != 0 && printable_code_point(cp) ? n : 0;
    }
    // Another locale's set: as the C library reads it.
    std::mbstate_t state{};
    wchar_t w;
    const std::size_t n = std::mbrtowc(&w, s.data(), s.size(), &state);
    if (n == 0 || n > s.size()) return 0;
    return std::iswprint(static_cast<wint_t>(w)) ? n : 0;
}

void escape(std::string& out, unsigned char u) {
    switch (u) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\v':
        out += "\\v";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", u);
        out += buf;
    }
}

// One character of a word that is quoted: inside single quotes, which
// `quoted` tells are open, except the single quote itself, written \' outside them.
void append_quoted(std::string& q, bool& quoted, std::string_view character) {
    if (character == "'") {
        if (quoted) q += '\'';
        quoted = false;
        q += "\\'";
    } else {
        if (!quoted) q += '\'';
        quoted = true;
        q.append(character);
    }
}

// The JSON form (see shell_quote.hpp).
std::string posix_quote(std::string_view s) {
    std::string q = !s.empty() && s[0] == '-' ? "./" : "";
    bool quoted = false;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = join::utf8_length(s.substr(i));
        if (n == 0) {
            if (quoted) q += '\'';
            quoted = false;
            q += "\"$(printf '";
            for (; i < s.size() && join::utf8_length(s.substr(i)) == 0; ++i) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(s[i]));
                q += buf;
            }
            q += "')\"";
            continue;
        }
        append_quoted(q, quoted, s.substr(i, n));
        i += n;
    }
    if (quoted) q += '\'';
    if (q.empty()) q = "''";
    return q;
}

} // namespace

bool is_utf8(std::string_view s) {
    return join::valid_utf8(s);
}

bool read_as_utf8(Shown shown) {
    // The C locale counts as UTF-8, as everywhere in the tools.
    static const bool locale_utf8 = join::charset_is_utf8(join::locale_charset());
    return shown == Shown::Utf8 || locale_utf8;
}

bool printable(std::string_view s, Shown shown) {
    const bool utf8 = read_as_utf8(shown);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = printable_length(s.substr(i), utf8);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string shell_quote(std::string_view s, Shown shown) {
    const bool utf8 = read_as_utf8(shown);
    bool plain = !s.empty() && s[0] != '-';
    bool printable = true;
    for (std::size_t i = 0; i < s.size();) {
        const auto u = static_cast<unsigned char>(s[i]);
        const std::size_t n = printable_length(s.substr(i), utf8);
        if (n == 0) printable = false;
        // A tilde is the shell's only at the start of a word.
        if (u < 0x80 && !plain_byte(u) && !(u == '~' && i > 0)) plain = false;
        i += n ? n : 1;
    }
    if (plain && printable) return std::string(s);
    if (shown == Shown::Utf8) return posix_quote(s);
    // Printable runs in single quotes, the other bytes in $'...', side by side.
    std::string q = !s.empty() && s[0] == '-' ? "./" : "";
    bool quoted = false, escaped = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto u = static_cast<unsigned char>(s[i]);
        const std::size_t n = printable_length(s.substr(i), utf8);
        if (n == 0) {
            if (quoted) q += '\'';
            quoted = false;
            if (!escaped) q += "$'";
            escaped = true;
            escape(q, u);
            ++i;
            continue;
        }
        if (escaped) q += '\'';
        escaped = false;
        append_quoted(q, quoted, s.substr(i, n));
        i += n;
    }
    if (quoted || escaped) q += '\'';
    if (q.empty()) q = "''";
    return q;
}

} // namespace whichjoin
