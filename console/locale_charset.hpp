#pragma once
#include <string>

namespace join {

// The character set of LC_CTYPE, with the plain-ASCII C locale taken as
// UTF-8 (a modern terminal's default). It only asks: the program sets
// LC_CTYPE from the environment once, at its start (run_tool(), whichjoin's
// main), before anything asks.
std::string locale_charset();

} // namespace join
