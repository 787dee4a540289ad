#pragma once
// The part that every join run shares: read the source line by line, hand
// each line to the paragraph rule, append the piece it yields. `Run` names
// its checks through Run::Site and may act before each line (the screen
// shows its count there).

#include <new>

#include "fault.hpp"
#include "join_flags.hpp"
#include "line.hpp"
#include "source_reader.hpp"
#include "target_writer.hpp"

namespace join {

template <class Run, class Rule> void join_all_lines(Run& run, Rule& rule) {
    SourceReader& source = run.source();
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

} // namespace join
