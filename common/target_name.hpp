#pragma once
#include <string>
#include <string_view>

namespace join {

// The target name: the source name without its last character, then "~".
// With `utf8_names`, a name that ends in a valid multi-byte UTF-8 character
// loses all of that character's bytes; otherwise the last byte goes.
std::string target_name(std::string_view source_name, bool utf8_names);

} // namespace join
