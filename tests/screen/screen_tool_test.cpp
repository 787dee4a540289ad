// The screen tools as built, in a real terminal (tmux) and with no terminal.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_process.hpp"
#include "tests/support/screen_run_in_tmux.hpp"
#include "tests/support/tmux_session.hpp"

using namespace testing_support;

// Runs one conversion at two window heights and checks the final screen relative to the bottom:
// the count on the third row from the bottom, the banner on the next, the cursor on the last. With
// 25 rows that is 23, 24 and 25; with 24 rows it is 22, 23 and 24.
TEST(ScreenRun, ArgumentGivenAt80x25And80x24) {
    for (int rows : {25, 24}) {
        ScreenRunInTmux run(kLenjoinScreen, "BOOK.TXT", 80, rows);
        write_file(run.dir.file("BOOK.TXT"),
                   "  one\r\ntwo\r\nthree four five six seven\r\nend.\r\n");
        run.start();
        ASSERT_TRUE(run.shows(1, kLimitQuestion)) << rows;
        run.session->type("3");
        run.session->keys({"Enter"});
        EXPECT_EQ(run.exit_code(), 0) << rows;
        const auto screen = run.screen();
        EXPECT_EQ(screen[static_cast<std::size_t>(rows - 3)], "4") << rows;
        EXPECT_EQ(screen[static_cast<std::size_t>(rows - 2)], kBanner) << rows;
        EXPECT_EQ(run.session->cursor(), std::make_pair(1, rows)) << rows;
        // The rows above the count must be blank, row 1 included, so the limit question is gone by
        // the end.
        for (int r = 0; r < rows - 3; ++r)
            EXPECT_EQ(screen[static_cast<std::size_t>(r)], "") << r;
        // With limit 3, "two" is exactly 3 characters and is still joined to the next line, so
        // only shorter lines count as short. The line end after "end." stays although that line is
        // longer than the limit.
        EXPECT_EQ(read_file(run.dir.file("BOOK.TX~")),
                  " one two three four five six seven end.\r\n");
        EXPECT_TRUE(run.modes_restored());
    }
}

// Only the first name is converted. The notice about the others must come after a normal end, a
// failure and a break alike, with "name" or "names" to suit the number.
TEST(ScreenRun, FurtherNamesAreSaidBelowTheFinalScreen) {
    struct Case {
        const char* label;
        std::string args;
        std::string answer; // typed with Enter; empty: Ctrl-C
        int code;
        std::string said;
    };
    // In the failure case the question is still answered first: the missing source is noticed only
    // after the limit has been read.
    const Case cases[] = {
        {"a complete run", "a.txt b.txt c.txt", "5", 0, "2 more names ignored"},
        {"a failure", "missing.txt b.txt", "5", 2, "1 more name ignored"},
        {"the break key", "a.txt b.txt", "", 255, "1 more name ignored"},
    };
    for (const auto& c : cases) {
        ScreenRunInTmux run(kLenjoinScreen, c.args);
        write_file(run.dir.file("a.txt"), "one\r\n");
        write_file(run.dir.file("b.txt"), "two\r\n");
        run.start();
        ASSERT_TRUE(run.shows(1, kLimitQuestion)) << c.label;
        // An empty answer stands for Ctrl-C here, so this table cannot express Enter alone.
        if (c.answer.empty()) {
            run.session->keys({"C-c"});
        } else {
            run.session->type(c.answer);
            run.session->keys({"Enter"});
        }
        EXPECT_EQ(run.exit_code(), c.code) << c.label;
        EXPECT_TRUE(run.shows_anywhere("lenjoin-screen: " + c.said)) << c.label;
        // b.txt does exist, so a missing b.tx~ shows that the name was passed over, not that
        // opening it failed.
        EXPECT_FALSE(file_exists(run.dir.file("b.tx~"))) << c.label;
        EXPECT_TRUE(run.modes_restored()) << c.label;
    }
}

