// lenjoin: joins hard-wrapped lines into paragraphs by their length.

#include "length_rule.hpp"
#include "line_console_run.hpp"

namespace {

// asks_limit makes start() put the limit question; without it the limit would stay 0.
constexpr join::ToolInfo kTool{
    .name = "lenjoin",
    .rule = "A line shorter than the limit, or one ending in . ! or ?, ends its paragraph.",
    .asks_limit = true,
    .text_screen = false,
};

} // namespace

int main(int argc, char** argv) {
    // flags is taken by reference: one JoinFlags lasts the whole run and carries state between
    // lines.
    return join::run_line_console(argc, argv, kTool,
                                  [](join::Line line, std::uint16_t limit, join::JoinFlags& flags) {
                                      return join::length_rule(line, limit, flags);
                                  });
}
