/*
 * Turns an error number, an errno or one of the program's own codes, into what the user is told: a
 * text for the line console, a number for the screen. Opening a file passes its errno through
 * classify_open_error first, so both reports can tell a missing file from a missing directory.
 */
#include "fault.hpp"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace join {

ConsoleMessage line_console_message(int error) {
    ConsoleMessage m{};
    const char* fixed = nullptr;
    switch (error) {
    case kInvalidNumber:
        fixed = "Invalid numeric input";
        break;
    case kOutOfMemory:
        fixed = "Out of memory";
        break;
    case ENOENT:
        fixed = "File not found";
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
        fixed = "Invalid filename";
        break;
    case EMFILE:
    case ENFILE:
        fixed = "Too many open files";
        break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        fixed = "File access denied";
        break;
    default:
        break;
    }
    // An error without a fixed text shows its number: 28 gives "I/O error 28".
    if (fixed)
        std::snprintf(m.text, sizeof m.text, "%s", fixed);
    else
        std::snprintf(m.text, sizeof m.text, "I/O error %d", error);
    return m;
}

int screen_failure_number(int error) {
    switch (error) {
    case kInvalidNumber:
        return 106;
    case kOutOfMemory:
        return 203;
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    case EIO:
        return 162;
    default:
        return error;
    }
}

int classify_open_error(int error, const std::string& path) {
    if (error != ENOENT) return error;
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ENOENT; // the working directory exists
    // For "/a" the part before the slash is empty, so the root is named instead; "x/y/a" gives
    // "x/y".
    const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ENOENT;
    // The directory could not be confirmed, so the reports become "Invalid filename" and 3, not
    // "File not found" and 2.
    return ENOTDIR;
}

} // namespace join
