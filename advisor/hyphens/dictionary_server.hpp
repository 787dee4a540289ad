#pragma once
// The process that holds the spelling dictionary for whichjoin: a child,
// forked when a join first needs the dictionary, that loads it and answers
// look-ups over two pipes. The dictionary's library allocates without
// checking, prints to standard error and trusts its files; in a process of
// its own, a load that runs out of memory or crashes costs the dictionary,
// not the run, and its messages never reach the user's terminal.
//
// The child first says how the load went: a byte (kReady or kFailed), a
// byte of length and that many bytes (the dictionary's character set, or
// why it could not be had). Then each look-up is two bytes of length (least
// significant first) and the word, in the dictionary's set, written at
// once, and the answer one byte, kKnown or kUnknown. A child that fails
// after it said it was ready ends with one of the statuses below.

#include <cstddef>
#include <string>

namespace whichjoin::dictionary_server {

inline constexpr char kReady = 'R', kFailed = 'F', kKnown = '1', kUnknown = '0';
inline constexpr int kOutOfMemoryStatus = 3, kFailedStatus = 4;
// No word of a join is longer (two halves of at most 64 bytes, each
// character at most 4 bytes in the dictionary's set); a look-up stays
// within one atomic pipe write.
inline constexpr std::size_t kLongestWord = 1024;

// Runs in the child, just forked: loads the dictionary at `path` (without
// .aff and .dic), says so on `answers`, answers the look-ups read from
// `requests` until that pipe ends, and ends the process. Standard input,
// output and error go to /dev/null first, and every other descriptor is
// closed.
[[noreturn]] void serve(int requests, int answers, const std::string& path);

// Reads all `size` bytes, retried after a signal; false at the end of the
// pipe or on an error.
bool read_all(int fd, void* data, std::size_t size);

} // namespace whichjoin::dictionary_server
