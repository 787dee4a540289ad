#pragma once
// The steps that the rules share, and that whichjoin judges lines by:
// removing the leading blanks of a line, removing a hyphen that splits a word
// at its end, and the sentence marks that end a Length-rule paragraph.

#include "core/line.hpp"

namespace join {

// Only the byte 0x20 counts as a blank; trailing blanks stay. A line of
// blanks only becomes empty.
constexpr Line trim_leading_blanks(Line line) {
    std::size_t p = 0;
    while (p < line.size() && line[p] == kBlank)
        ++p;
    return line.substr(p);
}

// A line ending in "-" loses that one byte unless a blank stands before it;
// a line that is "-" alone loses it too. Returns true when the hyphen went,
// which glues the next line on.
constexpr bool remove_split_hyphen(Line& line) {
    if (line.empty() || line.back() != kHyphen) return false;
    if (line.size() >= 2 && line[line.size() - 2] == kBlank) return false;
    line.remove_suffix(1);
    return true;
}

// ".", "!" and "?" end a sentence, and with it a paragraph of the Length rule.
constexpr bool is_sentence_mark(char c) {
    return c == '.' || c == '!' || c == '?';
}

} // namespace join
