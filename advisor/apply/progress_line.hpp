#pragma once
// The one status line of a folder conversion on a terminal's standard
// error: files and bytes done of the total, the rate and the time left.

#include <cstdint>
#include <string>

namespace whichjoin {

struct Progress {
    std::uint64_t files = 0, files_total = 0;
    std::uint64_t bytes = 0, bytes_total = 0;
    double seconds = 0; // since the start
};

// The line, to be written after a CR; it clears what an older one left.
std::string progress_line(const Progress& p);
// What puts the terminal's line back as it was.
inline const char* kProgressClear = "\r\x1b[K";

// "1.5 MB", "12.0 GB": bytes for people.
std::string human_bytes(std::uint64_t bytes);

} // namespace whichjoin
