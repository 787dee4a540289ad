// What each family of tools reports for an error number: the second line of
// the line console's report and the screen's failure number, group by group.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "io/fault.hpp"

TEST(ErrorReport, ConsoleMessageAndScreenNumber) {
    struct Case {
        int error;
        const char* console;
        int screen;
    };
    const Case cases[] = {
        {join::kInvalidNumber, "Invalid numeric input", 106},
        {join::kOutOfMemory, "Out of memory", 203},
        {ENOENT, "File not found", 2},
        {ENOTDIR, "Invalid filename", 3},
        {ENAMETOOLONG, "Invalid filename", 3},
        {EMFILE, "Too many open files", 4},
        {ENFILE, "Too many open files", 4},
        {EACCES, "File access denied", 5},
        {EPERM, "File access denied", 5},
        {EISDIR, "File access denied", 5},
        {EROFS, "File access denied", 5},
        {ETXTBSY, "File access denied", 5},
        {ENOSPC, "I/O error 28", 101},
        {EDQUOT, "I/O error 122", 101},
        {EFBIG, "I/O error 27", 101},
        {EIO, "I/O error 5", 162},
        {EBADF, "I/O error 9", 9},
        {ENXIO, "I/O error 6", 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(join::line_console_message(c.error).text), c.console) << c.error;
        EXPECT_EQ(join::screen_failure_number(c.error), c.screen) << c.error;
    }
}
