// The ParagraphLimit answer of both families, through the built tools: the
// token is cut after 32 bytes in both, and only the screen tools demand that
// a hexadecimal value fit a signed 32-bit integer.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tests/support/tool_runs.hpp"

using namespace testing_support;

namespace {

// A source whose target tells the limit apart: lines of 4, 5, 71, 72 and 100 bytes.
std::string source() {
    std::string s;
    for (std::size_t n : {4u, 5u, 71u, 72u, 100u})
        s += std::string(n, 'w') + "\r\n";
    return s;
}

// The target for `answer`, or nothing when the run failed; `status` gets the exit status.
std::optional<std::string> target_for(const Tool& tool, const std::string& answer, int& status) {
    TempDir dir;
    write_file(dir.file("a.txt"), source());
    RunOptions options;
    options.input = answer + "\n";
    const auto r = run_tool_in(tool, dir.path(), {"a.txt"}, options);
    status = r.status;
    if (!file_exists(dir.file("a.tx~"))) return std::nullopt;
    return read_file(dir.file("a.tx~"));
}

} // namespace

TEST(LimitAnswer, TokenCutAfter32BytesAndTheHexRange) {
    struct Case {
        std::string answer;
        std::optional<int> console; // the limit it gives, or nothing: a failure
        std::optional<int> screen;
    };
    const std::string zeros(31, '0');
    const Case cases[] = {
        {zeros + "5x", 5, 5},             // 33 bytes: the x is cut off
        {zeros.substr(1) + "5x", {}, {}}, // 32 bytes: the x counts
        {zeros + "72", 7, 7},             // 33 bytes: the 2 is cut off
        {"$7FFFFFFF", 65535, 65535},      // the largest value
        {"$FFFFFFFF", 65535, {}},         // -1 as a pattern; too large a number
        {"$80000000", 0, {}},
        {"$FFFF0048", 72, {}},
        {"-$80000000", {}, 0},   // a sign before hex digits: the screen's form
        {"$0000000048", {}, 72}, // nine digits: too many for the console
    };
    for (const auto& tool : {kLenjoinTool, kLenjoinScreenTool}) {
        std::map<int, std::optional<std::string>> references; // by the decimal answer
        for (const auto& c : cases) {
            const std::optional<int> expected = tool.screen ? c.screen : c.console;
            int status = -1;
            const auto got = target_for(tool, c.answer, status);
            const std::string what = tool.name + " answer " + c.answer;
            if (!expected) {
                EXPECT_EQ(status, failure_status(tool, 106)) << what;
                EXPECT_FALSE(got) << what << ": no file before the answer is good";
                continue;
            }
            if (!references.contains(*expected)) {
                int reference_status = -1;
                references[*expected] =
                    target_for(tool, std::to_string(*expected), reference_status);
                ASSERT_EQ(reference_status, 0) << what;
            }
            EXPECT_EQ(status, 0) << what;
            EXPECT_EQ(got, references[*expected]) << what << " must act as " << *expected;
        }
    }
}
