// gapjoin: joins hard-wrapped lines into paragraphs separated by empty lines.

#include "gap_rule.hpp"
#include "line_console_run.hpp"

namespace {

constexpr join::ToolInfo kTool{
    "gapjoin",
    "Usage: gapjoin [FILE]\n"
    "Joins the hard-wrapped lines of a CP866 text into one line per paragraph;\n"
    "an empty line ends a paragraph. FILE is read; the result goes to FILE with\n"
    "its last character replaced by '~'. Without FILE, the name is asked for;\n"
    "an empty name reads standard input and writes the file '~'.\n"
    "Exit status: 0 after a complete run, 1 after a failure.\n",
};

} // namespace

int main(int argc, char** argv) {
    return join::run_line_console(argc, argv, kTool, false,
                                  [](join::Line line, std::uint16_t, join::JoinFlags& flags) {
                                      return join::gap_rule(line, flags);
                                  });
}
