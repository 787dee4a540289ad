// The screen tools' keyboard, in tmux and without a terminal: the keys that
// the terminal would otherwise take for itself, the break key at the
// questions, the terminal itself as the source, and a closed standard input.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/run_process.hpp"
#include "tests/support/screen_run_in_tmux.hpp"

using namespace testing_support;

namespace {

// The files of a run directory besides the ones the run script makes.
std::map<std::string, std::string> files_of_the_run(const std::string& dir) {
    auto files = snapshot(dir);
    for (const char* own : {"run.sh", "stty.before", "stty.after", "exit.code"})
        files.erase(own);
    return files;
}

} // namespace

TEST(ScreenKeyboard, FlowControlSuspendAndQuitKeysReachTheLineInput) {
    ScreenRunInTmux run(kGapjoinScreen, "");
    write_file(run.dir.file("abc.txt"), "x\r\n");
    run.start();
    ASSERT_TRUE(run.shows(23, kNameQuestion));
    run.session->type("abcx");
    ASSERT_TRUE(run.shows(23, "abcx"));
    // Ctrl-S takes a byte off (no flow control); Ctrl-Z and Ctrl-\ are
    // ignored keys (no stop, no quit).
    run.session->keys({"C-s", "C-z", "C-\\"});
    run.session->type(".txt");
    ASSERT_TRUE(run.shows(23, kNameQuestion + "  abc.txt"));
    run.session->keys({"Enter"});
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(read_file(run.dir.file("abc.tx~")), " x");
}

TEST(ScreenKeyboard, BreakKeyAtTheQuestions) {
    struct Case {
        std::string tool;
        bool answer_limit_first;
    };
    const Case cases[] = {
        {kLenjoinScreen, false}, // at the ParagraphLimit question
        {kLenjoinScreen, true},  // at the name question
        {kGapjoinScreen, false}, // at the name question, the only one
    };
    for (const auto& c : cases) {
        const std::string label = c.tool + (c.answer_limit_first ? " at the name" : "");
        ScreenRunInTmux run(c.tool, "");
        run.start();
        if (c.answer_limit_first) run.answer_limit("5");
        const int row = c.tool == kLenjoinScreen && !c.answer_limit_first ? 1 : 23;
        ASSERT_TRUE(
            run.shows(row, c.tool == kLenjoinScreen && row == 1 ? kLimitQuestion : kNameQuestion))
            << label;
        run.session->type("12");
        ASSERT_TRUE(run.shows(row, "  12")) << label;
        run.session->keys({"C-c"});
        EXPECT_EQ(run.exit_code(), 255) << label;
        EXPECT_TRUE(run.shows(row, "  12^C")) << label;
        EXPECT_TRUE(run.modes_restored()) << label;
        EXPECT_TRUE(files_of_the_run(run.dir.path()).empty()) << label;
    }
}

TEST(ScreenKeyboard, TheTerminalAsTheSource) {
    for (const auto& tool : all_screen_tools()) {
        // What the tool makes of the same lines in a file is what typing them must give.
        TempDir reference;
        write_file(reference.file("typed.txt"), "hello world\r\n  next\r\n");
        RunOptions options;
        options.cwd = reference.path();
        options.input = "3\n";
        ASSERT_EQ(run_process({"/usr/bin/setsid", "-w", tool.path, "typed.txt"}, options).status,
                  0);
        const std::string expected = read_file(reference.file("typed.tx~"));

        ScreenRunInTmux run(tool.path, ""); // standard input is the terminal
        run.start();
        if (tool.asks_limit) run.answer_limit("3");
        ASSERT_TRUE(run.shows(23, kNameQuestion)) << tool.path;
        // The name's Enter and the first keys of the source in one burst: none is lost.
        run.session->type("\rhello wor");
        // Echoed, and shown while the tool waits for more.
        ASSERT_TRUE(run.shows_anywhere("hello wor")) << tool.path;
        // Editing keys, never data: Backspace takes "wor" off, Ctrl-D takes the "w" back.
        run.session->keys({"BSpace", "BSpace", "BSpace", "C-d"});
        run.session->type("orld");
        run.session->keys({"Enter"});
        run.session->type("  next");
        ASSERT_TRUE(run.shows_anywhere("  next")) << tool.path;
        run.session->keys({"Enter", "C-z"}); // Ctrl-Z at the start of a line ends the source
        EXPECT_EQ(run.exit_code(), 0) << tool.path;
        EXPECT_TRUE(run.shows_anywhere(kBanner)) << tool.path;
        EXPECT_EQ(read_file(run.dir.file("~")), expected) << tool.path;
        EXPECT_TRUE(run.modes_restored()) << tool.path;
    }
}

TEST(ScreenKeyboard, ClosedStandardInputIsAFailedRead) {
    // Without a terminal the keys come from standard input.
    struct Case {
        std::string tool;
        std::string args;
    };
    const Case cases[] = {
        {kLenjoinScreen, "BOOK.TXT"}, // the ParagraphLimit answer
        {kGapjoinScreen, ""},         // the typed name
        {kIndjoinScreen, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("BOOK.TXT"), "x\r\n");
        RunOptions options;
        options.cwd = dir.path();
        const auto r = run_process(
            {"/bin/sh", "-c", "exec 0<&-; exec /usr/bin/setsid -w '" + c.tool + "' " + c.args},
            options);
        EXPECT_EQ(r.status, 9) << c.tool;
        EXPECT_EQ(r.output.substr(0, 26), "Runtime error 009 at 0000:") << c.tool;
        EXPECT_FALSE(file_exists(dir.file("BOOK.TX~"))) << c.tool;
    }
    // With a terminal, an empty typed name makes the closed standard input the source.
    ScreenRunInTmux run(kGapjoinScreen, "");
    run.input_redirect = "<&-";
    run.start();
    ASSERT_TRUE(run.shows(23, kNameQuestion));
    run.session->keys({"Enter"});
    EXPECT_EQ(run.exit_code(), 9);
    EXPECT_TRUE(run.shows(24, "Runtime error 009 at 0000:"));
    EXPECT_TRUE(run.modes_restored());
}

TEST(ScreenRun, FinalPauseLastsItsTime) {
    // 700 ms, 500 ms for indjoin-screen; the window is wide so that a loaded
    // machine never fails it.
    for (const auto& tool : all_screen_tools()) {
        TempDir dir;
        write_file(dir.file("t.txt"), "x\r\n");
        RunOptions options;
        options.cwd = dir.path();
        options.input = "5\n";
        const auto started = std::chrono::steady_clock::now();
        const auto r = run_process({"/usr/bin/setsid", "-w", tool.path, "t.txt"}, options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(r.status, 0) << tool.path;
        EXPECT_GE(took.count(), 0.45) << tool.path;
        EXPECT_LT(took.count(), 2.0) << tool.path;
    }
}
