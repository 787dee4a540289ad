// The state a tool may be started in: closed standard descriptors, too
// little memory, too few descriptors, a standard output that fails.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "console/cp866_texts.hpp"
#include "tests/support/tool_runs.hpp"

using namespace testing_support;

TEST(ClosedStandardDescriptors, NoReportOrBannerLandsInTheTarget) {
    struct Case {
        Tool tool;
        bool unreadable_source; // a read of it fails: the run reports
        int status;
        std::string target;
    };
    const Case cases[] = {
        // The banner's write to the placeholder fails its check.
        {kGapjoinTool, false, 1, " one two"},       {kGapjoinTool, true, 1, ""},
        {kGapjoinScreenTool, false, 0, " one two"}, {kGapjoinScreenTool, true, 162, ""},
        {kIndjoinScreenTool, true, 162, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.unreadable_source)
            ASSERT_EQ(symlink("/proc/self/mem", dir.file("a.txt").c_str()), 0);
        else
            write_file(dir.file("a.txt"), "one\r\ntwo\r\n");
        RunOptions options;
        options.close_stdin = true;
        options.close_stdout = true;
        const auto r = run_tool_in(c.tool, dir.path(), {"a.txt"}, options);
        const std::string what = c.tool.name + (c.unreadable_source ? ", unreadable source" : "");
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(read_file(dir.file("a.tx~")), c.target) << what;
    }
}

TEST(ClosedStandardDescriptors, ClosedInputIsAFailedRead) {
    // The name or the limit answer cannot be read: "I/O error 9", before any file exists.
    for (const auto& tool : {kLenjoinTool, kGapjoinTool}) {
        TempDir dir;
        write_file(dir.file("a.txt"), "one\r\n");
        RunOptions options;
        options.close_stdin = true;
        const auto r = run_tool_in(tool, dir.path(),
                                   tool.asks_limit ? std::vector<std::string>{"a.txt"}
                                                   : std::vector<std::string>{},
                                   options);
        EXPECT_EQ(r.status, 1) << tool.name;
        EXPECT_EQ(console_message(r.output), "I/O error 9.\r\n") << tool.name;
        EXPECT_FALSE(file_exists(dir.file("a.tx~"))) << tool.name;
    }
}

TEST(OutOfMemory, AtAnyPointOfTheStartTheReportAndNothingOnStandardError) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit starves the sanitizer itself";
    // Address-space limits rising from too little to start at all: each run
    // either is refused by the loader, or reports, or converts the file.
    for (const auto& tool : {kLenjoinTool, kGapjoinTool, kLenjoinScreenTool}) {
        TempDir dir;
        write_file(dir.file("BOOK.TXT"), "one\r\ntwo\r\n");
        ASSERT_EQ(run_tool_in(tool, dir.path(), {"BOOK.TXT"}).status, 0);
        const std::string converted = read_file(dir.file("BOOK.TX~"));
        int reports = 0, completes = 0;
        for (long kb = 4096; kb < 65536 && completes < 4; kb += 16) {
            RunOptions options;
            options.address_space_limit = kb * 1024;
            options.capture_stderr = true;
            const auto r = run_tool_in(tool, dir.path(), {"BOOK.TXT"}, options);
            if (r.status == 127) continue; // the loader could not map the libraries
            std::string wrong;
            if (!r.errors.empty()) wrong = "standard error: " + r.errors;
            if (r.status == 0) {
                ++completes;
                if (read_file(dir.file("BOOK.TX~")) != converted) wrong += " a wrong target";
            } else if (tool.screen) {
                ++reports;
                if (r.status != 203 || r.output.rfind("Runtime error 203 at 0000:", 0) != 0)
                    wrong += " not failure 203";
            } else {
                ++reports;
                if (r.status != 1 ||
                    r.output.find("Exception EOutOfMemory in module " + tool.name + " at ") ==
                        std::string::npos ||
                    console_message(r.output) != "Out of memory.\r\n")
                    wrong += " not the EOutOfMemory report";
            }
            if (!wrong.empty()) {
                ADD_FAILURE() << tool.name << " with " << kb << " KiB: status " << r.status << ","
                              << wrong << "; output: " << r.output;
                break;
            }
        }
        EXPECT_GT(reports, 0) << tool.name << ": no limit fell between loading and converting";
        EXPECT_GT(completes, 0) << tool.name;
    }
}

TEST(TooManyOpenFiles, FailureFourAndItsMessage) {
    // Standard input, output, error and the source fit; the target does not.
    for (const auto& tool : all_tools()) {
        // The undefined-behaviour checker needs descriptors of its own to
        // look at an object's vtable, and has none left under this limit.
        if (kAddressSanitizer && tool.screen) continue;
        TempDir dir;
        write_file(dir.file("a.txt"), "one\r\n");
        const auto before = snapshot(dir.path());
        RunOptions options;
        options.open_files_limit = 4;
        const auto r = run_tool_in(tool, dir.path(), {"a.txt"}, options);
        EXPECT_EQ(r.status, failure_status(tool, 4)) << tool.name;
        EXPECT_EQ(report_of(tool, r), expected_report(tool, "Too many open files", 4)) << tool.name;
        EXPECT_EQ(snapshot(dir.path()), before) << tool.name;
    }
}

TEST(HelpAndVersion, AFailedWriteIsAFailure) {
    for (const auto& tool : all_tools()) {
        for (const std::string arg : {"--help", "--version"}) {
            for (const bool closed : {false, true}) {
                TempDir dir;
                RunOptions options;
                options.capture_stderr = true;
                if (closed)
                    options.close_stdout = true;
                else
                    options.stdout_path = "/dev/full";
                const auto r = run_tool_in(tool, dir.path(), {arg}, options);
                const std::string what = tool.name + " " + arg + (closed ? " >&-" : " >/dev/full");
                EXPECT_EQ(r.status, 1) << what;
                EXPECT_EQ(r.errors.rfind(tool.name + ": ", 0), 0u) << what << ": " << r.errors;
                EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << what;
                EXPECT_EQ(r.errors.back(), '\n') << what;
                EXPECT_TRUE(snapshot(dir.path()).empty()) << what;
            }
        }
    }
}
