#pragma once
// What a paragraph rule yields for one line: the bytes appended to the target.

#include <string_view>

namespace join {

// The parts, in the order they are written: a line end in front (the Indent
// rule only), the separator blank, bytes of the line, a line end behind.
// `text` points into the line that was handed to the rule.
struct Piece {
    bool line_end_before = false;
    bool separator = false;
    std::string_view text;
    bool line_end_after = false;
};

} // namespace join
