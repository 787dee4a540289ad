// lenjoin-screen: the Length rule on the text screen.

#include "screen/screen_run.hpp"

namespace {

constexpr join::ScreenTool kTool{
    .info =
        {
            .name = "lenjoin-screen",
            .rule_text =
                "A line shorter than the limit, or one ending in . ! or ?, ends its paragraph.",
            .rule = join::RuleKind::Length,
            .run = join::RunKind::Screen,
        },
    .pause_ms = 700,
    .banner_behind_count = false,
};

} // namespace

int main(int argc, char** argv) {
    join::run_screen(argc, argv, kTool);
}
