#include "io/fault.hpp"

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <sys/stat.h>

namespace join {
namespace {

// How each family of tools reports an error number: the second line of the
// line console's exception report, and the screen's failure number. The
// groups are those of the host's error numbers; a number in no group is
// "I/O error n" on the console and failure n on the screen.
struct ErrorGroup {
    std::initializer_list<int> errors;
    const char* console_message; // nullptr: "I/O error n"
    int screen_number;
};

constexpr ErrorGroup kErrorGroups[] = {
    {{kInvalidNumber}, "Invalid numeric input", 106},
    {{kOutOfMemory}, "Out of memory", 203},
    // ENOENT where a directory on the path is missing arrives as ENOTDIR
    // (classify_open_error).
    {{ENOENT}, "File not found", 2},
    {{ENOTDIR, ENAMETOOLONG}, "Invalid filename", 3},
    {{EMFILE, ENFILE}, "Too many open files", 4},
    {{EACCES, EPERM, EISDIR, EROFS, ETXTBSY}, "File access denied", 5},
    // A short write without an error number arrives as ENOSPC (write_all).
    {{ENOSPC, EDQUOT, EFBIG}, nullptr, 101},
    // A device failed: 150 and the general failure.
    {{EIO}, nullptr, 162},
};

const ErrorGroup* group_of(int error) {
    for (const ErrorGroup& group : kErrorGroups)
        for (const int e : group.errors)
            if (e == error) return &group;
    return nullptr;
}

} // namespace

ConsoleMessage line_console_message(int error) {
    ConsoleMessage m{};
    const ErrorGroup* group = group_of(error);
    if (group && group->console_message)
        std::snprintf(m.text, sizeof m.text, "%s", group->console_message);
    else
        std::snprintf(m.text, sizeof m.text, "I/O error %d", error);
    return m;
}

int screen_failure_number(int error) {
    const ErrorGroup* group = group_of(error);
    return group ? group->screen_number : error;
}

int classify_open_error(int error, const std::string& path) {
    if (error != ENOENT) return error;
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ENOENT; // the working directory exists
    const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ENOENT;
    return ENOTDIR;
}

} // namespace join
