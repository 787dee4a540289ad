#pragma once
// What the tools take from their command line.

#include <string>

#include "core/tool_info.hpp"

namespace join {

// Argument 1: the first non-empty argument, taken whole; empty when there is none.
std::string argument_one(int argc, char** argv);

// How many non-empty arguments follow argument 1: names that the run leaves
// unconverted.
int ignored_names(int argc, char** argv);

// The line for standard error when `count` names were ignored: how many, and
// how to convert many files. Empty when `count` is 0.
std::string ignored_names_note(const ToolInfo& tool, int count);

// Writes `note` (ignored_names_note()) to standard error. A note that cannot
// be written is let go: it changes nothing of the run.
void tell(const std::string& note);

// The --help text: usage, argument 1, the questions, exit codes, the manual.
std::string usage_text(const ToolInfo& tool);

// Handles an argument 1 of exactly --help or --version: prints to standard
// output and returns true. A file of either name is reached as ./--help.
// When the text cannot be written, one line goes to standard error and the
// process ends with status 1.
bool answer_info_request(const std::string& arg1, const ToolInfo& tool);

} // namespace join
