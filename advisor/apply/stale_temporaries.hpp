#pragma once
// The temporaries that a killed run left beside a result. A run writing a
// temporary holds a lock on it until it is renamed into place or removed,
// so a temporary whose lock is free belongs to no live run.

#include <string>

namespace whichjoin {

// Locks a temporary that has just been made, for as long as `fd` is open.
void claim_temporary(int fd);

// Removes the temporaries of the result `target` (exactly its names) that
// no run holds.
void remove_stale_temporaries(const std::string& target);

} // namespace whichjoin
