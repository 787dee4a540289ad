// indjoin-screen: the Indent rule on the text screen.

#include "indent_rule.hpp"
#include "screen_run.hpp"

namespace {

const join::ScreenTool kTool{
    {"indjoin-screen", "A line that begins with a blank starts a new paragraph.", false, true},
    500,
    true,
};

} // namespace

int main(int argc, char** argv) {
    return join::run_screen(argc, argv, kTool,
                            [](join::Line line, std::uint16_t, join::JoinFlags& flags) {
                                return join::indent_rule(line, flags);
                            });
}
