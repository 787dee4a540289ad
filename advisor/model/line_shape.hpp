#pragma once
// Whether a text stands one paragraph to a line already: how much of it, in
// characters, stands in lines longer than texts are wrapped, and how much
// in such lines that read as prose (not a table's row or rule, which a
// rendering of a document writes as wide as the table is). Counted in
// characters, so that a UTF-8 text (two bytes to a Cyrillic letter) and the
// same text in CP866 (one) look alike: for each line both counts are kept,
// bytes and UTF-8 characters, and the text's encoding picks one at the end.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace whichjoin {

struct LineShape {
    std::uint64_t text = 0;  // characters of the text lines, trimmed
    std::uint64_t wide = 0;  // of them, in lines of ModelParameters::joined_line and up
    std::uint64_t prose = 0; // of those, in lines that read as prose
};

// A long line that is a table's row or rule, not a paragraph: a twentieth
// of its bytes or more in runs of four or more of one sign ("----",
// "____", "===="), or more cell bars ("|") than one in a hundred bytes.
bool table_like(std::string_view trimmed);

// A sign that rules and frames are drawn with: ASCII, not a letter, a digit or a blank.
inline bool rule_sign(unsigned char u) {
    const auto folded = static_cast<unsigned char>(u | 0x20);
    return u > ' ' && u < 0x80 && !(u >= '0' && u <= '9') && !(folded >= 'a' && folded <= 'z');
}

// A rule: one sign three times or more, and nothing else but blanks
// ("-----", "=====", a table's column rules "------ -------", "* * *"):
// a heading's underline, a table's edge, a break between sections, and
// never a paragraph, however long. `rule_after_sign` looks past the first
// byte, which most lines fail on: a letter, a digit, a byte of a letter
// of another script.
bool rule_after_sign(std::string_view trimmed);
inline bool rule_like(std::string_view trimmed) {
    if (trimmed.empty()) return false;
    return rule_sign(static_cast<unsigned char>(trimmed[0])) && rule_after_sign(trimmed);
}

// What one look over a trimmed text line's bytes tells.
struct LineFacts {
    // UTF-8 continuation bytes (10xxxxxx), which begin no character.
    std::uint64_t continuation = 0;
    // The line looks like a row of a table or a frame, which begins no
    // paragraph, whatever its length: uneven runs of blanks inside it, one
    // of three or more (the gaps between cells, not a justified line's), a
    // cell bar ("|"), or a box-drawing character (of CP866, or of Unicode
    // in a UTF-8 text).
    bool row = false;
};
LineFacts line_facts(std::string_view trimmed, bool utf8);
// A trimmed line that is only a list entry's mark (a bullet, a dash, "[]",
// an item's number such as "12." or "(3)"): whatever follows it on the
// same line of a result still stands whole after it.
// None is longer than kLongestMark bytes.
inline constexpr std::size_t kLongestMark = 8;
bool mark_only(std::string_view trimmed, const class Letters& letters);

inline bool row_like(std::string_view trimmed, bool utf8) {
    return line_facts(trimmed, utf8).row;
}

class LineShapes {
  public:
    // One text line: `trimmed` is its kept form after the leading blanks,
    // `bytes` its whole trimmed length (the bytes left out of a very long
    // line count as characters each), `continuation` its continuation
    // bytes (line_facts).
    void add(std::string_view trimmed, std::uint64_t bytes, std::uint64_t continuation);
    // The shape in bytes (one byte one character: CP866 and the like) or in
    // UTF-8 characters.
    const LineShape& shape(bool utf8) const { return utf8 ? utf8_ : bytes_; }

  private:
    LineShape bytes_, utf8_;
};

} // namespace whichjoin
