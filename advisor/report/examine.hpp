#pragma once
// Everything whichjoin finds out about one file, in one sequential pass:
// the shape, the picture, the advice and the hyphen joins of each rule.

#include <cstdint>
#include <memory>
#include <string>

#include "advisor/hyphens/join_ledger.hpp"
#include "advisor/model/advice.hpp"
#include "advisor/model/text_pass.hpp"
#include "advisor/report/command.hpp"
#include "advisor/scan/encoding.hpp"
#include "advisor/scan/survey.hpp"
#include "core/error_slot.hpp"

namespace whichjoin {

struct ParagraphStats {
    std::uint64_t paragraphs = 0;
    std::uint64_t median = 0;  // bytes, to within an eighth of a power of two
    std::uint64_t longest = 0; // bytes
};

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
    bool second_pass = true; // the advised rule's paragraphs and joins are known (always)
    PassResult pass;         // what every candidate would make of the text
    ParagraphStats result;
    JoinReport joins;
};

// Why a file could not be examined: an errno value, or one of these, which
// lie below every errno value.
enum ExamineFailure : int {
    kNotText = -1,     // it holds NUL or other control bytes
    kEmptyFile = -2,   // a regular file of no byte
    kEmptyInput = -3,  // a pipe or device that gave no byte
    kOutOfMemory = -4, // memory ran out while this file was examined
};

// What a failure number says, for the report and the message.
std::string failure_text(int error);

// Examines the file; a file that cannot be examined leaves its failure
// number in `error`.
void examine(const std::string& name, FileReport& report, join::ErrorSlot& error);

} // namespace whichjoin
