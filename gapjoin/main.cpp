// gapjoin: joins hard-wrapped lines into paragraphs separated by empty lines.

#include "gap_rule.hpp"
#include "line_console_run.hpp"

namespace {

constexpr join::ToolInfo kTool{
    .name = "gapjoin",
    .rule = "An empty line ends a paragraph.",
    .asks_limit = false,
    .text_screen = false,
};

} // namespace

int main(int argc, char** argv) {
    return join::run_line_console(argc, argv, kTool,
                                  [](join::Line line, std::uint16_t, join::JoinFlags& flags) {
                                      return join::gap_rule(line, flags);
                                  });
}
