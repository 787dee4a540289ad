// indjoin-screen: the Indent rule on the text screen.

#include "indent_rule.hpp"
#include "screen_run.hpp"

namespace {

// The banner follows the line count on the same line, and the exit comes after a pause of 500 ms.
const join::ScreenTool kTool{
    .info =
        {
            .name = "indjoin-screen",
            .rule = "A line that begins with a blank starts a new paragraph.",
            .asks_limit = false,
            .text_screen = true,
        },
    .pause_ms = 500,
    .banner_behind_count = true,
};

} // namespace

int main(int argc, char** argv) {
    return join::run_screen(argc, argv, kTool,
                            [](join::Line line, std::uint16_t, join::JoinFlags& flags) {
                                // indent_rule needs just the line and the flags, so the 16-bit
                                // argument goes unused.
                                return join::indent_rule(line, flags);
                            });
}
