#pragma once
// whichjoin's process, from the command line to the exit status: the
// options, then for each file named one examination and its report, text or
// JSON, on standard output, and a message on standard error for a file that
// could not be examined.

#include <string>
#include <vector>

namespace whichjoin {

// The command line. An option is looked for up to "--"; every other word
// names a file.
struct RunOptions {
    enum class Action { Examine, Help, Version, Refuse, Apply };
    Action action = Action::Examine;
    bool json = false; // --json: one JSON object per file
    std::vector<std::string> files;
    std::string refusal; // Refuse: the message, "whichjoin: ...\n"
};
RunOptions parse_options(int argc, char** argv);

// The folder conversion (--apply anywhere before "--"), which stands above
// the report: it is handed the arguments after the program's name and
// returns the exit status.
using ApplyRun = int (*)(const std::vector<std::string>& args);

// The run: `usage` is the text of --help. Returns the exit status: 0 when
// every file was examined, 1 when any could not be (or the command line
// was refused); a report that cannot be written ends the run with 1.
int run_whichjoin(const char* usage, int argc, char** argv, ApplyRun apply);

} // namespace whichjoin
