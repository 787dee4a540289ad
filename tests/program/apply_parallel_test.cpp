// The README's recipes for more machines, run for real with GNU parallel:
// its --ssh names a stand-in that runs the command here, as ssh runs it
// on a host, so that the files go through rsync and come back.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/apply_corpus.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_run.hpp"

using namespace testing_support;
using namespace apply_corpus;

namespace {

// ssh HOST COMMAND...: the options and the host passed over, the command
// run by the shell, as sshd runs it.
constexpr const char* kStandInSsh = R"(#!/bin/sh
while [ $# -gt 0 ]; do
    case "$1" in
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;
    -*) shift ;;
    *) break ;;
    esac
done
shift
[ "$1" = "--" ] && shift
exec sh -c "$*"
)";

bool installed(const std::string& program) {
    TempDir dir;
    return whichjoin_run::shell(dir, "command -v " + program).status == 0;
}

std::map<std::string, std::string> results(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& [name, bytes] : snapshot(dir))
        if (name.ends_with("~")) out[name] = bytes;
    return out;
}

TEST(ApplyParallel, TheRecipesForMoreMachinesGiveWhatOneMachineGives) {
    if (!installed("parallel") || !installed("rsync"))
        GTEST_SKIP() << "GNU parallel and rsync (Debian packages parallel, rsync) are needed";
    const auto samples = mixed(60);
    TempDir here;
    write_samples(here.file("texts"), samples);
    ASSERT_EQ(apply(here.path(), {"--apply", "--confidence", "unsure", "texts"}).status, 0);
    const auto expected = results(here.path());
    ASSERT_FALSE(expected.empty());

    const std::vector<std::string> recipes = {
        // A shared folder.
        "find texts -type f -print0 | parallel -0 -n 5 --ssh \"$PWD/ssh\" -S 2/one -S 2/two "
        "--workdir \"$PWD\" whichjoin --apply --confidence unsure --jobs 1",
        // The files sent and the results brought back.
        "find texts -type f -print0 | RSYNC_OLD_ARGS=1 parallel -0 --ssh \"$PWD/ssh\" -S 2/one "
        "-S 2/two --workdir ... --trc '{=s/.$/~/=}' whichjoin --apply --confidence unsure {}",
    };
    for (const std::string& recipe : recipes) {
        SCOPED_TRACE(recipe);
        TempDir dir;
        write_samples(dir.file("texts"), samples);
        write_file(dir.file("ssh"), kStandInSsh);
        ASSERT_EQ(::chmod(dir.file("ssh").c_str(), 0755), 0);
        // The stand-in's "hosts" share this machine's home: keep parallel's files in the test's.
        // parallel runs each job with $SHELL, and without one (a bare environment, as under
        // some CI runners) runs nothing and still exits 0: a login always has one.
        const RunResult r =
            whichjoin_run::shell(dir, "HOME=\"$PWD\"; SHELL=/bin/sh; export HOME SHELL; " + recipe);
        EXPECT_EQ(r.status, 0) << r.output << r.errors;
        EXPECT_EQ(results(dir.path()), expected);
    }
}

} // namespace
