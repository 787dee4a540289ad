#pragma once
// The share modes of the files a run holds, as advisory locks: a file that
// one run reads may be read by others but written by none, and a file that
// one run writes is neither read nor written by another. Locks are never
// waited for.

namespace join {

enum class ShareLock {
    Read,  // the named source: shared
    Write, // the target: exclusive
};

// Locks the open file `fd`. Returns 0, or EACCES when another run holds the
// file in a mode that this one excludes. A file system without such locks
// lets the run go on unlocked.
[[nodiscard]] int take_share_lock(int fd, ShareLock mode);

} // namespace join
