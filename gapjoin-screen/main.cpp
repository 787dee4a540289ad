// gapjoin-screen: the Gap rule on the text screen.

#include "gap_rule.hpp"
#include "screen_run.hpp"

namespace {

// With the banner flag off, the closing is a 700 ms pause, with no banner directly behind the line
// count.
const join::ScreenTool kTool{
    .info =
        {
            .name = "gapjoin-screen",
            .rule = "An empty line ends a paragraph.",
            .asks_limit = false,
            .text_screen = true,
        },
    .pause_ms = 700,
    .banner_behind_count = false,
};

} // namespace

int main(int argc, char** argv) {
    return join::run_screen(argc, argv, kTool,
                            [](join::Line line, std::uint16_t, join::JoinFlags& flags) {
                                // gap_rule judges by the line and the flags alone, so the 16-bit
                                // argument is dropped.
                                return join::gap_rule(line, flags);
                            });
}
