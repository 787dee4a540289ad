#pragma once
// Runs the built whichjoin (or another build of it, named by
// WHICHJOIN_UNDER_TEST, to check the same things on it) and pastes its
// commands into bash with the built tools on PATH.

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/built_tools.hpp"
#include "tests/support/run_process.hpp"

namespace whichjoin_run {

inline std::string whichjoin_bin() {
    const char* other = std::getenv("WHICHJOIN_UNDER_TEST");
    return other && *other ? other : testing_support::built_tools::whichjoin;
}

// Standard output and standard error apart.
inline testing_support::RunResult whichjoin(const testing_support::TempDir& dir,
                                            std::vector<std::string> args,
                                            testing_support::RunOptions o = {}) {
    args.insert(args.begin(), whichjoin_bin());
    o.cwd = dir.path();
    o.capture_stderr = true;
    return testing_support::run_process(args, o);
}

// A command as pasted into a shell (bash, unless another is named) in
// `dir`, with the built tools on PATH.
inline testing_support::RunResult shell(const testing_support::TempDir& dir,
                                        const std::string& command,
                                        const std::string& sh = "/bin/bash") {
    const std::string tool = testing_support::built_tools::lenjoin;
    testing_support::RunOptions o;
    o.cwd = dir.path();
    o.capture_stderr = true;
    o.env = {"PATH=" + tool.substr(0, tool.rfind('/')) + ":/usr/bin:/bin"};
    return testing_support::run_process({sh, "-c", command}, o);
}

inline std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1)
        out.push_back(s.substr(at, nl - at));
    if (at < s.size()) out.push_back(s.substr(at));
    return out;
}

} // namespace whichjoin_run