// Follows the dialogue when no name is given: the limit is asked on row 1, the name on row 23, and
// what was typed before stays visible. The source ends its lines with a bare CR, which the target
// turns into CR LF.
TEST(ScreenRun, QuestionAndNameDialogueRows) {
    ScreenRunInTmux run(kLenjoinScreen, "");
    write_file(run.dir.file("MY BOOK.TXT"), "a\rb\r");
    run.start();
    ASSERT_TRUE(run.shows(1, kLimitQuestion));
    run.session->keys({"Enter"}); // Enter alone: the question waits on the next row
    run.session->type("  72  40");
    run.session->keys({"Enter"});
    ASSERT_TRUE(run.shows(23, kNameQuestion));
    EXPECT_EQ(run.screen()[0], kLimitQuestion);
    EXPECT_EQ(run.screen()[1], "  72  40");
    run.session->type("MY BOOK.TXT");
    run.session->keys({"Enter"});
    EXPECT_EQ(run.exit_code(), 0);
    // Both lines have one character, shorter than either number typed, so each keeps its line end.
    // Had the answer been taken as 0, they would have been joined.
    EXPECT_EQ(read_file(run.dir.file("MY BOOK.TX~")), " a\r\nb\r\n");
}

// Standard input is a file here, yet the answers are typed at the terminal, so the run has to take
// its keys from the terminal and keep the file for the source. With no name to derive it from, the
// target is called "~".
TEST(ScreenRun, EnterAloneReadsStandardInput) {
    TempDir input;
    write_file(input.file("in.txt"), "from\r\nstdin\r\n");
    ScreenRunInTmux run(kLenjoinScreen, "", 80, 25, input.file("in.txt"));
    run.start();
    ASSERT_TRUE(run.shows(1, kLimitQuestion));
    run.session->type("0");
    run.session->keys({"Enter"});
    ASSERT_TRUE(run.shows(23, kNameQuestion));
    run.session->keys({"Enter"});
    EXPECT_EQ(run.exit_code(), 0);
    // At limit 0 no line is short, so the two are joined and no line end closes the text.
    EXPECT_EQ(read_file(run.dir.file("~")), " from stdin");
}

TEST(ScreenRun, CyrillicNameTypedInUtf8Terminal) {
    ScreenRunInTmux run(kLenjoinScreen, "");
    write_file(run.dir.file("книга.txt"), "x\r\n");
    run.start();
    ASSERT_TRUE(run.shows(1, kLimitQuestion));
    run.session->type("5");
    run.session->keys({"Enter"});
    ASSERT_TRUE(run.shows(23, kNameQuestion));
    run.session->type("книга.txt");
    // The name must be echoed as whole letters before Enter is sent; the file found and the
    // target's name then show that it was also read correctly.
    ASSERT_TRUE(run.shows(23, "книга.txt"));
    run.session->keys({"Enter"});
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(read_file(run.dir.file("книга.tx~")), " x\r\n");
}

// Both failures must come before a target is made: a bad number stops the run while a.txt is there
// to be read, and a missing source stops it after a good answer.
TEST(ScreenRun, FailureReportsOnTheScreen) {
    struct Case {
        std::string args, answer, report;
        int code;
        std::string must_not_exist;
    };
    const Case cases[] = {
        {"a.txt", "7x", "Runtime error 106 at 0000:", 106, "a.tx~"},
        {"none.txt", "5", "Runtime error 002 at 0000:", 2, "none.tx~"},
    };
    for (const auto& c : cases) {
        ScreenRunInTmux run(kLenjoinScreen, c.args);
        write_file(run.dir.file("a.txt"), "x\r\n");
        run.start();
        ASSERT_TRUE(run.shows(1, kLimitQuestion));
        run.session->type(c.answer);
        run.session->keys({"Enter"});
        EXPECT_EQ(run.exit_code(), c.code) << c.args;
        const auto screen = run.screen();
        // Searching backwards from position 0 can match only at the start of the row, so this is a
        // prefix test; the text after the colon is left open.
        const bool reported =
            std::any_of(screen.begin(), screen.end(),
                        [&](const std::string& row) { return row.rfind(c.report, 0) == 0; });
        EXPECT_TRUE(reported) << c.args;
        EXPECT_FALSE(file_exists(run.dir.file(c.must_not_exist))) << c.args;
        EXPECT_TRUE(run.modes_restored());
    }
}

