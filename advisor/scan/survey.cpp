/*
 * Sorts each scanned line into the report's counters, taking lengths from the scanner's counts
 * because the kept bytes of a long line are fewer.
 */
#include "advisor/scan/survey.hpp"

#include <algorithm>

#include "core/line_steps.hpp"

namespace whichjoin {

void Survey::line(const ScannedLine& sl) {
    ++lines;
    if (sl.length > longest) {
        longest = sl.length;
        longest_line = sl.number;
    }
    const std::uint64_t length = sl.length - sl.leading_blanks;
    // A trimmed length of 70000 goes into entry 65536, the last.
    ++trimmed[std::min<std::uint64_t>(length, trimmed.size() - 1)];
    if (sl.length == 0) {
        ++empty;
        return;
    }
    if (length == 0) {
        ++blank_only;
        return;
    }
    if (sl.leading_blanks > 0) ++indented;
    const char last = sl.line.back();
    if (join::is_sentence_mark(last)) ++sentence_end;
    if (last == join::kHyphen) ++hyphen_end;
}

} // namespace whichjoin
