#pragma once
// The join run of the line-console tools, from the command line to the exit
// status, generic over the paragraph rule.

#include <cstdint>
#include <new>
#include <string>

#include "check_site.hpp"
#include "command_line.hpp"
#include "console_out.hpp"
#include "fault.hpp"
#include "join_flags.hpp"
#include "source_reader.hpp"
#include "target_writer.hpp"

namespace join {

class LineConsoleRun {
  public:
    explicit LineConsoleRun(const ToolInfo& tool);

    // The dialogue and the opening of both files. False when argument 1
    // asked for --help or --version, which has been answered.
    bool start(int argc, char** argv);
    // Closes the target, then the source, and writes the sign-off banner.
    void finish();

    SourceReader& source() { return *source_; }
    TargetWriter& target() { return target_; }
    std::uint16_t paragraph_limit() const { return limit_; }

    // Stops the run through the failure path when `error` is not 0.
    void check(CheckSite site, int error) {
        if (error != 0) fail(site, error);
    }
    [[noreturn]] void fail(CheckSite site, int error);

  private:
    ToolInfo tool_;
    std::uint16_t limit_ = 0;
    ConsoleOut out_;
    SourceReader console_in_{LineEnds::LineConsole};
    SourceReader file_in_{LineEnds::LineConsole};
    SourceReader* source_ = &console_in_;
    TargetWriter target_;
};

// Runs the whole tool; `rule(line, limit, flags)` gives the piece of a line.
template <class Rule> int run_line_console(int argc, char** argv, const ToolInfo& tool, Rule rule) {
    LineConsoleRun run(tool);
    try {
        if (!run.start(argc, argv)) return 0;
        SourceReader& source = run.source();
        TargetWriter& target = run.target();
        const std::uint16_t limit = run.paragraph_limit();
        JoinFlags flags;
        for (;;) {
            const bool end = source.at_end();
            run.check(CheckSite::EndTest, source.take_error());
            if (end) break;
            const Line line = source.read_line();
            run.check(CheckSite::ReadLine, source.take_error());
            target.write(rule(line, limit, flags));
            run.check(CheckSite::WritePiece, target.take_error());
        }
        run.finish();
    } catch (const std::bad_alloc&) {
        run.fail(CheckSite::HoldLine, kOutOfMemory);
    }
    return 0;
}

} // namespace join
