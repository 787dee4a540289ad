/*
 * Loops over partial writes until the buffer is out, and retries interrupted or full descriptors
 * directly or as the caller's watch allows.
 */
#include "io/descriptor_io.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace join {

int write_all(int fd, const char* p, std::size_t n, const WriteWatch* watch) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        // Retrying a write that stores nothing could loop forever.
        if (w == 0) return ENOSPC;
        const int error = errno;
        if (error != EINTR && error != EAGAIN) return error;
        pollfd room{fd, POLLOUT, 0};
        if (!watch) {
            if (error == EAGAIN) (void)::poll(&room, 1, -1);
            continue;
        }
        const int slice_ms = watch->slice_ms(watch->context);
        if (slice_ms < 0) return EAGAIN;
        // Room within the slice skips waited(); a timeout or an EINTR goes through it.
        if (error == EAGAIN && ::poll(&room, 1, slice_ms) > 0) continue;
        watch->waited(watch->context);
    }
    return 0;
}

} // namespace join
