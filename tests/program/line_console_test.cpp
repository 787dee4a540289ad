// lenjoin and gapjoin as built, on real files in temporary directories.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "console/cp866_texts.hpp"
#include "tests/support/built_tools.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/tmux_session.hpp"

using namespace testing_support;
using join::cp866::kBanner;
using join::cp866::kLimitPrompt;
using join::cp866::kNamePrompt;

namespace {

const std::string kLenjoin = built_tools::lenjoin;
const std::string kGapjoin = built_tools::gapjoin;

std::string closing() {
    return "\r\n" + std::string(kBanner) + "\r\n";
}

std::string report(const std::string& module, const std::string& message) {
    // The code address varies by check; the rest of the report is fixed.
    return "Exception EInOutError in module " + module + " at ########.\n" + message + ".\r\n";
}

// The report with its eight address digits masked.
std::string masked(std::string out) {
    // The mark " at " is four bytes, so the digits fill at + 4 up to at + 12: "gapjoin at
    // 0040A2F0." becomes "gapjoin at ########.". Output without the mark, or cut off before the
    // eighth digit, comes back unchanged.
    const auto at = out.find(" at ");
    if (at != std::string::npos && out.size() >= at + 12) out.replace(at + 4, 8, "########");
    return out;
}

// One temporary directory per object, so its runs see each other's files. run() puts the tool in
// front as argv[0] and overwrites cwd and input in its own copy of the options; whatever a caller
// sets there is lost.
struct Files {
    TempDir dir;
    RunResult run(const std::string& tool, std::vector<std::string> args, const std::string& input,
                  RunOptions options = {}) {
        args.insert(args.begin(), tool);
        options.cwd = dir.path();
        options.input = input;
        return run_process(args, options);
    }
    std::string file(const std::string& name) const { return dir.file(name); }
};

} // namespace

