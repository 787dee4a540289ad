#pragma once
// Writing to a descriptor, shared by the target, the console and the reports.

#include <cstddef>

namespace join {

// Writes all of `n` bytes, resuming after a signal; returns 0 or the error
// number (a write that stores nothing without an error counts as a full disk).
[[nodiscard]] int write_all(int fd, const char* p, std::size_t n);

} // namespace join
