#include "advisor/apply/stale_temporaries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "advisor/apply/file_list.hpp"
#include "advisor/apply/result_place.hpp"

namespace whichjoin {
namespace {

// Removes `name` in the folder `dir` when it is a regular file whose lock is
// free, and the name still leads to the file that was locked.
void remove_if_unheld(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino)
        (void)::unlinkat(dir, name, 0);
    (void)::close(fd);
}

} // namespace

void claim_temporary(int fd) {
    (void)::flock(fd, LOCK_EX | LOCK_NB);
}

void remove_stale_temporaries(const std::string& target) {
    const std::string folder = folder_of(target);
    const std::string base = base_of(target);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (is_temporary_of(entry->d_name, base)) remove_if_unheld(::dirfd(dir), entry->d_name);
    }
    (void)::closedir(dir);
}

} // namespace whichjoin
