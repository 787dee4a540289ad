// gapjoin-screen: the Gap rule on the text screen.

#include "screen/screen_run.hpp"

namespace {

constexpr join::ScreenTool kTool{
    .info =
        {
            .name = "gapjoin-screen",
            .rule_text = "An empty line ends a paragraph.",
            .rule = join::RuleKind::Gap,
            .run = join::RunKind::Screen,
        },
    .pause_ms = 700,
    .banner_behind_count = false,
};

} // namespace

int main(int argc, char** argv) {
    join::run_screen(argc, argv, kTool);
}
