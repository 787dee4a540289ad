// whichjoin --apply in a real terminal (tmux): the status line on standard
// error, and the break key, which stops the run with every finished result
// kept, the partial ones removed and the summary saying where it stopped.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/apply_corpus.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/tmux_session.hpp"
#include "tests/support/whichjoin_run.hpp"

using namespace testing_support;
using namespace apply_corpus;

namespace {

bool shows(const TmuxSession& s, const std::string& text) {
    const auto rows = s.screen();
    return std::ranges::any_of(
        rows, [&text](const std::string& row) { return row.find(text) != std::string::npos; });
}

// N of the summary's "Converted N of M files".
int converted(const std::string& summary) {
    return std::stoi(summary.substr(summary.find("Converted ") + 10));
}

TEST(ApplyTerminal, TheBreakKeyStopsTheRunAndKeepsOnlyWholeResults) {
    TempDir dir;
    // Enough text that one worker is still busy when the key comes.
    write_samples(dir.file("tree"), mixed(30000));
    write_file(dir.file("run.sh"), "trap : INT\ncd '" + dir.path() + "' && '" +
                                       whichjoin_run::whichjoin_bin() +
                                       "' --apply --confidence unsure --jobs 1 tree > summary\n"
                                       "echo \"exit=$?\"\nsleep 60\n");
    TmuxSession s(100, 10, dir.file("run.sh"));
    ASSERT_TRUE(wait_for([&] { return shows(s, " of 19 files, "); })) << s.screen()[0];
    s.keys({"C-c"});
    ASSERT_TRUE(wait_for([&] { return shows(s, "exit=1"); }));
    const std::string summary = read_file(dir.file("summary"));
    EXPECT_NE(summary.find("Stopped by SIGINT (the break key): "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" not done (no partial result is left); a re-run finishes them:"),
              std::string::npos);
    EXPECT_EQ(temporaries(dir.file("tree")), std::vector<std::string>{});
    // The status line was put away: the row holds the shell's words only.
    EXPECT_FALSE(shows(s, "whichjoin: ")) << s.screen()[0];
    // What was finished is kept: the re-run does the rest only.
    const RunResult rerun = apply(dir.path(), {"--apply", "--confidence", "unsure", "tree"});
    EXPECT_EQ(rerun.status, 0) << rerun.output;
    EXPECT_EQ(converted(summary) + converted(rerun.output), 19) << summary << rerun.output;
}

} // namespace
