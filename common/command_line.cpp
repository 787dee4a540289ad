/*
 * Picks the tool's argument and answers --help and --version on standard output; other arguments
 * return false with nothing written.
 */
#include "command_line.hpp"

#include <string_view>

#include "target_writer.hpp"

#ifndef JOIN_VERSION
#define JOIN_VERSION "0.0.0"
#endif

namespace join {

std::string argument_one(int argc, char** argv) {
    // Empty arguments are passed over: "" followed by "a.txt" gives "a.txt".
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && argv[i][0] != '\0') return argv[i];
    return {};
}

bool answer_info_request(const std::string& arg1, const ToolInfo& tool) {
    std::string text;
    if (arg1 == "--help") {
        text = tool.usage;
    } else if (arg1 == "--version") {
        text = std::string(tool.name) + " " + JOIN_VERSION + "\n";
    } else {
        return false;
    }
    write_all(1, text.data(), text.size());
    return true;
}

} // namespace join
