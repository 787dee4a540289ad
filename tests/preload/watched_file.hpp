#pragma once
// For the preloaded fault libraries: whether descriptor `fd` is open on the
// file whose name (its last component) the environment variable `variable`
// gives, as /proc tells.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

inline bool fd_names_watched_file(int fd, const char* variable) {
    const char* name = std::getenv(variable);
    if (!name || !*name) return false;
    char fd_path[64], target[4096];
    std::snprintf(fd_path, sizeof fd_path, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(fd_path, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    return std::strcmp(slash ? slash + 1 : target, name) == 0;
}
