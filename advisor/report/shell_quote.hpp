#pragma once
// A name as one shell word that names the file exactly: plain when it can
// be, in single quotes when it holds signs the shell reads. For the
// terminal, a byte that is not a printable character there (a control byte
// such as CR or ESC, or a byte that is no character) is shown as $'\r' or
// $'\xff', as ls shows names, so that what is seen is what runs. For JSON
// the word must be UTF-8 and run under any POSIX shell (/bin/sh is dash on
// Debian, which has no $'...'): every character stands in single quotes,
// control characters too (JSON escapes them), and a run of bytes that are
// no UTF-8 is made by printf from octal escapes, "$(printf '\377\376')",
// which puts out no newline that the command substitution could drop.

#include <string>
#include <string_view>

namespace whichjoin {

// For JSON (UTF-8, for any POSIX shell), or for the terminal, whose
// locale says which bytes are printable characters.
enum class Shown { Utf8, Locale };

std::string shell_quote(std::string_view s, Shown shown = Shown::Utf8);

// True when every byte belongs to a printable character.
bool printable(std::string_view s, Shown shown);

// True when the bytes are valid UTF-8.
bool is_utf8(std::string_view s);

} // namespace whichjoin
