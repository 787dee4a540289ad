#pragma once
// A name as one shell word that reads on the screen as what the shell runs:
// plain when it can be, in single quotes when it holds signs the shell reads,
// and each byte that is not a printable character (a control byte such as
// CR or ESC, or a byte that is no character) as $'\r' or $'\xff', as ls
// shows names.

#include <string>
#include <string_view>

namespace whichjoin {

// Which bytes count as printable: the characters of UTF-8 (for JSON, which
// must be UTF-8), or those of the user's locale (for the terminal).
enum class Shown { Utf8, Locale };

std::string shell_quote(std::string_view s, Shown shown = Shown::Utf8);

// True when every byte belongs to a printable character.
bool printable(std::string_view s, Shown shown);

// True when the bytes are valid UTF-8.
bool is_utf8(std::string_view s);

} // namespace whichjoin
