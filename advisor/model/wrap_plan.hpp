#pragma once
// What a first look over the whole text tells before the pass reads it: the
// width its paragraphs were wrapped at, and where its body of wrapped
// paragraphs begins and ends. Both come from the lines that the next line
// proves were wrapped: it follows with no empty line between, at the same
// indentation, and begins in lower case, so it continues a sentence. A
// table's row, a heading, a preformatted block or a contents line is seldom
// followed so, which keeps them out of the width; and the lines before the
// first such line and after the last (a page's title, navigation links, a
// footer) belong to no wrapped paragraph.
//
// The pass works the width out as it reads when no plan is to be had (a
// pipe, which cannot be read twice): then it moves as the text goes on,
// and a wide table early on pulls it up.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "advisor/model/edge_model.hpp"
#include "advisor/model/line_repeats.hpp"
#include "advisor/scan/encoding.hpp"
#include "advisor/scan/line_scanner.hpp"

namespace whichjoin {

// Of `count` lines counted by whole length in `lengths` (the last bin
// holding every longer one), the length that at most `share` of them exceed.
std::uint64_t length_exceeded_by(std::span<const std::uint32_t> lengths, std::uint64_t count,
                                 double share);

struct WrapPlan {
    bool known = false; // enough lines were proven wrapped to tell
    int width = 0;
    // The numbers of the first line of the block (the lines since a gap or
    // a change of indentation) of the first line proven wrapped, and of the
    // last line proven wrapped, of those that are no short line
    // (ModelParameters::short_line of the width): a title followed by a
    // link in small letters proves nothing.
    std::uint64_t first_body = 0, last_body = 0;
    // How surely each separator marks a paragraph over the whole text.
    MarkerCounts markers;
    // The lines that stand in it twice or more; none without a first look.
    std::shared_ptr<const LineRepeats> repeats;
};

class WrapPlanner {
  public:
    explicit WrapPlanner(const Letters& letters);
    void line(const ScannedLine& sl);
    WrapPlan finish(const ModelParameters& m = kModel) const;

  private:
    // A line that the next one proves wrapped, and the first line of its block.
    void proven(std::uint64_t whole_length, std::uint64_t indentation, std::uint64_t number,
                std::uint64_t block);
    // Lines proven wrapped, by indentation (the last holds the deeper) and whole length.
    static constexpr std::size_t kIndents = 17, kLengths = 513;
    const Letters& letters_;
    bool utf8_;
    std::array<std::array<std::uint32_t, kLengths>, kIndents> lengths_{};
    std::array<std::uint64_t, kIndents> counts_{};
    std::uint64_t proven_ = 0;
    // At every indentation; longer lines than the length at the quantile
    // of these so far are tested for a row.
    std::array<std::uint32_t, kLengths> all_{};
    std::uint64_t test_above_ = 0;
    // By whole length, the first and the last line proven wrapped.
    std::array<std::uint64_t, kLengths> first_{}, last_{};
    // Lines that end a sentence, by the separator after them and the length
    // that the next line's first word would have made them: those that
    // leave room for it are known once the width is.
    std::array<std::array<std::uint32_t, kLengths>, kSeparators> sentence_ends_{};
    // The text line before: is there one, does it end a sentence, did an
    // empty line or one of blanks follow it, and (when it is long enough
    // to be tested for a row) its text.
    bool any_text_ = false, sentence_ = false, gap_ = false, last_kept_ = false;
    std::string last_text_;
    std::uint64_t last_length_ = 0, last_indent_ = 0, last_number_ = 0;
    // The first line of the last text line's block: the lines since a gap
    // or a change of indentation.
    std::uint64_t last_block_ = 0;
    MarkerCounts markers_;
    std::shared_ptr<LineRepeats> repeats_ = std::make_shared<LineRepeats>();
};

// The plan of the text open on `fd`, read from its start with these line
// ends (at most ModelParameters::plan_bytes of it), after which the
// descriptor stands where it stood. Unknown when the descriptor cannot seek
// (a pipe) or the reading fails.
WrapPlan plan_text(int fd, join::LineEnds ends, const Letters& letters);

} // namespace whichjoin
