// indjoin-screen: the Indent rule on the text screen.

#include "indent_rule.hpp"
#include "screen_run.hpp"

namespace {

const join::ScreenTool kTool{
    {"indjoin-screen",
     "Usage: indjoin-screen [FILE]\n"
     "Joins the hard-wrapped lines of a CP866 text into one line per paragraph,\n"
     "on a full text screen with a running line count. A line that begins with\n"
     "a blank starts a new paragraph. The result goes to FILE with its last\n"
     "character replaced by '~'. Without FILE the name is asked for; Enter alone\n"
     "reads standard input and writes the file '~'. Without a terminal the name\n"
     "comes from standard input.\n"
     "Exit status: 0 after a complete run, the failure number after a failure,\n"
     "255 after Ctrl-C.\n"},
    false,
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
