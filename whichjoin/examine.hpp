#pragma once
// Everything whichjoin finds out about one file: one pass for the shape,
// the picture and the advice, and a second one (for a file that can be read
// twice) that runs the advised rule in memory and checks its hyphen joins.

#include <cstdint>
#include <memory>
#include <string>

#include "whichjoin/advice.hpp"
#include "whichjoin/command.hpp"
#include "whichjoin/encoding.hpp"
#include "whichjoin/rule_run.hpp"
#include "whichjoin/survey.hpp"

namespace whichjoin {

struct FileReport {
    std::string name;
    bool regular = false; // a regular file (not a pipe, a FIFO or a device)
    std::uint64_t size = 0;
    LineEndKind line_ends = LineEndKind::None;
    std::uint64_t crlf = 0, lone_lf = 0, lone_cr = 0;
    std::int64_t ctrl_z = -1;   // where a Ctrl-Z ends the input, or -1
    bool ctrl_z_inside = false; // a Ctrl-Z inside a line (data to the line-console tools)
    Encoding encoding = Encoding::Cp866;
    join::LineEnds analysed_as = join::LineEnds::LineConsole;
    std::unique_ptr<Survey> survey = std::make_unique<Survey>();
    Estimate estimate;
    Command command;
    bool second_pass = false; // false for a pipe, which can be read only once
    ParagraphStats result;
    JoinReport joins;
};

// A large file is read in parts side by side, at least this large each.
struct ExamineOptions {
    std::uint64_t part_size = std::uint64_t{4} << 20;
    unsigned max_parts = 16;
};

// Examines the file; returns the reason it could not be examined, or "".
std::string examine(const std::string& name, FileReport& report,
                    const ExamineOptions& options = {});

} // namespace whichjoin
