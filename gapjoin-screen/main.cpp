// gapjoin-screen: the Gap rule on the text screen.

#include "gap_rule.hpp"
#include "screen_run.hpp"

namespace {

const join::ScreenTool kTool{
    {"gapjoin-screen", "An empty line ends a paragraph.", false, true},
    700,
    false,
};

} // namespace

int main(int argc, char** argv) {
    return join::run_screen(argc, argv, kTool,
                            [](join::Line line, std::uint16_t, join::JoinFlags& flags) {
                                return join::gap_rule(line, flags);
                            });
}
