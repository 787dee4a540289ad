/*
 * Takes a non-blocking flock; a conflict returns EACCES, and other failures count as success.
 */
#include "io/share_lock.hpp"

#include <cerrno>
#include <sys/file.h>

namespace join {

int take_share_lock(int fd, ShareLock mode) {
    const int op = (mode == ShareLock::Read ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (::flock(fd, op) == 0) return 0;
    return errno == EWOULDBLOCK ? EACCES : 0;
}

} // namespace join
