#pragma once
// Error numbers left by the text-file facility and the console, and what
// each family of tools reports for them.

#include <string>

namespace join {

// Besides the host's errno values, two failures have numbers of their own.
inline constexpr int kInvalidNumber = -106; // an answer that is not a number
inline constexpr int kOutOfMemory = -203;   // memory ran out

// The second line of the line-console exception report, without its ".",
// held in place: the failure path must work when memory has run out.
struct ConsoleMessage {
    char text[32];
};
ConsoleMessage line_console_message(int error);

// The failure number of the screen tools' run-time error report and exit code.
[[nodiscard]] int screen_failure_number(int error);

// ENOENT is two failures: a missing file in an existing directory, or a
// missing directory on the path. The latter is turned into ENOTDIR here.
[[nodiscard]] int classify_open_error(int error, const std::string& path);

} // namespace join
