// whichjoin --apply when things go wrong: killed at any moment, a full
// disk, two runs on one tree at once. No half-written file is ever left
// under a result's name, and a re-run finishes the work.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/support/apply_corpus.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_run.hpp"

using namespace testing_support;
using namespace apply_corpus;

namespace {

// The tests here share these options and append their own jobs, output folder and paths. Each
// builds a tree of samples and disturbs a run, by a kill, a lock held by someone else, a disk that
// fills or a second run. The three on the big corpus then compare what is left with the results of
// an undisturbed run of the same samples. Temporaries are checked apart, since their names do not
// end in "~" and so never count as results.
const std::vector<std::string> kArgs = {"--apply", "--confidence", "unsure"};

// The results of a clean run of `samples`, by their names relative to the tree.
std::map<std::string, std::string> clean_results(const std::vector<Sample>& samples) {
    TempDir dir;
    write_samples(dir.path(), samples);
    std::vector<std::string> args = kArgs;
    args.insert(args.end(), {"."});
    const RunResult r = apply(dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.output;
    std::map<std::string, std::string> results;
    for (const auto& [name, bytes] : snapshot(dir.path()))
        if (name.ends_with("~")) results[name] = bytes;
    // One result for each sample: were two sources to share a target name, the map would come out
    // smaller than the list and the comparisons built on it would miss a file.
    EXPECT_EQ(results.size(), samples.size());
    return results;
}

// Every file under `dir` with a result's name is whole; returns how many there are.
std::size_t expect_whole_results(const std::string& dir,
                                 const std::map<std::string, std::string>& clean) {
    // The count covers every name ending in "~", known or not. Because an unknown name is already
    // a failure, a count equal to clean.size() means that exactly the clean run's results are
    // there.
    std::size_t n = 0;
    for (const auto& [name, bytes] : snapshot(dir)) {
        if (!name.ends_with("~")) continue;
        ++n;
        const auto it = clean.find(name);
        if (it == clean.end())
            ADD_FAILURE() << "a result that no clean run makes: " << name;
        else
            EXPECT_EQ(bytes, it->second) << name << " is not whole";
    }
    return n;
}

TEST(ApplyFaults, KilledAtAnyMomentLeavesNoPartialResultAndARerunFinishes) {
    const auto samples = mixed(400);
    const auto clean = clean_results(samples);
    TempDir dir;
    write_samples(dir.path(), samples);
    std::vector<std::string> args = kArgs;
    args.insert(args.end(), {"--jobs", "2", "."});
    // How long a whole run takes here, so that the kills fall inside one.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(apply(dir.path(), args).status, 0);
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    std::mt19937 random(20240527);
    // Both ends are included, so a whole run of 850 ms gives kills from 0 to 850 ms. The floor of
    // 2 keeps some spread when the run took less than 2 ms.
    std::uniform_int_distribution<int> moment(0, static_cast<int>(std::max<long>(whole, 2)));
    // Only finished results are unlinked on the even rounds. The temporaries of killed runs stay
    // in the tree, so later rounds and the last run have to cope with them.
    for (int run = 0; run < 40; ++run) {
        // Every other run starts afresh; the others resume what the last one left.
        if (run % 2 == 0)
            for (const auto& [name, bytes] : clean)
                (void)::unlink(dir.file(name).c_str());
        RunOptions o;
        o.kill_after_ms = moment(random);
        (void)apply(dir.path(), args, o);
        // The count is dropped here, as a killed run may have finished any number of files; what
        // must hold after each kill is that those present are whole.
        expect_whole_results(dir.path(), clean);
    }
    const RunResult last = apply(dir.path(), args);
    EXPECT_EQ(last.status, 0) << last.output;
    EXPECT_EQ(expect_whole_results(dir.path(), clean), clean.size());
    // The re-run took away what the killed runs left.
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
}

TEST(ApplyFaults, ARerunRemovesOnlyTheTemporariesOfItsResultsThatNoRunHolds) {
    TempDir dir;
    write_samples(dir.path(), mixed(4));
    const std::vector<std::string> gone = {"lf/.GAPS.TX~.whichjoin-Ab3xYz"};
    // Each name misses the pattern of the one in `gone` by one thing: a suffix of three
    // characters, something after the six, no leading dot, a stem without "~", a dash among the
    // six, or a result that has no source here. The locked one fits the pattern, and must stay
    // last because kept.back() is the file locked below.
    const std::vector<std::string> kept = {
        "lf/.GAPS.TX~.whichjoin-abc",      "lf/.GAPS.TX~.whichjoin-abcdef.bak",
        "lf/GAPS.TX~.whichjoin-abcdef",    "lf/.GAPS.TX.whichjoin-abcdef",
        "lf/.GAPS.TX~.whichjoin-abc-ef",   "lf/.NOSUCH.TX~.whichjoin-abcdef",
        "lf/.RAGGED.TX~.whichjoin-Held01", // a live run's: its lock is held
    };
    for (const auto& name : gone)
        write_file(dir.file(name), "part of a result");
    for (const auto& name : kept)
        write_file(dir.file(name), "");
    // O_CLOEXEC keeps the descriptor out of the program started below, so the lock stays the
    // test's own and conflicts with any attempt of that program to take it.
    const int held = ::open(dir.file(kept.back()).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<std::string> args = kArgs;
    args.insert(args.end(), {"."});
    (void)apply(dir.path(), args);
    for (const auto& name : gone)
        EXPECT_FALSE(file_exists(dir.file(name))) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(file_exists(dir.file(name))) << name;
    ::close(held);
    // A run that finds the results done takes them away too, beside or in an output folder.
    write_file(dir.file("cr/.GAPS.TX~.whichjoin-Later1"), "part");
    (void)apply(dir.path(), args);
    EXPECT_FALSE(file_exists(dir.file("cr/.GAPS.TX~.whichjoin-Later1")));
    std::vector<std::string> out = kArgs;
    out.insert(out.end(), {"--output", "out", "cr"});
    EXPECT_EQ(apply(dir.path(), out).status, 0);
    // Planted only after a run has filled out/cr, so that the next run finds its results done and
    // still has to clear the temporary.
    write_file(dir.file("out/cr/.JUST.TX~.whichjoin-Out123"), "part");
    EXPECT_EQ(apply(dir.path(), out).status, 0);
    EXPECT_FALSE(file_exists(dir.file("out/cr/.JUST.TX~.whichjoin-Out123")));
}

// A small file system of its own, mounted for the test and taken away after.
class SmallDisk {
  public:
    SmallDisk(const std::string& at, const char* size) : at_(at) {
        // The outcome is remembered rather than asserted, since a constructor cannot skip a test;
        // the caller asks mounted(), and the destructor unmounts only what was mounted.
        mounted_ =
            ::mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree at once even if something still has a file
        // open on it.
        if (mounted_) (void)::umount2(at_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same path a second time when destroyed.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::string at_;
    bool mounted_ = false;
};

TEST(ApplyFaults, AFullDiskFailsThoseFilesAndLeavesNoPartialResult) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs takes root";
    const auto samples = mixed(400);
    const auto clean = clean_results(samples);
    TempDir dir;
    write_samples(dir.path() + "/in", samples);
    ASSERT_EQ(::mkdir(dir.file("small").c_str(), 0755), 0);
    // Declared after `dir`, so it is destroyed first and the disk is unmounted before the
    // temporary folder goes. Only the results land on it; the sources stay outside in "in".
    SmallDisk disk(dir.file("small"), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
    std::vector<std::string> args = kArgs;
    args.insert(args.end(), {"--output", "small", "in"});
    const RunResult r = apply(dir.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot write its result: No space left on device"), std::string::npos)
        << r.output;
    EXPECT_NE(r.errors.find("No space left on device"), std::string::npos) << r.errors;
    std::map<std::string, std::string> clean_in;
    // The output folder mirrors the path as named on the command line, so the clean result
    // lf/GAPS.TX~ is looked for as in/lf/GAPS.TX~ under "small".
    for (const auto& [name, bytes] : clean)
        clean_in["in/" + name] = bytes;
    const std::size_t whole = expect_whole_results(dir.file("small"), clean_in);
    // Some results fit and some did not, which shows that the disk filled up partway; with none or
    // all of them written the test would prove little.
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, clean.size());
    EXPECT_EQ(temporaries(dir.file("small")), std::vector<std::string>{});
}

TEST(ApplyFaults, TwoRunsAtOnceConvertEachFileOnce) {
    const auto samples = mixed(400);
    const auto clean = clean_results(samples);
    TempDir dir;
    write_samples(dir.path(), samples);
    std::vector<std::string> args = {whichjoin_run::whichjoin_bin()};
    args.insert(args.end(), kArgs.begin(), kArgs.end());
    args.insert(args.end(), {"--json", "--jobs", "2", "."});
    RunOptions o;
    o.cwd = dir.path();
    // Both are started before either is waited for, so that they overlap. The command line here
    // begins with the program itself, unlike the arguments given to apply().
    BackgroundRun one(args, o), two(args, o);
    const RunResult a = one.wait(), b = two.wait();
    std::map<std::string, int> converted;
    for (const RunResult* r : {&a, &b}) {
        for (const json::Value& line : json_lines(r->output)) {
            const std::string status = line["status"].text;
            if (status == "converted")
                ++converted[line["file"].text];
            else
                EXPECT_TRUE(line["reason"].text == "busy" || line["reason"].text == "done already")
                    << line["file"].text << ": " << line["why"].text;
        }
    }
    // The map holds distinct files, so its size shows that no sample was missed by both runs, and
    // the counts of 1 below show that none was converted by both.
    EXPECT_EQ(converted.size(), samples.size());
    for (const auto& [file, times] : converted)
        EXPECT_EQ(times, 1) << file;
    EXPECT_EQ(expect_whole_results(dir.path(), clean), clean.size());
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
    std::vector<std::string> again = kArgs;
    again.insert(again.end(), {"."});
    EXPECT_EQ(apply(dir.path(), again).status, 0);
}

} // namespace
