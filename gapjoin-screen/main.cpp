// gapjoin-screen: the Gap rule on the text screen.

#include "gap_rule.hpp"
#include "screen_run.hpp"

namespace {

const join::ScreenTool kTool{
    {"gapjoin-screen", "Usage: gapjoin-screen [FILE]\n"
                       "Joins the hard-wrapped lines of a CP866 text into one line per paragraph,\n"
                       "on a full text screen with a running line count. An empty line ends a\n"
                       "paragraph. The result goes to FILE with its last character replaced by\n"
                       "'~'. Without FILE the name is asked for; Enter alone reads standard input\n"
                       "and writes the file '~'. Without a terminal the name comes from standard\n"
                       "input.\n"
                       "Exit status: 0 after a complete run, the failure number after a failure,\n"
                       "255 after Ctrl-C.\n"},
    false,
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
