#pragma once
// The five tools as built, run on real files in a directory of the test's
// own: the screen tools in a session of their own, so with no terminal.

#include <cstdio>
#include <stdexcept>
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

// A joining tool as built: the screen tools are named "-screen", and only
// the Length rule's tools ask for the limit.
inline Tool built_tool(const std::string& name) {
    for (const auto& program : built_tools::programs)
        if (name == program.name)
            return {program.path, name, name.ends_with("-screen"), name.starts_with("lenjoin")};
    throw std::invalid_argument("no such program: " + name);
}

inline const Tool kLenjoinTool = built_tool("lenjoin");
inline const Tool kGapjoinTool = built_tool("gapjoin");
inline const Tool kLenjoinScreenTool = built_tool("lenjoin-screen");
inline const Tool kIndjoinScreenTool = built_tool("indjoin-screen");
inline const Tool kGapjoinScreenTool = built_tool("gapjoin-screen");

// The five joining tools: every program but the advisor.
inline const std::vector<Tool>& all_tools() {
    static const std::vector<Tool> tools = [] {
        std::vector<Tool> joiners;
        for (const auto& program : built_tools::programs)
            if (std::string(program.name) != "whichjoin")
                joiners.push_back(built_tool(program.name));
        return joiners;
    }();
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
