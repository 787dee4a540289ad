// Faults caused for real on the built programs: each gives its report and
// exit code, and no file that the run was not writing changes.

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "run_process.hpp"

using namespace testing_support;

namespace {

const std::string kGapjoin = GAPJOIN_BIN;
const std::string kGapjoinScreen = GAPJOIN_SCREEN_BIN;
const std::string kLenjoinScreen = LENJOIN_SCREEN_BIN;

// The tool's report, without the digits that tell the check site.
std::string report_kind(const std::string& tool, const std::string& out) {
    // The console tool's first output line is dropped and the rest is compared whole. Output
    // without a line feed comes back as it is, so a missing report shows up in the failed
    // comparison.
    if (tool == kGapjoin) {
        const auto nl = out.find('\n');
        return nl == std::string::npos ? out : out.substr(nl + 1);
    }
    return out.substr(0, std::min<std::size_t>(out.size(), 17)); // "Runtime error NNN"
}

RunResult run_in(const std::string& dir, std::vector<std::string> argv, RunOptions options = {}) {
    options.cwd = dir;
    // The screen tools run in a new session, which has no controlling terminal; -w makes setsid
    // wait for the tool and hand on its exit code.
    if (argv[0] != kGapjoin) argv.insert(argv.begin(), {"/usr/bin/setsid", "-w"});
    return run_process(argv, options);
}

std::string big_source() {
    std::string src;
    std::mt19937 rng(7);
    // Grows to at least 24 MiB, so that a run lasts long enough to be killed part way. The seed is
    // fixed, and each line opens with two blanks, which gives the rules leading blanks to trim.
    while (src.size() < (24u << 20)) {
        const int words = 3 + static_cast<int>(rng() % 9);
        for (int w = 0; w < words; ++w)
            src +=
                (w ? " " : "  ") + std::string(1 + rng() % 9, 'a' + static_cast<char>(rng() % 26));
        // About one line in five ends in a hyphen; of the others, about one in seven is followed
        // by an empty line. Hyphen removal and paragraph ends thus both occur throughout the text.
        src += rng() % 5 == 0 ? "-\r\n" : rng() % 7 == 0 ? "\r\n\r\n" : "\r\n";
    }
    return src;
}

} // namespace

TEST(Faults, KilledAtRandomPointsLeavesSourceAndAPrefix) {
    TempDir dir;
    const std::string src = big_source();
    write_file(dir.file("book.txt"), src);
    for (const auto& tool : {kGapjoin, kLenjoinScreen}) {
        RunOptions complete;
        complete.input = "60\n";
        // An undisturbed run comes first, as its target is what the killed runs are measured
        // against. It must be read before the loop, because those runs write to the same book.tx~.
        ASSERT_EQ(run_in(dir.path(), {tool, "book.txt"}, complete).status, 0);
        const std::string full = read_file(dir.file("book.tx~"));
        std::mt19937 rng(42);
        int cut_short = 0;
        for (int i = 0; i < 6; ++i) {
            RunOptions options;
            options.input = "60\n";
            // Gives a delay from 5 to 254 ms.
            options.kill_after_ms = 5 + static_cast<int>(rng() % 250);
            const auto r = run_in(dir.path(), {tool, "book.txt"}, options);
            const std::string part = read_file(dir.file("book.tx~"));
            // A target longer than the full text fails here too, since compare() then sees strings
            // of different length. An empty target passes: a run may be killed before its first
            // write.
            EXPECT_EQ(full.compare(0, part.size(), part), 0)
                << tool << " killed after " << options.kill_after_ms << " ms";
            // A run that ends before its delay is over does not count as cut short; its complete
            // target still passes the prefix check.
            if (r.status == 128 + SIGKILL) ++cut_short;
        }
        EXPECT_GT(cut_short, 0) << tool << ": no run was killed mid-way";
        EXPECT_TRUE(read_file(dir.file("book.txt")) == src) << tool;
    }
}

