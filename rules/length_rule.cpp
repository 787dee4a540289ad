/*
 * Decides for each line whether its paragraph ends there, and passes glue_next on to the following
 * line through the shared flags.
 */
#include "rules/length_rule.hpp"

#include "core/line_steps.hpp"

namespace join {

Piece LengthRule::operator()(Line line, JoinFlags& flags) const {
    carry_over(flags);
    Line text = trim_leading_blanks(line);
    const std::size_t length = text.size();
    const bool has_last = length > 0;
    const char last = has_last ? text.back() : '\0';
    const bool ends_in_hyphen = has_last && last == kHyphen;

    Piece piece;
    // With a limit of 60, a line of 59 bytes ends its paragraph and one of 60 does not, unless a
    // sentence mark closes it. A final hyphen keeps even a short line open.
    if (length < limit && !ends_in_hyphen) {
        piece.separator = take_separator(flags);
        piece.text = text;
        piece.line_end_after = true;
        flags.glue_next = true;
        return piece;
    }
    if (ends_in_hyphen && remove_split_hyphen(text)) flags.glue_next = piece.hyphen_removed = true;
    piece.separator = take_separator(flags);
    piece.text = text;
    if (has_last && is_sentence_mark(last)) {
        piece.line_end_after = true;
        flags.glue_next = true;
    }
    return piece;
}

} // namespace join
