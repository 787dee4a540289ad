// Each failure is reported at the check that saw it: the exact code address
// of the line console's exception report and the exact code position of the
// screen's run-time error report, for all five tools. The addresses are the
// reports' own bytes, written out here so that none of them moves.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "console/cp866_texts.hpp"
#include "tests/support/built_tools.hpp"
#include "tests/support/tool_runs.hpp"

using namespace testing_support;

namespace {

struct Site {
    const char* address; // the line console's, eight hexadecimal digits
    const char* offset;  // the screen's, four
};
const Site kOpenSource{"0040A2F0", "0104"};
const Site kCreateTarget{"0040A31A", "0131"};
const Site kEndTest{"0040A3A2", "016E"};
const Site kReadLine{"0040A3C7", "01A3"};
const Site kWritePiece{"0040A3F5", "01C9"};
const Site kCloseTarget{"0040A44E", "0207"};

// The whole of standard output that a failed run must give: the limit
// prompt where the line console asked it, then the report alone (no line
// end, no banner after it).
std::string expected_output(const Tool& tool, const std::string& message, int number, Site site) {
    if (tool.screen) {
        char report[64];
        std::snprintf(report, sizeof report, "Runtime error %03d at 0000:%s.\r\n", number,
                      site.offset);
        return report;
    }
    return std::string(tool.asks_limit ? join::cp866::kLimitPrompt : "") +
           "Exception EInOutError in module " + tool.name + " at " + site.address + ".\n" +
           message + ".\r\n";
}

// Lines of ten bytes: output of the Gap rule (" abcdefgh" each) is well past one block.
std::string ten_byte_lines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "abcdefgh\r\n";
    return s;
}

// The preloaded library that fails the writes or the close of the target.
std::vector<std::string> failing_target(const std::string& setting) {
    return {std::string("LD_PRELOAD=") + built_tools::failing_write_library,
            "ASAN_OPTIONS=verify_asan_link_order=0", "JOIN_TEST_WRITE_FILE=book.tx~", setting};
}

} // namespace

TEST(FailureSite, RealFailuresAtTheirOwnAddress) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> prepare;
        const char* source;
        long file_size_limit;
        std::string message;
        int number;
        Site site;
    };
    const std::vector<Case> cases = {
        {"missing source", [](TempDir&) {}, "missing.txt", -1, "File not found", 2, kOpenSource},
        {"target name is a directory", [](TempDir& d) { mkdir(d.file("book.tx~").c_str(), 0755); },
         "book.txt", -1, "File access denied", 5, kCreateTarget},
        {"source that fails its first read",
         [](TempDir& d) { symlink("/proc/self/mem", d.file("mem.txt").c_str()); }, "mem.txt", -1,
         "I/O error 5", 162, kEndTest},
        {"file size limit at the first full block", [](TempDir&) {}, "book.txt", 0, "I/O error 27",
         101, kWritePiece},
        {"file size limit at the last block, written at close",
         [](TempDir& d) { write_file(d.file("book.txt"), "short\r\n"); }, "book.txt", 0,
         "I/O error 27", 101, kCloseTarget},
    };
    for (const auto& tool : all_tools()) {
        for (const auto& c : cases) {
            TempDir dir;
            write_file(dir.file("book.txt"), ten_byte_lines(100));
            c.prepare(dir);
            RunOptions options;
            options.file_size_limit = c.file_size_limit;
            const auto r = run_tool_in(tool, dir.path(), {c.source}, options);
            const std::string what = tool.name + ": " + c.what;
            EXPECT_EQ(r.status, failure_status(tool, c.number)) << what;
            EXPECT_EQ(r.output, expected_output(tool, c.message, c.number, c.site)) << what;
        }
    }
}

TEST(FailureSite, ReadWriteAndCloseThatFailWithEIO) {
    struct Case {
        const char* what;
        std::vector<std::string> env;
        Site site;
        std::size_t kept; // bytes of the full target that reach its file
    };
    constexpr std::size_t kAll = std::string::npos;
    const std::string src = ten_byte_lines(100); // 900 bytes or more of target, in every tool
    const std::vector<Case> cases = {
        {"read in the middle of a line",
         {std::string("LD_PRELOAD=") + built_tools::failing_read_library,
          "ASAN_OPTIONS=verify_asan_link_order=0", "JOIN_TEST_READ_FILE=book.txt",
          "JOIN_TEST_READ_FAIL_AFTER=305"},
         kReadLine,
         256},
        {"first write", failing_target("JOIN_TEST_WRITE_FAIL_AFTER=0"), kWritePiece, 0},
        {"third write", failing_target("JOIN_TEST_WRITE_FAIL_AFTER=256"), kWritePiece, 256},
        {"last write, at close", failing_target("JOIN_TEST_WRITE_FAIL_AFTER=896"), kCloseTarget,
         896},
        {"close", failing_target("JOIN_TEST_CLOSE_FAILS=1"), kCloseTarget, kAll},
    };
    for (const auto& tool : all_tools()) {
        TempDir ref;
        write_file(ref.file("book.txt"), src);
        ASSERT_EQ(run_tool_in(tool, ref.path(), {"book.txt"}).status, 0) << tool.name;
        const std::string full = read_file(ref.file("book.tx~"));
        ASSERT_GT(full.size(), 896u) << tool.name;
        for (const auto& c : cases) {
            TempDir dir;
            write_file(dir.file("book.txt"), src);
            RunOptions options;
            options.env = c.env;
            const auto r = run_tool_in(tool, dir.path(), {"book.txt"}, options);
            const std::string what = tool.name + ": " + c.what;
            EXPECT_EQ(r.status, failure_status(tool, 162)) << what;
            EXPECT_EQ(r.output, expected_output(tool, "I/O error 5", 162, c.site)) << what;
            EXPECT_EQ(read_file(dir.file("book.tx~")), full.substr(0, c.kept)) << what;
            EXPECT_EQ(read_file(dir.file("book.txt")), src) << what;
        }
    }
}
