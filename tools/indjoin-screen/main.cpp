// indjoin-screen: the Indent rule on the text screen.

#include "screen/screen_run.hpp"

namespace {

constexpr join::ScreenTool kTool{
    .info =
        {
            .name = "indjoin-screen",
            .rule_text = "A line that begins with a blank starts a new paragraph.",
            .rule = join::RuleKind::Indent,
            .run = join::RunKind::Screen,
        },
    .pause_ms = 500,
    .banner_behind_count = true,
};

} // namespace

int main(int argc, char** argv) {
    // The call's result is not passed on, so whenever it returns, reaching the end of main gives
    // exit status 0; another status needs an exit inside.
    join::run_screen(argc, argv, kTool);
}
