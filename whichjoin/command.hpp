#pragma once
// The tool that carries out a choice on a text with the given line ends,
// and the exact shell command that runs it.

#include <cstdint>
#include <string>

#include "io/source_reader.hpp"
#include "whichjoin/advice.hpp"

namespace whichjoin {

enum class LineEndKind { None, CrLf, Lf, Cr, Mixed };

const char* line_end_name(LineEndKind k);
LineEndKind line_end_kind(std::uint64_t crlf, std::uint64_t lone_lf, std::uint64_t lone_cr);

struct Command {
    std::string tool;    // one of the five
    std::string command; // to paste into a shell
    std::string target;  // the file it writes
    std::string note;    // what to know first, or empty
    // How that tool reads the lines (for the run of its rule in memory).
    join::LineEnds reads = join::LineEnds::LineConsole;
};

Command command_for(const Choice& choice, LineEndKind ends, const std::string& file);

// `s` quoted for a POSIX shell where it needs quoting.
std::string shell_quote(const std::string& s);

} // namespace whichjoin