// With a limit of 10, "ld and all" has exactly ten bytes and does not end the paragraph, while
// "Bye." with four does. The hyphen of "wor-" goes and the halves meet without a blank. The empty
// line is below the limit too and keeps its line end; "Next one", after a line end, gets no
// leading blank.
TEST(Lenjoin, ArgumentGivenAsksOnlyTheLimit) {
    Files f;
    write_file(f.file("BOOK.TXT"), "   Hello wor-\r\nld and all\r\nBye.\r\n\r\nNext one\r\n");
    const auto r = f.run(kLenjoin, {"BOOK.TXT"}, "10\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, std::string(kLimitPrompt) + closing());
    EXPECT_EQ(read_file(f.file("BOOK.TX~")), " Hello world and all Bye.\r\n\r\nNext one\r\n");
}

// No line is shorter than 0, so no paragraph ends and the target has no line end at all. The name
// is the whole first line, its blank included.
TEST(Lenjoin, NamePromptThenLimitPrompt) {
    Files f;
    write_file(f.file("MY BOOK.TXT"), "a\nb\n");
    const auto r = f.run(kLenjoin, {}, "MY BOOK.TXT\n0\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, std::string(kNamePrompt) + std::string(kLimitPrompt) + closing());
    EXPECT_EQ(read_file(f.file("MY BOOK.TX~")), " a b");
}

// The first line is the empty name, so the text comes from standard input too. The answer skips
// the blank line, takes 72, and " 40" is dropped with the rest of its line. "short" is then the
// first source line, and the Ctrl-Z at the start of the next one ends the source.
TEST(Lenjoin, EmptyNameReadsStandardInputAfterTheAnswer) {
    Files f;
    const auto r = f.run(kLenjoin, {}, "\n  \n 72 40\nshort\n\x1athe rest");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(f.file("~")), " short\r\n");
}

TEST(Lenjoin, InputEndedBeforeTheAnswer) {
    Files f;
    const auto r = f.run(kLenjoin, {}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(f.file("~")), "");
}

// Each line is shorter than 80 and so ends its own paragraph, which shows how the source was
// split. The literals are broken after \x1a because the f that follows would be read as a further
// hexadecimal digit.
TEST(Lenjoin, SourceLineEnds) {
    Files f;
    // CR LF, LF, a lone CR dropped, Ctrl-Z inside a line kept, Ctrl-Z at a line start ending it.
    write_file(f.file("s.txt"), "a\r\nb\nc\rd\ne\x1a"
                                "f\n\x1a"
                                "never\n");
    const auto r = f.run(kLenjoin, {"s.txt"}, "80\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(f.file("s.tx~")), " a\r\nb\r\ncd\r\ne\x1a"
                                          "f\r\n");
}

TEST(Lenjoin, MillionByteLineReachesTheRuleWhole) {
    Files f;
    const std::string line(1000000, 'w');
    write_file(f.file("big.txt"), "   " + line + "-\nend.\n");
    const auto r = f.run(kLenjoin, {"big.txt"}, "10\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(f.file("big.tx~")), " " + line + "end.\r\n");
}

// The tilde takes the place of the last byte of the source name, and of "A" nothing else is left.
TEST(Lenjoin, OneByteNameGivesTilde) {
    Files f;
    write_file(f.file("A"), "x\n");
    EXPECT_EQ(f.run(kLenjoin, {"A"}, "5\n").status, 0);
    EXPECT_EQ(read_file(f.file("~")), " x\r\n");
}

// The answer is checked before the target is created, so a bad one leaves no a.tx~ although the
// source is there.
TEST(Lenjoin, InvalidAnswerStopsBeforeAnyFile) {
    Files f;
    write_file(f.file("a.txt"), "x\n");
    const auto r = f.run(kLenjoin, {"a.txt"}, "7x\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(masked(r.output),
              std::string(kLimitPrompt) + report("lenjoin", "Invalid numeric input"));
    EXPECT_FALSE(file_exists(f.file("a.tx~")));
}

TEST(LineConsoleFailures, OpeningAndCreating) {
    struct Case {
        const char* what;
        std::function<void(Files&)> prepare;
        std::string source;
        std::string message;
        bool as_nobody = false;
    };
    const std::vector<Case> cases = {
        {"missing source", [](Files&) {}, "none.txt", "File not found"},
        {"missing directory", [](Files&) {}, "nodir/a.txt", "Invalid filename"},
        {"directory as target",
         [](Files& f) {
             write_file(f.file("a.txt"), "x\n");
             mkdir(f.file("a.tx~").c_str(), 0755);
         },
         "a.txt", "File access denied"},
        {"read-only target",
         [](Files& f) {
             write_file(f.file("a.txt"), "x\n");
             write_file(f.file("a.tx~"), "old");
             chmod(f.file("a.tx~").c_str(), 0444);
             // Open to all, so that the denial comes from the target's own mode 0444 and not from
             // the directory. The case runs as another user because root may write a read-only
             // file.
             chmod(f.dir.path().c_str(), 0777);
         },
         "a.txt", "File access denied", true},
        {"source is a directory", [](Files& f) { mkdir(f.file("d").c_str(), 0755); }, "d",
         "File access denied"},
    };
    for (const auto& c : cases) {
        Files f;
        c.prepare(f);
        RunOptions options;
        options.as_nobody = c.as_nobody;
        const auto r = f.run(kGapjoin, {c.source}, "", options);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(masked(r.output), report("gapjoin", c.message)) << c.what;
        // The cases with a.txt put their own a.tx~ in place. For the others the target name is
        // worked out here, "nodir/a.txt" giving "nodir/a.tx~" and "d" giving "~", and it must not
        // exist.
        if (c.source != "a.txt") {
            const std::string target = c.source.substr(0, c.source.size() - 1) + "~";
            EXPECT_FALSE(file_exists(f.file(target))) << c.what;
        }
    }
}

// The source has to be opened before the target is truncated; the other order would empty the
// older file on a mistyped name.
TEST(LineConsoleFailures, MissingSourceLeavesAnOlderTargetAlone) {
    Files f;
    write_file(f.file("none.tx~"), "older bytes");
    const auto r = f.run(kLenjoin, {"none.txt"}, "5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(f.file("none.tx~")), "older bytes");
}

// In all three the target is the source itself: "a~" maps to its own name, and the links give the
// same file under another name, which comparing names would miss. The refusal must come before the
// target is truncated, since that would empty the source.
TEST(LineConsoleFailures, TargetNeverTheSource) {
    const std::string src = "one\ntwo\n";
    for (const char* kind : {"tilde", "hard link", "symbolic link"}) {
        Files f;
        std::string name = "a.txt";
        if (std::string(kind) == "tilde") {
            name = "a~";
            write_file(f.file(name), src);
        } else {
            write_file(f.file(name), src);
            if (std::string(kind) == "hard link") {
                ASSERT_EQ(link(f.file(name).c_str(), f.file("a.tx~").c_str()), 0);
            } else {
                ASSERT_EQ(symlink("a.txt", f.file("a.tx~").c_str()), 0);
            }
        }
        const auto r = f.run(kGapjoin, {name}, "");
        EXPECT_EQ(r.status, 1) << kind;
        EXPECT_EQ(masked(r.output), report("gapjoin", "File access denied")) << kind;
        EXPECT_EQ(read_file(f.file(name)), src) << kind;
    }
}

// Writes to /dev/full fail with ENOSPC, 28 on Linux. The turn is a named object so that it lasts
// until the run is over.
TEST(LineConsoleFailures, FullDisk) {
    Files f;
    write_file(f.file("a.txt"), std::string(1000, 'x') + "\n");
    ASSERT_EQ(symlink("/dev/full", f.file("a.tx~").c_str()), 0);
    const DeviceFullTurn turn;
    const auto r = f.run(kGapjoin, {"a.txt"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(masked(r.output), report("gapjoin", "I/O error 28"));
}

// Without empty lines the source is one paragraph of 18890 bytes, so the limit of 4096 strikes
// mid-way. The write fails with EFBIG, 27, and SIGXFSZ is raised, which kills by default: status 1
// with a report shows that the tool outlives the signal. What was written before stays in the
// target.
TEST(LineConsoleFailures, FileSizeLimitMidRun) {
    Files f;
    std::string src, expected;
    for (int i = 0; i < 2000; ++i) {
        src += "line " + std::to_string(i) + "\n";
        expected += " line " + std::to_string(i);
    }
    write_file(f.file("a.txt"), src);
    RunOptions options;
    options.file_size_limit = 4096;
    const auto r = f.run(kGapjoin, {"a.txt"}, "", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(masked(r.output), report("gapjoin", "I/O error 27"));
    EXPECT_EQ(read_file(f.file("a.tx~")), expected.substr(0, 4096));
}

TEST(LineConsoleFailures, EachCheckHasItsOwnAddress) {
    Files f;
    write_file(f.file("a.txt"), "x\n");
    const auto bad_answer = f.run(kLenjoin, {"a.txt"}, "7x\n").output;
    const auto missing = f.run(kLenjoin, {"none"}, "5\n").output;
    ASSERT_NE(bad_answer.find(" at "), std::string::npos);
    // Thirteen bytes are " at ", the eight digits and the full stop, so just the addresses are
    // compared: one from the check of the answer, one from opening the source.
    EXPECT_NE(bad_answer.substr(bad_answer.find(" at "), 13),
              missing.substr(missing.find(" at "), 13));
}

TEST(LineConsoleFailures, ClosedStandardOutput) {
    Files f;
    write_file(f.file("a.txt"), "x\n");
    RunOptions options;
    options.close_stdout_early = true;
    const auto r = f.run(kGapjoin, {"a.txt"}, "", options);
    EXPECT_EQ(r.status, 1); // the closing line end fails its check; no death by SIGPIPE
}

// An empty line ends the paragraph but, unlike in lenjoin, leaves no empty line in the target. The
// last paragraph gets no line end, and the one after the first gets no leading blank.
TEST(Gapjoin, JoinsParagraphsAndAsksNoLimit) {
    Files f;
    write_file(f.file("g.txt"), "one\r\ntwo\r\n\r\nthree\r\ncon-\r\ntinue\r\n");
    const auto r = f.run(kGapjoin, {"g.txt"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, closing());
    EXPECT_EQ(read_file(f.file("g.tx~")), " one two\r\nthree continue");
}

// With no argument the first input line is the name, here empty. Since no limit is asked, the
// source begins with the second line.
TEST(Gapjoin, EmptySourceAndStandardInput) {
    Files f;
    write_file(f.file("e.txt"), "");
    EXPECT_EQ(f.run(kGapjoin, {"e.txt"}, "").status, 0);
    EXPECT_EQ(read_file(f.file("e.tx~")), "");
    const auto r = f.run(kGapjoin, {}, "\nfrom\nstdin\n");
    EXPECT_EQ(r.output, std::string(kNamePrompt) + closing());
    EXPECT_EQ(read_file(f.file("~")), " from stdin");
}

TEST(LineConsole, HelpAndVersionTouchNoFile) {
    Files f;
    for (const auto& tool : {kLenjoin, kGapjoin}) {
        const auto help = f.run(tool, {"--help"}, "");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.output.find("Usage:"), std::string::npos);
        const auto version = f.run(tool, {"--version"}, "");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1);
    }
    // "--hel~" is the target that "--help" would give if it were taken for a source name.
    EXPECT_FALSE(file_exists(f.file("--hel~")));
}

// A line of 200 MiB cannot fit an address space of 128 MiB, so holding it must fail, and that
// failure has to end in the tool's own report and status 1, not in an abort.
TEST(LineConsoleFailures, LineTooLongToHold) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit starves the sanitizer itself";
    Files f;
    write_file(f.file("huge.txt"), "before\n" + std::string(200u << 20, 'h') + "\n");
    RunOptions options;
    options.address_space_limit = 128l << 20;
    const auto r = f.run(kGapjoin, {"huge.txt"}, "", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(masked(r.output),
              "Exception EOutOfMemory in module gapjoin at ########.\nOut of memory.\r\n");
}

TEST(LineConsole, PromptsShowInTheTerminalCharacterSet) {
    Files f;
    write_file(f.file("a.txt"), "x\n");
    // exit.code appears after the tool has ended, so once it is there the target is complete. The
    // sleep keeps the terminal open, with the last screen still readable.
    write_file(f.file("run.sh"), "cd '" + f.dir.path() + "'\n'" + kLenjoin +
                                     "' a.txt\necho $? > exit.code\nexec sleep 600\n");
    TmuxSession tty(80, 25, f.file("run.sh"));
    ASSERT_TRUE(wait_for([&] {
        return tty.screen()[0] == "Введите длину строки, меньше которой считать концом абзаца";
    }));
    tty.type("5");
    tty.keys({"Enter"});
    ASSERT_TRUE(wait_for([&] { return file_exists(f.file("exit.code")); }));
    // Enter moves the cursor to row 1 and the closing line end to row 2, where the banner starts.
    EXPECT_EQ(tty.screen()[2], "Готово: строки склеены в абзацы.");
    EXPECT_EQ(read_file(f.file("a.tx~")), " x\r\n"); // the file keeps its CP866 bytes
}
