#pragma once
// The part that every join run shares: read the source line by line, hand
// each line to the paragraph rule, put the piece it yields into the sink.
//
// The contract between the loop and a run:
//   - The loop checks every operation at once: after the end test
//     (Site::EndTest), after each read (Site::ReadLine) and after each
//     written piece (Site::WritePiece), with check(run, site, error).
//   - check(run, site, error) returns when error is 0 and otherwise calls
//     run.fail(site, error). fail() reports and ends the process; it never
//     returns. So the first failed check is the last thing the run does.
//   - finish() is called only after the whole source went through without a
//     failed check; it is never called after fail().
//   - Memory that runs out, wherever it is asked for (a held line, a
//     conversion set up at start), fails at Site::OutOfMemory; run_tool()
//     does that from the new-handler.

#include <concepts>
#include <type_traits>

#include "core/join_flags.hpp"
#include "core/line.hpp"
#include "core/piece.hpp"
#include "core/piece_sink.hpp"

namespace join {

// A paragraph rule: pure, the line and the flags in, the piece out. The
// piece's text points into the line it was given.
template <class Rule>
concept ParagraphRule = std::copy_constructible<Rule> &&
    requires(const Rule& rule, Line line, JoinFlags& flags) {
    { rule(line, flags) } -> std::same_as<Piece>;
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

// A sink that can fail, checked after every piece.
template <class Sink>
concept CheckedSink = PieceSink<Sink> && requires(Sink& sink) {
    { sink.take_error() } -> std::same_as<int>;
};

// A join run, as the loop drives it (see the contract above). `fail` must be
// declared [[noreturn]]; a concept cannot require that.
template <class Run>
concept JoinRun = std::is_enum_v<typename Run::Site> &&
    requires(Run& run, typename Run::Site site, int error) {
    // The check sites that the loop and the memory failure use.
    { Run::Site::EndTest } -> std::convertible_to<typename Run::Site>;
    { Run::Site::ReadLine } -> std::convertible_to<typename Run::Site>;
    { Run::Site::WritePiece } -> std::convertible_to<typename Run::Site>;
    { Run::Site::OutOfMemory } -> std::convertible_to<typename Run::Site>;
    { run.source() } -> LineSource;
    { run.target() } -> CheckedSink;
    run.before_line();
    run.fail(site, error);
    run.finish();
};

// The one check of every run: nothing when `error` is 0, else the run's
// failure path, which does not return.
template <class Run> void check(Run& run, typename Run::Site site, int error) {
    if (error != 0) run.fail(site, error);
}

// One step of the loop: the rule's piece for `line`, put into `sink`.
template <ParagraphRule Rule, PieceSink Sink>
void join_line(Line line, const Rule& rule, JoinFlags& flags, Sink& sink) {
    sink.write(rule(line, flags));
}

template <JoinRun Run, ParagraphRule Rule> void join_all_lines(Run& run, const Rule& rule) {
    auto& source = run.source();
    auto& target = run.target();
    JoinFlags flags;
    for (;;) {
        const bool end = source.at_end();
        check(run, Run::Site::EndTest, source.take_error());
        if (end) break;
        run.before_line();
        // Valid until the next call on the source: the piece is written first.
        const Line line = source.read_line();
        check(run, Run::Site::ReadLine, source.take_error());
        join_line(line, rule, flags, target);
        check(run, Run::Site::WritePiece, target.take_error());
    }
}

} // namespace join
