// lenjoin-screen: the Length rule on the text screen.

#include "length_rule.hpp"
#include "screen_run.hpp"

namespace {

const join::ScreenTool kTool{
    {"lenjoin-screen",
     "Usage: lenjoin-screen [FILE]\n"
     "Joins the hard-wrapped lines of a CP866 text into one line per paragraph,\n"
     "on a full text screen with a running line count. A line shorter than the\n"
     "limit asked for on the first row, or one ending in . ! or ?, ends its\n"
     "paragraph. The result goes to FILE with its last character replaced by '~'.\n"
     "Without FILE the name is asked for; Enter alone reads standard input and\n"
     "writes the file '~'. Without a terminal the answers come from standard input.\n"
     "Exit status: 0 after a complete run, the failure number after a failure,\n"
     "255 after Ctrl-C.\n"},
    true,
    700,
    false,
};

} // namespace

int main(int argc, char** argv) {
    return join::run_screen(argc, argv, kTool,
                            [](join::Line line, std::uint16_t limit, join::JoinFlags& flags) {
                                return join::length_rule(line, limit, flags);
                            });
}
