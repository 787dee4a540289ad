#pragma once
// The lines that stand in a text more than once, word for word: a page's
// running header or footer, its navigation links, a copyright line, the
// list of names under every page of a manual. A text laid out in pages
// repeats them on each; a paragraph is seldom written twice. The first
// look counts its lines by a hash of their text, and the pass asks of each
// line whether it came up twice or more.
//
// The table has a fixed size, so its memory does not grow with the text:
// once it is three-quarters full, later lines are not counted (a megabyte
// of lines long enough fills it to under three-quarters).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace whichjoin {

class LineRepeats {
  public:
    static constexpr std::size_t kSlots = std::size_t{1} << 17;
    static constexpr std::size_t kFilterBits = std::size_t{1} << 16;

    // A text line with its leading blanks cut off, of `chars` characters:
    // counted once it has ModelParameters::repeat_chars of them, unless it
    // is one text in brackets, a picture's place in a rendering (the same
    // picture stands again with a caption under it, and that is a paragraph).
    // `number`: the line's number. A line that comes up again within
    // ModelParameters::repeat_near lines of where it stood is a page's
    // title over its own heading ("7.5. Копия слоя" above the links and
    // again under them), and not the furniture each page repeats: it
    // counts as twice only when it comes up once more further off.
    void add(std::string_view trimmed, std::uint64_t chars, std::uint64_t number);
    // Whether such a line came up twice or more among those counted.
    bool repeated(std::string_view trimmed, std::uint64_t chars) const;

  private:
    // A slot holds a line's hash with its lowest bit set once it came up
    // twice; 0 is an empty slot.
    std::vector<std::uint64_t> slots_;
    // The number of the line that each slot's text last stood on, its low
    // 32 bits: the first look reads far fewer lines than 2^32.
    std::vector<std::uint32_t> last_;
    // A bit for each line that came up twice, by a cheaper key than its
    // hash (filter_bit): most lines of a text stand once, and the pass asks
    // of every line.
    std::vector<std::uint64_t> filter_;
    std::size_t used_ = 0;
};

} // namespace whichjoin