TEST(ScreenRun, TerminalThatCannotPlaceTheCursorIsRefused) {
    struct Case {
        std::string tool;
        std::string term; // how the shell sets TERM for the tool
        std::string named;
    };
    const Case cases[] = {
        {kLenjoinScreen, "export TERM=dumb", "TERM=dumb"},
        {kIndjoinScreen, "unset TERM", "TERM not set"},
        {kGapjoinScreen, "export TERM=", "TERM not set"},
    };
    // The shell sets TERM inside the pane, then exec puts the tool in its place, so the exit code
    // checked below is the tool's own.
    for (const auto& c : cases) {
        // The tool starts once every byte that the pane receives is logged.
        ScreenRunInTmux run("/bin/sh", "-c \"while [ ! -e go ]; do sleep 0.02; done; " + c.term +
                                           "; exec '" + c.tool + "' a.txt\"");
        write_file(run.dir.file("a.txt"), "x\r\n");
        run.start();
        run.session->log_output(run.dir.file("pane.log"));
        // Creating this file releases the waiting shell. It has to come after logging has begun,
        // or the first bytes from the tool could be missing from the log.
        write_file(run.dir.file("go"), "");
        EXPECT_EQ(run.exit_code(), 1) << c.named;
        EXPECT_TRUE(run.shows_anywhere("(" + c.named + ") cannot place the cursor")) << c.named;
        const std::string sent = read_file(run.dir.file("pane.log"));
        EXPECT_NE(sent.find("a screen tool needs one that can"), std::string::npos) << sent;
        // The refusal must be plain text: a single escape byte would mean that control sequences
        // went to a terminal that is not known to understand them.
        EXPECT_EQ(sent.find('\x1b'), std::string::npos) << c.named << ": " << sent;
        EXPECT_FALSE(file_exists(run.dir.file("a.tx~"))) << c.named;
        EXPECT_TRUE(run.modes_restored()) << c.named;
    }
}

// A child process feeds a FIFO one line every 20 ms, up to 1000 lines, so the source lasts at
// least 20 seconds and the break key arrives while the run is still reading.
TEST(ScreenRun, BreakKeyDuringASlowSource) {
    ScreenRunInTmux run(kLenjoinScreen, "slow.txt");
    ASSERT_EQ(mkfifo(run.dir.file("slow.txt").c_str(), 0644), 0);
    const pid_t feeder = fork();
    if (feeder == 0) {
        // Once the run has closed its end, a write then fails instead of killing the child, and
        // the loop stops by itself.
        signal(SIGPIPE, SIG_IGN);
        // Opening a FIFO for writing waits until it has a reader, so no line is sent before the
        // run opens its source.
        const int fd = open(run.dir.file("slow.txt").c_str(), O_WRONLY);
        for (int i = 0; i < 1000 && fd >= 0; ++i) {
            if (write(fd, "line\r\n", 6) != 6) break;
            usleep(20000);
        }
        // Leaves without the exit handlers and buffered output that the child copied from the test
        // process.
        _exit(0);
    }
    run.start();
    ASSERT_TRUE(run.shows(1, kLimitQuestion));
    run.session->type("5");
    run.session->keys({"Enter"});
    // Row 25 stays empty until the count appears there, so text on it means that lines are being
    // read.
    ASSERT_TRUE(wait_for([&] { return !run.screen()[24].empty(); })); // counting
    run.session->keys({"C-c"});
    EXPECT_EQ(run.exit_code(), 255);
    const auto screen = run.screen();
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& row) {
        return row.find("^C") != std::string::npos;
    }));
    EXPECT_TRUE(run.modes_restored());
    kill(feeder, SIGKILL);
    // Collects the child's exit status, so that it does not remain as a zombie for the rest of the
    // test program.
    waitpid(feeder, nullptr, 0);
}

