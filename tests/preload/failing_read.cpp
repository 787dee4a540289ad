// A library for LD_PRELOAD that watches the read() calls on one file, named
// by the last component of its path:
//   JOIN_TEST_READ_FILE=book.txt     the file to watch
//   JOIN_TEST_READ_FAIL_AFTER=N      deliver N bytes of it, then fail every read
//   JOIN_TEST_READ_ERRNO=5           the errno of those failures (EIO by default)
//   JOIN_TEST_READ_LOG=path          append each request's size to this file, one a line
// Reads of every other descriptor pass through untouched.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "watched_file.hpp"

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);

ReadFn real_read() {
    static ReadFn fn = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
    return fn;
}

bool is_watched(int fd) {
    return fd_names_watched_file(fd, "JOIN_TEST_READ_FILE");
}

void log_request(size_t size) {
    const char* log = std::getenv("JOIN_TEST_READ_LOG");
    if (!log || !*log) return;
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%zu\n", size);
    (void)!write(fd, line, static_cast<size_t>(n));
    close(fd);
}

unsigned long long g_delivered = 0;

} // namespace

// The C library's declaration names its parameters with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int fd, void* buf, size_t count) {
    if (!is_watched(fd)) return real_read()(fd, buf, count);
    log_request(count);
    const char* after = std::getenv("JOIN_TEST_READ_FAIL_AFTER");
    if (!after || !*after) return real_read()(fd, buf, count);
    const unsigned long long limit = std::strtoull(after, nullptr, 10);
    if (g_delivered >= limit) {
        const char* e = std::getenv("JOIN_TEST_READ_ERRNO");
        errno = e && *e ? std::atoi(e) : EIO;
        return -1;
    }
    if (count > limit - g_delivered) count = static_cast<size_t>(limit - g_delivered);
    const ssize_t n = real_read()(fd, buf, count);
    if (n > 0) g_delivered += static_cast<unsigned long long>(n);
    return n;
}
