#pragma once
// A joiner's process from start to exit: the standard descriptors held, the
// memory for the failure path kept, the run built from the tool's catalogue
// entry, its dialogue, the join of every line with the tool's rule, and the
// closing.

#include <clocale>
#include <concepts>
#include <cstdint>
#include <new>

#include "core/join_loop.hpp"
#include "core/tool_info.hpp"
#include "io/fault.hpp"
#include "io/memory_reserve.hpp"
#include "io/standard_descriptors.hpp"
#include "process/program_name.hpp"
#include "rules/rule_kind.hpp"

namespace join {

// A join run that a tool's entry makes, with a failure path that works
// before the run exists. start() holds the dialogue and opens the files
// (false when there is nothing to join); paragraph_limit() is what the
// dialogue asked for the rule (0 when it asked nothing).
template <class Run>
concept ToolRun = JoinRun<Run> && std::constructible_from<Run, const ToolInfo&> &&
    requires(Run& run, const Run& done, int argc, char** argv, const ToolInfo& tool,
             typename Run::Site site, int error) {
    { run.start(argc, argv) } -> std::same_as<bool>;
    { done.paragraph_limit() } -> std::same_as<std::uint16_t>;
    Run::fail_at_start(tool, site, error);
};

// Where memory runs out, operator new calls the failure path of the run at
// once, with nothing thrown: it works in any place, constructors and
// destructors included, and needs no memory for an exception.
template <ToolRun Run> struct MemoryFailure {
    static inline Run* run = nullptr;
    static inline const ToolInfo* tool = nullptr;
    static inline bool failing = false;

    [[noreturn]] static void handle() {
        if (run && !failing) {
            failing = true;
            run->fail(Run::Site::OutOfMemory, kOutOfMemory);
        }
        // Before the run exists, or its failure path ran out too: the report alone.
        Run::fail_at_start(*tool, Run::Site::OutOfMemory, kOutOfMemory);
    }
};

// The whole tool. Closed standard descriptors get their placeholders before
// anything is opened; every line is joined with the rule of the tool's
// entry, made with the limit that the dialogue asked.
template <ToolRun Run> void run_tool(int argc, char** argv, const ToolInfo& tool) {
    ProgramName::find(tool.name);
    hold_closed_standard_descriptors();
    ignore_write_signals();
    // The terminal's character set, which the console and the screen ask for.
    std::setlocale(LC_CTYPE, "");
    using Failure = MemoryFailure<Run>;
    Failure::tool = &tool;
    std::set_new_handler(Failure::handle);
    reserve_failure_memory();
    Run run(tool);
    Failure::run = &run;
    if (!run.start(argc, argv)) return;
    with_rule(tool.rule, run.paragraph_limit(),
              [&run](const auto& rule) { join_all_lines(run, rule); });
    run.finish();
}

} // namespace join
