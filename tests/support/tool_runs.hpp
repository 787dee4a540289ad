#pragma once
// The five tools as built, run on real files in a directory of the test's
// own: the screen tools in a session of their own, so with no terminal.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/built_tools.hpp"
#include "tests/support/run_process.hpp"

namespace testing_support {

struct Tool {
    std::string path;
    std::string name;
    bool screen;     // a screen tool: failure numbers instead of the exception report
    bool asks_limit; // reads a ParagraphLimit answer first
};

inline const Tool kLenjoinTool{built_tools::lenjoin, "lenjoin", false, true};
inline const Tool kGapjoinTool{built_tools::gapjoin, "gapjoin", false, false};
inline const Tool kLenjoinScreenTool{built_tools::lenjoin_screen, "lenjoin-screen", true, true};
inline const Tool kIndjoinScreenTool{built_tools::indjoin_screen, "indjoin-screen", true, false};
inline const Tool kGapjoinScreenTool{built_tools::gapjoin_screen, "gapjoin-screen", true, false};

inline const std::vector<Tool>& all_tools() {
    static const std::vector<Tool> tools = {kLenjoinTool, kGapjoinTool, kLenjoinScreenTool,
                                            kIndjoinScreenTool, kGapjoinScreenTool};
    return tools;
}

// Runs `tool` in `dir` with `args`; a tool that asks for the limit gets `limit` first.
inline RunResult run_tool_in(const Tool& tool, const std::string& dir,
                             const std::vector<std::string>& args, RunOptions options = {},
                             const std::string& limit = "60") {
    std::vector<std::string> argv = {tool.path};
    argv.insert(argv.end(), args.begin(), args.end());
    options.cwd = dir;
    options.new_session = true;
    if (tool.asks_limit && options.input.empty() && options.stdin_path.empty())
        options.input = limit + "\n";
    return run_process(argv, options);
}

// The line-console report's second line ("File not found.\r\n"), or "".
inline std::string console_message(const std::string& output) {
    const auto at = output.find("Exception ");
    if (at == std::string::npos) return "";
    const auto nl = output.find('\n', at);
    return nl == std::string::npos ? "" : output.substr(nl + 1);
}

// The screen report without its code position ("Runtime error 005"), or "".
inline std::string screen_report(const std::string& output) {
    const auto at = output.find("Runtime error ");
    return at == std::string::npos ? "" : output.substr(at, 17);
}

// What a failure with line-console message `message` and screen failure
// number `number` must show: the tool's report, in a form to compare.
inline std::string expected_report(const Tool& tool, const std::string& message, int number) {
    if (!tool.screen) return message + ".\r\n";
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string("Runtime error ") + digits;
}

inline std::string report_of(const Tool& tool, const RunResult& r) {
    return tool.screen ? screen_report(r.output) : console_message(r.output);
}

inline int failure_status(const Tool& tool, int number) {
    return tool.screen ? number : 1;
}

} // namespace testing_support
