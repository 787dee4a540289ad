// Reads of the source that fail for real, and the size of every read request,
// through a preloaded library that watches the reads of one file.

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include "console/cp866_texts.hpp"
#include "tests/support/built_tools.hpp"
#include "tests/support/tool_runs.hpp"

using namespace testing_support;

namespace {

const std::string kBanner(join::cp866::kBanner);

// The preloaded library's settings. ASan wants its own runtime first in the
// list of libraries; a library that only wraps read() does not disturb it.
std::vector<std::string> watch_reads(const std::string& file, long fail_after = -1, int error = EIO,
                                     const std::string& log = "") {
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + built_tools::failing_read_library,
                                    "ASAN_OPTIONS=verify_asan_link_order=0",
                                    "JOIN_TEST_READ_FILE=" + file};
    if (fail_after >= 0) {
        env.push_back("JOIN_TEST_READ_FAIL_AFTER=" + std::to_string(fail_after));
        env.push_back("JOIN_TEST_READ_ERRNO=" + std::to_string(error));
    }
    if (!log.empty()) env.push_back("JOIN_TEST_READ_LOG=" + log);
    return env;
}

std::string numbered_lines(std::size_t bytes) {
    std::string s;
    for (int i = 0; s.size() < bytes; ++i)
        s += (i % 9 == 0 ? "  word " : "word ") + std::to_string(i) + (i % 13 ? "\r\n" : "-\r\n");
    return s;
}

} // namespace

TEST(FailedRead, IsAFailureNeverTheEndOfTheInput) {
    struct Fault {
        int error;
        std::string message;
        int number;
    };
    const Fault faults[] = {
        {EIO, "I/O error 5", 162},
        {ECONNRESET, "I/O error 104", 104},
        {EPIPE, "I/O error 32", 32},
    };
    const std::string src = numbered_lines(250000);
    for (const auto& tool : all_tools()) {
        TempDir ref;
        write_file(ref.file("book.txt"), src);
        ASSERT_EQ(run_tool_in(tool, ref.path(), {"book.txt"}).status, 0) << tool.name;
        const std::string full = read_file(ref.file("book.tx~"));
        for (const auto& fault : faults) {
            for (const long after : {0L, 100000L}) { // at the first read, in the middle
                TempDir dir;
                write_file(dir.file("book.txt"), src);
                write_file(dir.file("book.tx~"), "an older target");
                RunOptions options;
                options.env = watch_reads("book.txt", after, fault.error);
                const auto r = run_tool_in(tool, dir.path(), {"book.txt"}, options);
                const std::string what = tool.name + " errno " + std::to_string(fault.error) +
                                         " after " + std::to_string(after);
                EXPECT_EQ(r.status, failure_status(tool, fault.number)) << what;
                EXPECT_EQ(report_of(tool, r), expected_report(tool, fault.message, fault.number))
                    << what;
                EXPECT_EQ(r.output.find(kBanner), std::string::npos) << what;
                // The target keeps what reached the file: whole blocks of a true prefix.
                const std::string part = read_file(dir.file("book.tx~"));
                EXPECT_EQ(part.size() % 128, 0u) << what;
                EXPECT_EQ(full.compare(0, part.size(), part), 0) << what;
                if (after == 0) {
                    EXPECT_EQ(part, "") << what;
                } else {
                    EXPECT_GT(part.size(), full.size() / 4) << what;
                    EXPECT_LT(part.size(), full.size() / 2) << what;
                }
                EXPECT_EQ(read_file(dir.file("book.txt")), src) << what;
            }
        }
    }
}

TEST(FailedRead, ProcessMemoryAsTheSource) {
    // Reading /proc/self/mem at offset 0 fails with EIO: a real device error, no library needed.
    for (const auto& tool : all_tools()) {
        TempDir dir;
        ASSERT_EQ(symlink("/proc/self/mem", dir.file("SRC.TXT").c_str()), 0);
        write_file(dir.file("SRC.TX~"), "OLD\n");
        const auto r = run_tool_in(tool, dir.path(), {"SRC.TXT"});
        EXPECT_EQ(r.status, failure_status(tool, 162)) << tool.name;
        EXPECT_EQ(report_of(tool, r), expected_report(tool, "I/O error 5", 162)) << tool.name;
        EXPECT_EQ(r.output.find(kBanner), std::string::npos) << tool.name;
    }
}

TEST(SourceReads, AreRequestsOf63000Bytes) {
    const std::string src = numbered_lines(300000);
    for (const auto& tool : all_tools()) {
        for (const bool from_stdin : {false, true}) {
            TempDir dir;
            TempDir logs;
            const std::string log = logs.file("reads");
            RunOptions options;
            std::vector<std::string> args;
            if (from_stdin) {
                // An empty name: the answers, then the source, from one reader of standard input.
                std::string in = tool.screen ? "\r\n" : "\n";
                if (tool.asks_limit) in = tool.screen ? "60\r\n\r\n" : "\n60\n";
                write_file(dir.file("in.txt"), in + src);
                options.stdin_path = dir.file("in.txt");
                options.env = watch_reads("in.txt", -1, 0, log);
            } else {
                write_file(dir.file("book.txt"), src);
                args = {"book.txt"};
                options.env = watch_reads("book.txt", -1, 0, log);
            }
            const auto r = run_tool_in(tool, dir.path(), args, options);
            const std::string what = tool.name + (from_stdin ? " from standard input" : "");
            ASSERT_EQ(r.status, 0) << what;
            const std::string requests = read_file(log);
            std::size_t count = 0;
            for (std::size_t p = 0; p < requests.size(); p = requests.find('\n', p) + 1) {
                EXPECT_EQ(requests.substr(p, requests.find('\n', p) - p), "63000") << what;
                ++count;
            }
            EXPECT_GE(count, src.size() / 63000 + 1) << what; // the last one finds the end
        }
    }
}
