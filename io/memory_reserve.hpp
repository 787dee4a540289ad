#pragma once
// Memory set aside at start for the failure path, so that a run that has
// run out of memory can still give the terminal back and report.

namespace join {

void reserve_failure_memory();
// Gives the reserve back; the failure path calls it before it allocates.
void release_failure_memory();

} // namespace join
