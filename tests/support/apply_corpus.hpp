#pragma once
// A mixed folder of texts for `whichjoin --apply`, and what the five tools
// themselves write for each file, run as a user runs them.

#include <map>
#include <string>
#include <vector>

#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_json.hpp"

namespace apply_corpus {

struct Sample {
    std::string path; // relative to the folder
    std::string bytes;
};

// Every wrapping style with CR LF, LF and CR line ends, a Ctrl-Z end, a
// CR LF text with a lone LF, in two levels of folders. `paragraphs` sets the
// length of each text.
std::vector<Sample> mixed(int paragraphs = 40);

// Writes the samples under `folder`, making the folders.
void write_samples(const std::string& folder, const std::vector<Sample>& samples);

// What `tool` writes for `source_bytes` (the Length rule's tools with
// `limit`), run in a folder of its own as the README says: the screen
// tools with setsid -w, and indjoin-screen on a text with LF line ends
// through its CR LF copy, made by sed as whichjoin's command makes it.
std::string tool_output(const std::string& source_bytes, const std::string& tool, int limit,
                        const std::string& line_ends);

// The JSON lines of a run, one object each.
std::vector<json::Value> json_lines(const std::string& output);

// `whichjoin ARGS` run in `dir`: standard output and error apart.
testing_support::RunResult apply(const std::string& dir, std::vector<std::string> args,
                                 testing_support::RunOptions options = {});

// Names (relative) of the files under `dir` whose name begins with a dot
// and holds ".whichjoin-": the temporaries of a run.
std::vector<std::string> temporaries(const std::string& dir);

} // namespace apply_corpus
