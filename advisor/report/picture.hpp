#pragma once
// The histogram of trimmed line lengths as horizontal bars, with the
// advised limit marked between the rows it separates.

#include <string>

#include "advisor/scan/survey.hpp"

namespace whichjoin {

struct PictureStyle {
    int width = 80;      // columns to fill
    bool blocks = false; // block characters (a UTF-8 terminal), else "#"
    int max_rows = 40;
};

// `limit` below 0 marks nothing.
std::string draw_histogram(const Survey& survey, int limit, const PictureStyle& style);

} // namespace whichjoin