// setsid starts the tool in a new session, which has no controlling terminal, and -w makes it wait
// and pass on the tool's exit status. Answers, name and source then come from standard input.
TEST(ScreenRun, NoTerminalWithTheAnswerPipedIn) {
    TempDir dir;
    // Covers the line ends: CR LF and a bare CR both end a line, a bare LF stays inside it, and
    // byte 0x1A ends the text, so "never" is not copied. At limit 60 all three lines are short and
    // keep their ends.
    write_file(dir.file("BOOK.TXT"), "abc\r\ndef.\rghi\nstill ghi\r\x1a"
                                     "never");
    RunOptions options;
    options.cwd = dir.path();
    options.input = "60\n";
    const auto r = run_process({"/usr/bin/setsid", "-w", kLenjoinScreen, "BOOK.TXT"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(read_file(dir.file("BOOK.TX~")), " abc\r\ndef.\r\nghi\nstill ghi\r\n");

    // The typed name and the source from the rest of standard input.
    options.input = "5\r\n\r\nfrom stdin\r\n";
    // The first line answers the limit, the empty one is the name, and the rest is the source.
    // "from stdin" has 10 characters, not fewer than 5, so no line end follows it.
    EXPECT_EQ(run_process({"/usr/bin/setsid", "-w", kLenjoinScreen}, options).status, 0);
    EXPECT_EQ(read_file(dir.file("~")), " from stdin");

    // The end of input before any answer gives 0; a missing source reports to stdout.
    options.input = "";
    const auto missing = run_process({"/usr/bin/setsid", "-w", kLenjoinScreen, "none"}, options);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.output.substr(0, 26), "Runtime error 002 at 0000:");
    EXPECT_EQ(missing.output.substr(missing.output.size() - 3), ".\r\n");
}

namespace {

std::string twelve_lines() {
    std::string s;
    for (int i = 1; i <= 12; ++i)
        s += (i % 4 == 1 ? "  Para " : "line ") + std::to_string(i) + "\r\n";
    return s;
}

} // namespace

// The count does not end its row here, so the banner follows it directly on row 24, whereas the
// other two tools put them on rows 23 and 24.
TEST(IndjoinScreen, TwelveLinesBannerBehindTheCount) {
    ScreenRunInTmux run(kIndjoinScreen, "t.txt");
    write_file(run.dir.file("t.txt"), twelve_lines());
    run.start();
    EXPECT_EQ(run.exit_code(), 0);
    const auto screen = run.screen();
    EXPECT_EQ(screen[23], "12" + kBanner);
    EXPECT_EQ(screen[24], "");
    for (int r = 0; r < 23; ++r)
        EXPECT_EQ(screen[static_cast<std::size_t>(r)], "") << r;
    EXPECT_EQ(run.session->cursor(), std::make_pair(1, 25));
    // An indented line starts a new paragraph: a line end goes out before it, even before the
    // first, and the indent is dropped. The other lines are joined by a space, and nothing closes
    // the last paragraph.
    EXPECT_EQ(read_file(run.dir.file("t.tx~")),
              "\r\nPara 1 line 2 line 3 line 4\r\nPara 5 line 6 line 7 line 8"
              "\r\nPara 9 line 10 line 11 line 12");
}

TEST(GapjoinScreen, TwelveLinesAndNoQuestion) {
    ScreenRunInTmux run(kGapjoinScreen, "t.txt");
    std::string src;
    for (int i = 1; i <= 12; ++i)
        src += i % 4 == 0 ? std::string("\r\n") : "w" + std::to_string(i) + "\r\n";
    write_file(run.dir.file("t.txt"), src);
    run.start();
    EXPECT_EQ(run.exit_code(), 0);
    const auto screen = run.screen();
    EXPECT_EQ(screen[22], "12");
    EXPECT_EQ(screen[23], kBanner);
    for (int r = 0; r < 22; ++r)
        EXPECT_EQ(screen[static_cast<std::size_t>(r)], "") << r;
    EXPECT_EQ(run.session->cursor(), std::make_pair(1, 25));
    EXPECT_EQ(read_file(run.dir.file("t.tx~")), " w1 w2 w3\r\nw5 w6 w7\r\nw9 w10 w11\r\n");
}

// An empty source shows no count, so the banner's row depends on the tool and on how the name was
// given. In each case the cursor ends at the start of the row below the banner.
TEST(ScreenTools, EmptySourceWhereTheBannerLands) {
    struct Case {
        std::string tool;
        bool typed;
        int banner_row;
        int cursor_row;
    };
    const Case cases[] = {
        {kIndjoinScreen, false, 23, 24}, // banner where the name dialogue left the cursor
        {kIndjoinScreen, true, 24, 25},
        {kGapjoinScreen, false, 24, 25}, // a line end first; nothing scrolls
        {kGapjoinScreen, true, 24, 25},  // written on row 25, then scrolled up
    };
    for (const auto& c : cases) {
        ScreenRunInTmux run(c.tool, c.typed ? "" : "e.txt");
        write_file(run.dir.file("e.txt"), "");
        run.start();
        if (c.typed) {
            ASSERT_TRUE(run.shows(23, kNameQuestion));
            run.session->type("e.txt");
            run.session->keys({"Enter"});
        }
        EXPECT_EQ(run.exit_code(), 0) << c.tool << c.typed;
        const auto screen = run.screen();
        EXPECT_EQ(screen[static_cast<std::size_t>(c.banner_row - 1)], kBanner) << c.tool << c.typed;
        EXPECT_EQ(run.session->cursor(), std::make_pair(1, c.cursor_row)) << c.tool << c.typed;
        EXPECT_EQ(screen[0], "") << c.tool << c.typed; // no question on row 1
        EXPECT_EQ(read_file(run.dir.file("e.tx~")), "") << c.tool << c.typed;
    }
}

// Takes the count past what 16 bits hold and checks that the text is still complete.
TEST(ScreenTools, MoreThan65535LinesEndNormally) {
    TempDir dir;
    std::string src;
    for (int i = 0; i < 70000; ++i)
        src += "x\r\n";
    write_file(dir.file("many.txt"), src);
    for (const auto& tool : {kIndjoinScreen, kGapjoinScreen}) {
        RunOptions options;
        options.cwd = dir.path();
        const auto r = run_process({"/usr/bin/setsid", "-w", tool, "many.txt"}, options);
        EXPECT_EQ(r.status, 0) << tool;
        // Each of the 70000 lines becomes two bytes, a space and "x", with no line end at the
        // close.
        EXPECT_EQ(read_file(dir.file("many.tx~")).size(), 140000u) << tool;
    }
}

// The count wraps at 65536, so 65540 lines end on 4. The values 0 to 4 have one digit each and
// replace only the first digit of the 65535 already on the row.
TEST(ScreenRun, CountGoesOnFromZeroLeavingLongerDigits) {
    ScreenRunInTmux run(kLenjoinScreen, "many.txt");
    std::string src;
    for (int i = 0; i < 65540; ++i)
        src += "x\r";
    write_file(run.dir.file("many.txt"), src);
    run.start();
    ASSERT_TRUE(run.shows(1, kLimitQuestion));
    run.session->type("5");
    run.session->keys({"Enter"});
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.screen()[22], "45535"); // 4 written over the 65535 shown before
}
