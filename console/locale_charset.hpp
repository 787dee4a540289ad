#pragma once
#include <string>

namespace join {

// Sets LC_CTYPE from the environment and returns its character set, with the
// plain-ASCII C locale taken as UTF-8 (a modern terminal's default).
std::string locale_charset();

bool charset_is_utf8(const std::string& charset);
bool charset_is_cp866(const std::string& charset);

} // namespace join
