#pragma once
// The part that every join run shares: read the source line by line, hand
// each line to the paragraph rule, append the piece it yields.
//
// The contract between the loop and a run:
//   - The loop checks every operation at once: after the end test
//     (Site::EndTest), after each read (Site::ReadLine) and after each
//     written piece (Site::WritePiece), with run.check(site, error).
//   - check(site, error) returns when error is 0 and otherwise calls
//     fail(site, error). fail() reports and ends the process; it never
//     returns. So the first failed check is the last thing the run does.
//   - finish() is called only after the whole source went through without a
//     failed check; it is never called after fail().
//   - A line too long to hold fails at Site::HoldLine.

#include <concepts>
#include <cstdint>
#include <new>
#include <type_traits>

#include "fault.hpp"
#include "join_flags.hpp"
#include "line.hpp"
#include "memory_reserve.hpp"
#include "piece.hpp"
#include "standard_descriptors.hpp"
#include "target_writer.hpp"

namespace join {

// A paragraph rule: pure, the line and the flags in, the piece out. The
// piece's text points into the line it was given.
template <class Rule>
concept ParagraphRule = std::copy_constructible<Rule> &&
    requires(Rule& rule, Line line, std::uint16_t limit, JoinFlags& flags) {
    { rule(line, limit, flags) } -> std::same_as<Piece>;
};

// What the loop reads: a SourceReader, or a source that reads like one. The
// Line of read_line() stays valid until the next call on the source.
template <class Source>
concept LineSource = requires(Source& source) {
    { source.at_end() } -> std::same_as<bool>;
    { source.read_line() } -> std::same_as<Line>;
    { source.take_error() } -> std::same_as<int>;
    source.close();
};

// A join run, as the loop drives it (see the contract above). `fail` must be
// declared [[noreturn]]; a concept cannot require that.
template <class Run>
concept JoinRun = std::is_enum_v<typename Run::Site> &&
    requires(Run& run, int argc, char** argv, typename Run::Site site, int error) {
    // The check sites that the loop and the memory failure use.
    { Run::Site::EndTest } -> std::convertible_to<typename Run::Site>;
    { Run::Site::ReadLine } -> std::convertible_to<typename Run::Site>;
    { Run::Site::WritePiece } -> std::convertible_to<typename Run::Site>;
    { Run::Site::HoldLine } -> std::convertible_to<typename Run::Site>;
    // The dialogue and the opening; false when there is nothing to join.
    { run.start(argc, argv) } -> std::same_as<bool>;
    { run.source() } -> LineSource;
    { run.target() } -> std::same_as<TargetWriter&>;
    { run.paragraph_limit() } -> std::convertible_to<std::uint16_t>;
    run.before_line();
    run.check(site, error);
    run.fail(site, error);
    run.finish();
};

// A join run that a tool description makes, with a failure path that works
// before the run exists.
template <class Run, class Tool>
concept ToolRun = JoinRun<Run> && std::constructible_from<Run, const Tool&> &&
    requires(const Tool& tool, typename Run::Site site, int error) {
    Run::fail_at_start(tool, site, error);
};

template <JoinRun Run, ParagraphRule Rule> void join_all_lines(Run& run, Rule& rule) {
    auto& source = run.source();
    TargetWriter& target = run.target();
    const std::uint16_t limit = run.paragraph_limit();
    JoinFlags flags;
    for (;;) {
        const bool end = source.at_end();
        run.check(Run::Site::EndTest, source.take_error());
        if (end) break;
        run.before_line();
        // Valid until the next call on the source: the piece is written first.
        const Line line = source.read_line();
        run.check(Run::Site::ReadLine, source.take_error());
        target.write(rule(line, limit, flags));
        run.check(Run::Site::WritePiece, target.take_error());
    }
}

// The whole run: the dialogue and the opening, the lines, the closing. A
// line too long to hold ends it through the failure path.
template <JoinRun Run, ParagraphRule Rule>
int run_join(Run& run, int argc, char** argv, Rule rule) {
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
template <class Run, class Tool>
requires ToolRun<Run, Tool>
struct MemoryFailure {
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
template <class Run, class Tool, ParagraphRule Rule>
requires ToolRun<Run, Tool>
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
