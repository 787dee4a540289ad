#pragma once
// The join run of the line-console tools, from the command line to the exit
// status, with the rule that the tool's catalogue entry names.

#include <cstdint>
#include <string>

#include "console/command_line.hpp"
#include "console/console_out.hpp"
#include "core/join_loop.hpp"
#include "core/tool_info.hpp"
#include "io/join_files.hpp"
#include "line_console/check_site.hpp"
#include "process/run_tool.hpp"

namespace join {

class LineConsoleRun {
  public:
    explicit LineConsoleRun(const ToolInfo& tool);

    // The dialogue and the opening of both files. False when argument 1
    // asked for --help or --version, which has been answered.
    bool start(int argc, char** argv);
    // Closes the target, then the source, and writes the sign-off banner.
    void finish();

    using Site = CheckSite;
    SourceReader& source() { return files_.source(); }
    TargetWriter& target() { return files_.target(); }
    void before_line() {}
    std::uint16_t paragraph_limit() const { return limit_; }

    [[noreturn]] void fail(CheckSite site, int error) { fail_at_start(tool_, site, error); }
    // The failure path itself: the exception report and exit status 1. It
    // allocates nothing, so it also reports memory that has run out.
    [[noreturn]] static void fail_at_start(const ToolInfo& tool, CheckSite site, int error);

  private:
    ToolInfo tool_;
    std::uint16_t limit_ = 0;
    ConsoleOut out_;
    JoinFiles files_{LineEnds::LineConsole};
};

// Runs the whole tool, to its exit.
inline void run_line_console(int argc, char** argv, const ToolInfo& tool) {
    run_tool<LineConsoleRun>(argc, argv, tool);
}

} // namespace join
