/*
 * Keeps the workers' shared lists under one mutex, which also covers the renames and removals of
 * temporaries. A worker registers a temporary with add_temporary, then ends it with commit or
 * drop_temporary, and reports through record. As stop takes the same mutex, each of these steps
 * falls wholly before or wholly after it.
 */
#include "advisor/apply/run_state.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace whichjoin {
namespace {

// rename() that fails with EEXIST instead of replacing a file there; a file
// system without RENAME_NOREPLACE gets a hard link and an unlink, which
// never replace either.
int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    (void)::unlink(from.c_str());
    return 0;
}

} // namespace

bool RunState::add_temporary(const std::string& path) {
    const std::lock_guard lock(mutex_);
    // Tested under the lock: a path is either listed in time for stop to remove it or refused, and
    // a refused one is left to the caller to remove.
    if (stopping()) return false;
    temporaries_.push_back(path);
    return true;
}

void RunState::drop_temporary(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto it = std::find(temporaries_.begin(), temporaries_.end(), path);
    if (it == temporaries_.end()) return; // removed by a stop already
    (void)::unlink(path.c_str());
    temporaries_.erase(it);
}

int RunState::commit(const std::string& temporary, const std::string& target, bool replace) {
    const std::lock_guard lock(mutex_);
    if (stopping()) return ECANCELED;
    const auto it = std::find(temporaries_.begin(), temporaries_.end(), temporary);
    int error = 0;
    if (replace)
        error = std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    else
        error = rename_no_replace(temporary, target);
    // A failed rename, such as EEXIST for a target already there, also removes and forgets the
    // temporary, so the caller cannot retry with it.
    if (error != 0) (void)::unlink(temporary.c_str());
    if (it != temporaries_.end()) temporaries_.erase(it);
    return error;
}

void RunState::record(FileOutcome outcome) {
    const std::lock_guard lock(mutex_);
    if (stopping()) return;
    files_done_ += 1;
    bytes_done_ += outcome.size;
    // The callback runs with the mutex held, so it must not call a method that locks, or it would
    // deadlock; files_done and bytes_done are atomic and already count this file.
    if (on_record_) on_record_(outcome);
    outcomes_.push_back(std::move(outcome));
}

std::vector<FileOutcome> RunState::stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    for (const std::string& t : temporaries_)
        (void)::unlink(t.c_str());
    temporaries_.clear();
    return outcomes_;
}

std::vector<FileOutcome> RunState::outcomes() {
    const std::lock_guard lock(mutex_);
    return outcomes_;
}

} // namespace whichjoin