TEST(Faults, DiskFullAndFileSizeLimitOnTheScreen) {
    TempDir dir;
    std::string src;
    for (int i = 0; i < 3000; ++i)
        src += "word " + std::to_string(i) + "\r\n";
    write_file(dir.file("a.txt"), src);
    RunOptions limited;
    // Allows 2560 bytes, while the joined text needs more than 28,000, so the limit is met early
    // in the run.
    limited.file_size_limit = 128 * 20;
    const auto r = run_in(dir.path(), {kGapjoinScreen, "a.txt"}, limited);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(report_kind(kGapjoinScreen, r.output), "Runtime error 101");
    const std::string written = read_file(dir.file("a.tx~"));
    EXPECT_EQ(written.size(), 128u * 20); // whole blocks only
    EXPECT_EQ(written.substr(0, 7), " word 0");

    // The partial target has to go first, because symlink() fails on an existing name. Every write
    // to /dev/full then fails with "no space left", which must end in the same code 101 as the
    // size limit.
    ASSERT_EQ(unlink(dir.file("a.tx~").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", dir.file("a.tx~").c_str()), 0);
    const auto full = run_in(dir.path(), {kGapjoinScreen, "a.txt"});
    EXPECT_EQ(full.status, 101);
    EXPECT_EQ(read_file(dir.file("a.txt")), src);
}

TEST(Faults, OpeningFailuresChangeNoFile) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> prepare;
        std::string source;
        std::string console_report; // gapjoin's second line
        int screen_code;
        bool as_nobody = false;
    };
    // Two cases turn on lengths. The name of 5000 bytes is more than Linux takes for a path. The
    // last path has 200 + 1 + 200 + 6 = 407 bytes with no component above 200, so the host finds
    // only a missing directory, yet the report is still "Invalid filename."
    const std::vector<Case> cases = {
        {"source is a directory", [](TempDir& d) { mkdir(d.file("d.txt").c_str(), 0755); }, "d.txt",
         "File access denied.\r\n", 5},
        {"target directory not writable",
         [](TempDir& d) {
             mkdir(d.file("ro").c_str(), 0755);
             write_file(d.file("ro/a.txt"), "text\r\n");
             chmod(d.file("ro").c_str(), 0555);
             chmod(d.path().c_str(), 0777);
         },
         "ro/a.txt", "File access denied.\r\n", 5, true},
        {"name too long for the host", [](TempDir&) {}, std::string(5000, 'n'),
         "Invalid filename.\r\n", 3},
        {"missing directory on a long path", [](TempDir&) {},
         std::string(200, 'p') + "/" + std::string(200, 'q') + "/a.txt", "Invalid filename.\r\n",
         3},
    };
    for (const auto& tool : {kGapjoin, kGapjoinScreen}) {
        for (const auto& c : cases) {
            TempDir dir;
            c.prepare(dir);
            // Taken after prepare(), so that the directories and files of the case itself do not
            // count as changes.
            const auto before = snapshot(dir.path());
            RunOptions options;
            // Root passes over permission bits, so the read-only directory refuses the target only
            // when the tool runs as another user. That user must also get through the temporary
            // directory, which is why the case opens it with mode 0777.
            options.as_nobody = c.as_nobody;
            const auto r = run_in(dir.path(), {tool, c.source}, options);
            if (tool == kGapjoin) {
                EXPECT_EQ(r.status, 1) << c.what;
                EXPECT_EQ(report_kind(tool, r.output), c.console_report) << c.what;
            } else {
                // The screen tool tells the kinds of failure apart by exit code, where the console
                // tool exits with 1 for each and tells them apart in its text.
                EXPECT_EQ(r.status, c.screen_code) << c.what;
            }
            EXPECT_EQ(snapshot(dir.path()), before) << tool << ": " << c.what;
        }
    }
}

TEST(Faults, AwkwardNamesAreTakenWhole) {
    std::string deep;
    for (int i = 0; i < 19; ++i)
        deep += std::string(200, static_cast<char>('a' + i)) + "/";
    // Brings the path to its 4000 bytes: 19 * 201 = 3819, then 173 here and 8 for "file.txt". Each
    // component stays below the usual 255-byte limit for a name, and room is left for the
    // temporary directory in front.
    deep += std::string(172, 't') + "/";
    const std::vector<std::string> names = {
        "with blanks.txt", "new\nline.txt", "-leading-dash.txt", "bad\xff\xfe utf8.txt",
        deep + "file.txt", // a path of 4000 bytes
    };
    for (const auto& tool : {kGapjoin, kGapjoinScreen}) {
        for (const auto& name : names) {
            TempDir dir;
            const auto slash = name.find_last_of('/');
            if (slash != std::string::npos) {
                // Only the deep name holds a slash, and it consists of letters, slashes and a dot,
                // so the single quotes are enough for the shell.
                const std::string mkdir_p = "mkdir -p '" + dir.file(name.substr(0, slash)) + "'";
                ASSERT_EQ(std::system(mkdir_p.c_str()), 0);
            }
            write_file(dir.file(name), "one\r\ntwo\r\n");
            write_file(dir.file("bystander.txt"), "untouched");
            auto before = snapshot(dir.path());
            const auto r = run_in(dir.path(), {tool, name});
            EXPECT_EQ(r.status, 0) << tool << " [" << name.substr(0, 40) << "]";
            // The target's name is the source's with its last character replaced: "with
            // blanks.txt" gives "with blanks.tx~".
            const std::string target = name.substr(0, name.size() - 1) + "~";
            EXPECT_EQ(read_file(dir.file(target)), " one two") << name.substr(0, 40);
            auto after = snapshot(dir.path());
            // With the target taken out, the two snapshots must be equal, which shows that source
            // and bystander are unchanged and that no file appeared under a shortened or altered
            // name.
            after.erase(target);
            EXPECT_EQ(after, before) << name.substr(0, 40);
        }
    }
}
