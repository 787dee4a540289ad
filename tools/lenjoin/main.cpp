// lenjoin: joins hard-wrapped lines into paragraphs by their length.

#include "line_console/line_console_run.hpp"

namespace {

constexpr join::ToolInfo kTool{
    .name = "lenjoin",
    .rule_text = "A line shorter than the limit, or one ending in . ! or ?, ends its paragraph.",
    .rule = join::RuleKind::Length,
    .run = join::RunKind::LineConsole,
};

} // namespace

int main(int argc, char** argv) {
    join::run_line_console(argc, argv, kTool);
}
