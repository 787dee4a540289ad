// lenjoin: joins hard-wrapped lines into paragraphs by their length.

#include "length_rule.hpp"
#include "line_console_run.hpp"

namespace {

constexpr join::ToolInfo kTool{
    "lenjoin",
    "Usage: lenjoin [FILE]\n"
    "Joins the hard-wrapped lines of a CP866 text into one line per paragraph.\n"
    "A line shorter than the limit you are asked for, or one ending in . ! or ?,\n"
    "ends its paragraph. FILE is read; the result goes to FILE with its last\n"
    "character replaced by '~'. Without FILE, the name is asked for; an empty\n"
    "name reads standard input and writes the file '~'.\n"
    "Exit status: 0 after a complete run, 1 after a failure.\n",
};

} // namespace

int main(int argc, char** argv) {
    return join::run_line_console(argc, argv, kTool, true,
                                  [](join::Line line, std::uint16_t limit, join::JoinFlags& flags) {
                                      return join::length_rule(line, limit, flags);
                                  });
}
