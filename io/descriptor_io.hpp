#pragma once
// Writing to a descriptor, shared by the target, the terminal, the console
// and the reports.

#include <cstddef>

namespace join {

// What a write that cannot go on at once looks at: a descriptor that does
// not block (a FIFO target, the terminal) waits for room in slices, and a
// call cut short by a signal is not simply resumed.
// (Plain functions, not virtual ones: the target and the terminal stay
// plain objects.)
struct WriteWatch {
    // The longest the next wait for room may take, in milliseconds; below 0
    // the write gives up what is left.
    int (*slice_ms)(void* context);
    // A slice has gone by without room, or a signal cut the call short.
    void (*waited)(void* context);
    void* context;
};

// Writes all of `n` bytes; returns 0 or the error number (a write that
// stores nothing without an error counts as a full disk). Without a watch a
// call cut short by a signal is resumed and a descriptor that does not block
// is waited for; with one, both go through the watch, and a write that it
// gives up returns EAGAIN.
[[nodiscard]] int write_all(int fd, const char* p, std::size_t n,
                            const WriteWatch* watch = nullptr);

} // namespace join
