#pragma once
// The process that holds the spelling dictionary for whichjoin: a child,
// forked when a join first needs the dictionary, that loads it and answers
// look-ups over a socket. The dictionary's library allocates without
// checking, prints to standard error and trusts its files; in a process of
// its own, a load that runs out of memory or crashes costs the dictionary,
// not the run, and its messages never reach the user's terminal.
//
// On the socket, the child first says how the load went: a byte (kReady or
// kFailed), a byte of length and that many bytes (the dictionary's
// character set, or why it could not be had). Then each look-up is two
// bytes of length (least significant first) and the word, in the
// dictionary's set, and the answer one byte, kKnown or kUnknown; a child
// that fails after it said it was ready ends with one of the statuses below.

#include <cstddef>
#include <string>

namespace whichjoin::dictionary_server {

inline constexpr char kReady = 'R', kFailed = 'F', kKnown = '1', kUnknown = '0';
// How the child ends when it fails after it said it was ready.
inline constexpr int kOutOfMemoryStatus = 3, kFailedStatus = 4;
// No word of a join is longer (two halves of at most 64 bytes, each
// character at most 4 bytes in the dictionary's set).
inline constexpr std::size_t kLongestWord = 1024;

// Runs in the child, just forked: loads the dictionary at `path` (without
// .aff and .dic), says so on `socket`, answers look-ups until the socket
// closes, and ends the process. Standard input, output and error go to
// /dev/null first.
[[noreturn]] void serve(int socket, const std::string& path);

// All `size` bytes, retried after a signal; false when the socket failed or
// was closed. Sending never raises SIGPIPE.
bool send_all(int socket, const void* data, std::size_t size);
bool receive_all(int socket, void* data, std::size_t size);

} // namespace whichjoin::dictionary_server
