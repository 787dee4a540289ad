#pragma once
// What became of one file of a folder conversion, and why.

#include <cstdint>
#include <string>

namespace whichjoin {

// Why a file was not converted; None for one that was.
enum class Why {
    None,
    // Nothing to do: these need no conversion.
    DoneAlready, // its result is at least as new as it
    NothingToDo, // one line per paragraph already
    ToolsResult, // a name ending in ~: a result of the tools
    NotText,     // NUL or other control bytes
    Empty,       // no byte
    NotRegular,  // a link, a device or a FIFO met in a folder
    // Left out: a re-run or an option would convert these.
    Unsure,       // the advice is less sure than asked
    TargetExists, // a file of the result's name is there, older than the source
    Busy,         // another run converts it now
    Stopped,      // the run was stopped before it was done
    // Failed.
    Failed,
};

enum class Outcome { Converted, Skipped, LeftOut, Failed };

inline Outcome outcome_of(Why why) {
    if (why == Why::None) return Outcome::Converted;
    if (why == Why::Failed) return Outcome::Failed;
    return why >= Why::Unsure ? Outcome::LeftOut : Outcome::Skipped;
}

// The word for the reason in the JSON lines and the summary's headings.
const char* why_word(Why why);

struct FileOutcome {
    std::string source;
    std::string target; // the result's name, once known
    Why why = Why::None;
    std::string reason; // the words for why, or the failure
    // The advice, once the file was examined.
    bool examined = false;
    std::string tool;       // the tool whose bytes were (or would be) written
    int limit = -1;         // the Length rule's limit
    std::string confidence; // "sure", "fairly sure", "unsure"
    double share = 0;       // expected share of the paragraphs kept whole
    std::string encoding;
    std::string line_ends;
    std::uint64_t doubtful = 0; // hyphen joins that look wrong
    std::uint64_t size = 0;     // of the source, in bytes
    std::uint64_t written = 0;  // bytes of the result
};

} // namespace whichjoin
