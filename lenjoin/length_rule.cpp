/*
 * Turns one source line into an output piece: a separator drawn from the flags, the trimmed text
 * and whether a line end follows. The flags link each line to the next, so lines must come in
 * source order with one flags object.
 */
#include "length_rule.hpp"

#include "line_steps.hpp"

namespace join {

Piece length_rule(Line line, std::uint16_t paragraph_limit, JoinFlags& flags) {
    carry_over(flags);
    Line text = trim_leading_blanks(line);
    const std::size_t length = text.size();
    const bool has_last = length > 0;
    const char last = has_last ? text.back() : '\0';
    const bool ends_in_hyphen = has_last && last == kHyphen;

    Piece piece;
    // With limit 10, a length of 9 ends the paragraph here and 10 does not; with limit 0 no line
    // is short.
    if (length < paragraph_limit && !ends_in_hyphen) {
        piece.separator = take_separator(flags);
        piece.text = text;
        piece.line_end_after = true;
        flags.glue_next = 1;
        return piece;
    }
    if (ends_in_hyphen && remove_split_hyphen(text)) flags.glue_next = 1;
    piece.separator = take_separator(flags);
    piece.text = text;
    if (has_last && is_sentence_mark(last)) {
        piece.line_end_after = true;
        flags.glue_next = 1;
    }
    return piece;
}

} // namespace join
