#pragma once
// `whichjoin --apply PATH...`: every text under the files and folders named,
// converted by its own advice, in parallel, with progress, nothing lost.

#include <string>
#include <vector>

namespace whichjoin {

// Runs the conversion; `args` are the arguments after the program's name,
// --apply among them. Returns the exit status (0, 1, or 2 for a usage error).
int apply_main(const std::vector<std::string>& args);

} // namespace whichjoin
