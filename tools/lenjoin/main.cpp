// lenjoin: joins hard-wrapped lines into paragraphs by their length.

#include "core/tool_catalogue.hpp"
#include "line_console/line_console_run.hpp"

int main(int argc, char** argv) {
    join::run_line_console(argc, argv, join::catalogue::lenjoin);
}
