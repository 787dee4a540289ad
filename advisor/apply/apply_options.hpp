#pragma once
// What `whichjoin --apply` is told on its command line.

#include <optional>
#include <string>
#include <vector>

#include "advisor/apply/block_target.hpp"
#include "advisor/model/advice.hpp"

namespace whichjoin {

// The least confidence of the advice that a file is converted with.
enum class Sureness { Unsure = 0, FairlySure = 1, Sure = 2 };

struct ApplyOptions {
    std::vector<std::string> paths; // files and folders, in the order given
    std::string files0_from;        // a file of NUL-separated names ("-": standard input)
    std::string output;             // the folder the results go to, mirroring the tree; or beside
    bool force = false;             // replace targets that exist, and redo the done ones
    bool json = false;              // one JSON line per file on standard output
    Sureness least = Sureness::FairlySure;
    std::optional<Rule> rule; // --tool: one rule for every file
    int limit = -1;           // --limit, for the Length rule
    TargetForm form;
    unsigned jobs = 0; // 0: one per processor
};

enum class ParseResult { Run, Done, Usage };

// Parses the arguments after the program's name (--apply among them).
// `message` gets the usage error, or the --help text for Done.
ParseResult parse_apply_options(const std::vector<std::string>& args, ApplyOptions& o,
                                std::string& message);

// Sureness of a confidence word of the advice ("sure", "fairly sure", "unsure").
Sureness sureness_of(const char* confidence);

} // namespace whichjoin
