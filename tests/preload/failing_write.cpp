// A library for LD_PRELOAD that fails the write() and close() calls on one
// file, named by the last component of its path:
//   JOIN_TEST_WRITE_FILE=book.tx~     the file to watch
//   JOIN_TEST_WRITE_FAIL_AFTER=N      take N bytes of it, then fail every write
//   JOIN_TEST_CLOSE_FAILS=1           close it, then report that the close failed
//   JOIN_TEST_WRITE_ERRNO=5           the errno of those failures (EIO by default)
// A failed close has still closed the descriptor, as the kernel's close does.
// Writes and closes of every other descriptor pass through untouched.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "watched_file.hpp"

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using CloseFn = int (*)(int);

WriteFn real_write() {
    static WriteFn fn = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return fn;
}

CloseFn real_close() {
    static CloseFn fn = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
    return fn;
}

bool is_watched(int fd) {
    return fd_names_watched_file(fd, "JOIN_TEST_WRITE_FILE");
}

int failure_errno() {
    const char* e = std::getenv("JOIN_TEST_WRITE_ERRNO");
    return e && *e ? std::atoi(e) : EIO;
}

unsigned long long g_taken = 0;

} // namespace

// The C library's declarations name their parameters with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* buf, size_t count) {
    const char* after = std::getenv("JOIN_TEST_WRITE_FAIL_AFTER");
    if (!after || !*after || !is_watched(fd)) return real_write()(fd, buf, count);
    const unsigned long long limit = std::strtoull(after, nullptr, 10);
    if (g_taken >= limit) {
        errno = failure_errno();
        return -1;
    }
    if (count > limit - g_taken) count = static_cast<size_t>(limit - g_taken);
    const ssize_t n = real_write()(fd, buf, count);
    if (n > 0) g_taken += static_cast<unsigned long long>(n);
    return n;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int close(int fd) {
    const char* fails = std::getenv("JOIN_TEST_CLOSE_FAILS");
    if (!fails || std::strcmp(fails, "1") != 0 || !is_watched(fd)) return real_close()(fd);
    (void)real_close()(fd);
    errno = failure_errno();
    return -1;
}
