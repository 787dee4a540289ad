#pragma once
// The counts of a text that the report shows: lines by kind and the
// trimmed lengths as the Length rule measures them. Nothing of the text
// itself is kept.

#include <cstdint>
#include <vector>

#include "advisor/scan/line_scanner.hpp"

namespace whichjoin {

struct Survey {
    std::uint64_t lines = 0;
    std::uint64_t empty = 0;      // no bytes at all
    std::uint64_t blank_only = 0; // blanks only
    std::uint64_t indented = 0;   // text after one or more leading blanks
    std::uint64_t sentence_end = 0;
    std::uint64_t hyphen_end = 0;
    std::uint64_t longest = 0;
    std::uint64_t longest_line = 0; // its line number
    // Lines by trimmed length; the last entry holds every longer line.
    std::vector<std::uint64_t> trimmed{std::vector<std::uint64_t>(65537)};

    void line(const ScannedLine& sl);
};

} // namespace whichjoin
