#include "rules/indent_rule.hpp"

#include "core/line_steps.hpp"

namespace join {

Piece indent_rule(Line line, JoinFlags& flags) {
    carry_over(flags);
    Piece piece;
    // An empty line and a line of exactly one blank each give one line end.
    if (line.empty() || line == " ") {
        piece.line_end_before = true;
        return piece;
    }
    if (remove_split_hyphen(line)) flags.glue_next = piece.hyphen_removed = true;
    if (!line.empty() && line.front() == kBlank) {
        // An indented line starts a paragraph; GlueThis waits for the next
        // continuation line.
        piece.line_end_before = true;
        piece.text = trim_leading_blanks(line);
        return piece;
    }
    piece.separator = take_separator(flags);
    piece.text = line;
    return piece;
}

} // namespace join
