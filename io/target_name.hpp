#pragma once
#include <string>
#include <string_view>

namespace join {

// The target name: the source name without its last character, then "~".
// The name's own bytes decide what a character is: when the whole name is
// valid UTF-8 its last character goes with all of its bytes; otherwise (a
// CP866 or other single-byte name) its last byte goes.
std::string target_name(std::string_view source_name);

} // namespace join
