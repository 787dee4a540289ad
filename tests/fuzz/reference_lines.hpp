/*
 * Splits a source into lines in one of two ways. The console way cuts at line feeds and drops
 * every carriage return; the screen way cuts at carriage returns and skips one line feed right
 * behind each. For "a\r\r\nb" the first gives "a" and "b", the second "a", an empty line and "b".
 */
#pragma once
// The line semantics of both families told the slow, obvious way, for the
// fuzzers to hold the real reader against.

#include <string>
#include <string_view>
#include <vector>

#include "io/source_reader.hpp"

namespace fuzzing {

inline std::vector<std::string> reference_lines(std::string_view src, join::LineEnds ends) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    if (ends == join::LineEnds::LineConsole) {
        // Byte 0x1A ends the source only at the start of a line here; further in, it is kept as
        // text.
        while (pos < src.size() && src[pos] != '\x1a') {
            std::size_t lf = src.find('\n', pos);
            if (lf == std::string_view::npos) lf = src.size();
            std::string line;
            for (std::size_t i = pos; i < lf; ++i)
                if (src[i] != '\r') line += src[i];
            lines.push_back(line);
            pos = lf + 1;
        }
        return lines;
    }
    bool after_cr = false;
    for (;;) {
        if (after_cr && pos < src.size() && src[pos] == '\n') ++pos;
        after_cr = false;
        if (pos >= src.size() || src[pos] == '\x1a') break;
        std::size_t stop = src.find_first_of(std::string_view("\r\x1a", 2), pos);
        if (stop == std::string_view::npos) stop = src.size();
        lines.emplace_back(src.substr(pos, stop - pos));
        if (stop < src.size() && src[stop] == '\r') {
            pos = stop + 1;
            after_cr = true;
        } else {
            // Stays on the 0x1A, so the text before it counts as a line and the next pass ends.
            pos = stop;
        }
    }
    return lines;
}

} // namespace fuzzing
