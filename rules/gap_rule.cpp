#include "rules/gap_rule.hpp"

#include "core/line_steps.hpp"

namespace join {

Piece gap_rule(Line line, JoinFlags& flags) {
    carry_over(flags);
    Piece piece;
    // Tested on the line as read: a line of blanks is not empty here.
    if (line.empty()) {
        flags.glue_next = true;
        piece.line_end_after = true;
        return piece;
    }
    Line text = trim_leading_blanks(line);
    if (remove_split_hyphen(text)) flags.glue_next = piece.hyphen_removed = true;
    piece.separator = take_separator(flags);
    piece.text = text;
    return piece;
}

} // namespace join
