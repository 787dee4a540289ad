#pragma once
// The piece sink through which whichjoin runs each rule: it writes nothing
// and keeps, of the rule's piece for the last line, the decisions that the
// advice counts.

#include "core/piece.hpp"

namespace whichjoin {

struct CountingSink {
    bool end_before = false; // a line end in front of the line's text
    bool end_after = false;  // a line end behind it
    bool hyphen_removed = false;
    bool glued = false; // the text follows the text before it without a separator

    void write(const join::Piece& piece) {
        end_before = piece.line_end_before;
        end_after = piece.line_end_after;
        hyphen_removed = piece.hyphen_removed;
        glued = !piece.separator && !piece.line_end_before;
    }
};

} // namespace whichjoin
