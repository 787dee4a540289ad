// lenjoin-screen: the Length rule on the text screen.

#include "length_rule.hpp"
#include "screen_run.hpp"

namespace {

// Because asks_limit is set, start() asks for the paragraph limit before it deals with the source
// name.
const join::ScreenTool kTool{
    .info =
        {
            .name = "lenjoin-screen",
            .rule = "A line shorter than the limit, or one ending in . ! or ?, ends its paragraph.",
            .asks_limit = true,
            .text_screen = true,
        },
    .pause_ms = 700,
    .banner_behind_count = false,
};

} // namespace

// The lambda runs once per source line with the same flags object, which carries state to the next
// line.
int main(int argc, char** argv) {
    return join::run_screen(argc, argv, kTool,
                            [](join::Line line, std::uint16_t limit, join::JoinFlags& flags) {
                                return join::length_rule(line, limit, flags);
                            });
}
