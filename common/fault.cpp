#include "fault.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace join {

std::string line_console_message(int error) {
    switch (error) {
    case kInvalidNumber:
        return "Invalid numeric input";
    case kOutOfMemory:
        return "Out of memory";
    case ENOENT:
        return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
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
    const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ENOENT;
    return ENOTDIR;
}

} // namespace join
