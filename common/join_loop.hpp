#pragma once
// The part that every join run shares: read the source line by line, hand
// each line to the paragraph rule, append the piece it yields. `Run` names
// its checks through Run::Site and may act before each line (the screen
// shows its count there). Its source reads like a SourceReader.

#include <new>

#include "fault.hpp"
#include "join_flags.hpp"
#include "line.hpp"
#include "memory_reserve.hpp"
#include "source_reader.hpp"
#include "standard_descriptors.hpp"
#include "target_writer.hpp"

namespace join {

template <class Run, class Rule> void join_all_lines(Run& run, Rule& rule) {
    auto& source = run.source();
    TargetWriter& target = run.target();
    const auto limit = run.paragraph_limit();
    JoinFlags flags;
    for (;;) {
        const bool end = source.at_end();
        run.check(Run::Site::EndTest, source.take_error());
        if (end) break;
        run.before_line();
        const Line line = source.read_line();
        run.check(Run::Site::ReadLine, source.take_error());
        target.write(rule(line, limit, flags));
        run.check(Run::Site::WritePiece, target.take_error());
    }
}

// The whole run: the dialogue and the opening, the lines, the closing. A
// line too long to hold ends it through the failure path.
template <class Run, class Rule> int run_join(Run& run, int argc, char** argv, Rule rule) {
    try {
        if (!run.start(argc, argv)) return 0;
        join_all_lines(run, rule);
        run.finish();
    } catch (const std::bad_alloc&) {
        run.fail(Run::Site::HoldLine, kOutOfMemory);
    }
    return 0;
}

// Where memory runs out, operator new calls the failure path of the run at
// once, with nothing thrown: it works in any place, constructors and
// destructors included, and needs no memory for an exception.
template <class Run, class Tool> struct MemoryFailure {
    static inline Run* run = nullptr;
    static inline const Tool* tool = nullptr;
    static inline bool failing = false;

    static void handle() {
        if (run && !failing) {
            failing = true;
            run->fail(Run::Site::HoldLine, kOutOfMemory);
        }
        // Before the run exists, or its failure path ran out too: the report alone.
        Run::fail_at_start(*tool, Run::Site::HoldLine, kOutOfMemory);
    }
};

// The whole tool. Closed standard descriptors get their placeholders before
// anything is opened.
template <class Run, class Tool, class Rule>
int run_tool(int argc, char** argv, const Tool& tool, Rule rule) {
    hold_closed_standard_descriptors();
    using Failure = MemoryFailure<Run, Tool>;
    Failure::tool = &tool;
    std::set_new_handler(Failure::handle);
    reserve_failure_memory();
    Run run(tool);
    Failure::run = &run;
    return run_join(run, argc, argv, rule);
}

} // namespace join
