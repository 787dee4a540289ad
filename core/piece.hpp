#pragma once
// What a paragraph rule yields for one line: the bytes appended to the target.

#include <string_view>

#include "core/line.hpp"

namespace join {

// The parts, in the order they are written: a line end in front (the Indent
// rule only), the separator blank, bytes of the line, a line end behind.
// `text` points into the line that was handed to the rule, so a piece is
// valid only as long as that line: write it before the source reads on.
struct Piece {
    bool line_end_before = false;
    bool separator = false;
    std::string_view text;
    bool line_end_after = false;
    // Not written: the rule removed a hyphen that split a word at the line's
    // end, so the next line is glued on. The advisor counts these joins.
    bool hyphen_removed = false;
};

// Hands the bytes of `piece` to `put(std::string_view)`, part by part in the
// order they are written. The target and the tests both spell a piece
// through this one function.
template <class Put> void put_piece(const Piece& piece, Put&& put) {
    if (piece.line_end_before) put(kLineEnd);
    if (piece.separator) put(std::string_view(&kBlank, 1));
    if (!piece.text.empty()) put(piece.text);
    if (piece.line_end_after) put(kLineEnd);
}

} // namespace join
