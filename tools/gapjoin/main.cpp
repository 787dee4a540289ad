// gapjoin: joins hard-wrapped lines into paragraphs separated by empty lines.

#include "line_console/line_console_run.hpp"

namespace {

constexpr join::ToolInfo kTool{
    .name = "gapjoin",
    .rule_text = "An empty line ends a paragraph.",
    .rule = join::RuleKind::Gap,
    .run = join::RunKind::LineConsole,
};

} // namespace

int main(int argc, char** argv) {
    join::run_line_console(argc, argv, kTool);
}
