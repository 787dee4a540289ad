#pragma once
// What the tools take from their command line.

#include <string>

namespace join {

// Argument 1: the first non-empty argument, taken whole; empty when there is none.
std::string argument_one(int argc, char** argv);

struct ToolInfo {
    const char* name; // the program's file name
    const char* rule; // one sentence: how the tool tells a paragraph
    bool asks_limit;  // asks for the ParagraphLimit
    bool text_screen; // runs on the full text screen
};

// The --help text: usage, argument 1, the questions, exit codes, the manual.
std::string usage_text(const ToolInfo& tool);

// Handles an argument 1 of exactly --help or --version: prints to standard
// output and returns true. A file of either name is reached as ./--help.
// When the text cannot be written, one line goes to standard error and the
// process ends with status 1.
bool answer_info_request(const std::string& arg1, const ToolInfo& tool);

} // namespace join
