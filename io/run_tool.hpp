#pragma once
// A tool's process from start to exit: the standard descriptors held, the
// memory for the failure path kept, the run built from the tool's
// description, its dialogue, the join of every line with the tool's rule,
// and the closing.

#include <new>

#include "core/join_loop.hpp"
#include "io/fault.hpp"
#include "io/memory_reserve.hpp"
#include "io/standard_descriptors.hpp"

namespace join {

// A join run that a tool description makes, with a failure path that works
// before the run exists. start() holds the dialogue and opens the files
// (false when there is nothing to join); with_rule(f) calls f with the
// tool's rule, which may carry what the dialogue asked (the limit).
template <class Run, class Tool>
concept ToolRun = JoinRun<Run> && std::constructible_from<Run, const Tool&> &&
    requires(Run& run, int argc, char** argv, const Tool& tool, typename Run::Site site,
             int error) {
    { run.start(argc, argv) } -> std::same_as<bool>;
    Run::fail_at_start(tool, site, error);
};

// Where memory runs out, operator new calls the failure path of the run at
// once, with nothing thrown: it works in any place, constructors and
// destructors included, and needs no memory for an exception.
template <class Run, class Tool>
requires ToolRun<Run, Tool>
struct MemoryFailure {
    static inline Run* run = nullptr;
    static inline const Tool* tool = nullptr;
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
// anything is opened. `with_rule(limit, f)` calls f with the tool's rule.
template <class Run, class Tool, class WithRule>
requires ToolRun<Run, Tool>
void run_tool(int argc, char** argv, const Tool& tool, WithRule with_rule) {
    hold_closed_standard_descriptors();
    ignore_write_signals();
    using Failure = MemoryFailure<Run, Tool>;
    Failure::tool = &tool;
    std::set_new_handler(Failure::handle);
    reserve_failure_memory();
    Run run(tool);
    Failure::run = &run;
    if (!run.start(argc, argv)) return;
    with_rule(run.paragraph_limit(), [&run](const auto& rule) { join_all_lines(run, rule); });
    run.finish();
}

} // namespace join
