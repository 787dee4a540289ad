// The screen tools while they wait for their source, in tmux: the terminal
// shows the run as it stands, and the break key ends every wait.

#include <gtest/gtest.h>

#include <functional>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/fifo_writer.hpp"
#include "tests/support/screen_run_in_tmux.hpp"

using namespace testing_support;

namespace {

// Ctrl-C: "^C" on the screen, exit code 255, the terminal as it was.
void expect_break_ends_the_run(ScreenRunInTmux& run, const std::string& label) {
    run.session->keys({"C-c"});
    EXPECT_EQ(run.exit_code(), 255) << label;
    EXPECT_TRUE(run.shows_anywhere("^C")) << label;
    for (const auto& row : run.screen())
        EXPECT_EQ(row.find("Runtime error"), std::string::npos) << label << ": " << row;
    EXPECT_TRUE(run.modes_restored()) << label;
}

} // namespace

TEST(ScreenWaits, StalledFifoSourceShowsItsCountAndYieldsToTheBreakKey) {
    struct Case {
        const char* label;
        bool from_standard_input; // else named as argument 1
        std::string sent;         // all that the writer sends before it stalls
    };
    const Case cases[] = {
        {"named FIFO, one line, then a stall", false, "one\r\n"},
        {"named FIFO, a long line trickling in", false, "the start of a long line"},
        {"standard input FIFO, one line, then a stall", true, "one\r\n"},
        {"standard input FIFO, a long line trickling in", true, "the start of a long line"},
    };
    for (const auto& tool : all_screen_tools()) {
        for (const auto& c : cases) {
            const std::string label = tool.path + ": " + c.label;
            ScreenRunInTmux run(tool.path, c.from_standard_input ? "" : "src.txt");
            FifoWriter writer(run.dir.file("src.txt"));
            if (c.from_standard_input) run.input_redirect = "< src.txt";
            run.start();
            if (tool.asks_limit) run.answer_limit("5");
            if (c.from_standard_input) {
                ASSERT_TRUE(run.shows(23, kNameQuestion)) << label;
                run.session->keys({"Enter"});
            }
            writer.write(c.sent);
            // The writer keeps the FIFO open and sends nothing more: while the
            // tool waits, the terminal shows the count as it stands.
            EXPECT_TRUE(run.shows(25, "1")) << label;
            expect_break_ends_the_run(run, label);
        }
    }
}

TEST(ScreenWaits, BreakKeyWhileOpeningAFifoAndInAnEndlessLine) {
    struct Case {
        const char* label;
        std::function<void(const std::string& path)> lay_out;
        std::function<bool(ScreenRunInTmux&)> waiting;
        bool source_opened; // so the target exists, empty: no line was complete
    };
    const Case cases[] = {
        {"a FIFO that has no writer yet",
         [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         [](ScreenRunInTmux& run) { return run.tool_syscall() == SYS_openat; }, false},
        {"one endless line (/dev/zero)",
         [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
         [](ScreenRunInTmux& run) { return run.tool_bytes_read() > (16 << 20); }, true},
    };
    for (const auto& tool : all_screen_tools()) {
        for (const auto& c : cases) {
            const std::string label = tool.path + ": " + c.label;
            ScreenRunInTmux run(tool.path, "src.txt");
#if !defined(__SANITIZE_ADDRESS__)
            // Should the break key be missed, the endless line ends at this limit,
            // not with the machine's memory.
            run.address_space_kib = 4L << 20;
#endif
            c.lay_out(run.dir.file("src.txt"));
            run.start();
            if (tool.asks_limit) run.answer_limit("5");
            ASSERT_TRUE(wait_for([&] { return c.waiting(run); })) << label;
            expect_break_ends_the_run(run, label);
            EXPECT_EQ(file_exists(run.dir.file("src.tx~")), c.source_opened) << label;
            if (c.source_opened) {
                EXPECT_EQ(read_file(run.dir.file("src.tx~")), "") << label;
            }
        }
    }
}
