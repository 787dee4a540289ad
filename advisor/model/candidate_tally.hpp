#pragma once
// What each candidate (the Gap rule, the Indent rule, the Length rule at
// every limit) would make of a text, told boundary by boundary between its
// text lines: the paragraphs it writes and how many of them are expected to
// be true paragraphs kept whole. A paragraph that a rule writes is a true
// one when a paragraph edge stands at each of its ends and none inside, and
// a true paragraph (not a heading, a list entry or a table row) begins on
// its first line; its expected worth is the product of those chances. A
// paragraph of fewer characters than ModelParameters::shortest_paragraph
// is worth nothing: it is no true paragraph, whatever its edges (a
// heading, a caption, a link on a line of its own). Lines that are only a
// list entry's mark (mark_only) at the start of a paragraph spoil nothing:
// the paragraph after them begins at the boundary after them, whether the
// candidate ends one there or not.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "advisor/model/edge_model.hpp"

namespace whichjoin {

// The Length rule's limits that are tried: 0 up to kLimits - 1. A line of
// kLimits bytes or more is never short for any of them.
inline constexpr std::size_t kLimits = 256;

// Paragraph lengths, exact below 16 bytes and in eighths of a power of two above.
inline constexpr std::size_t kLengthBins = 128;
std::size_t length_bin(std::uint64_t bytes);
std::uint64_t bin_middle(std::size_t bin);

struct CandidateResult {
    double whole = 0;             // expected true paragraphs kept whole
    std::uint64_t paragraphs = 0; // paragraphs written
    std::uint64_t median = 0;     // bytes, to within an eighth of a power of two
    std::uint64_t longest = 0;    // bytes
};

// One candidate whose decisions are told one boundary at a time.
class RuleTally {
  public:
    // A text line of `bytes` bytes and `chars` characters (as joined:
    // trimmed, with its separator); `mark`: it is only a list entry's mark.
    void line(std::uint64_t bytes, std::uint64_t chars, bool mark = false) {
        bytes_ += bytes;
        chars_ += chars;
        marks_only_ = marks_only_ && mark;
    }
    // The boundary after the last text line, with the chance of an edge
    // there and the chance that a true paragraph begins after it (given an edge).
    void boundary(bool breaks, double edge, double start);
    CandidateResult finish() const;

  private:
    double open_ = 1.0; // chance that the paragraph being written is true so far
    std::uint64_t bytes_ = 0, chars_ = 0;
    bool marks_only_ = true; // its lines so far are only marks
    double whole_ = 0;
    std::uint64_t paragraphs_ = 0, longest_ = 0;
    std::array<std::uint32_t, kLengthBins> bins_{};
};

// The text's expected true paragraphs: at each boundary the chance of an
// edge with a true paragraph after it, counted once that paragraph has
// reached ModelParameters::shortest_paragraph characters with no edge
// inside (as the candidates count what they keep). A start waits at most
// that many lines, each of a character or more.
class TrueParagraphs {
  public:
    // The first text line, of `chars` characters trimmed: a paragraph begins there.
    void first(std::uint64_t chars) { open(1.0, chars); }
    // A boundary with these chances, before a line of `chars` characters.
    void boundary(double edge, double start, std::uint64_t chars);
    double expected() const { return expected_; }

  private:
    void open(double chance, std::uint64_t chars);
    struct Waiting {
        double chance = 0;
        std::uint64_t chars = 0;
    };
    std::array<Waiting, 64> waiting_{};
    std::size_t count_ = 0;
    double expected_ = 0;
};

// The Length rule at every limit at once. For one boundary, every limit
// decides the same but for a threshold: the limits above it end the
// paragraph there, the others go on. So a higher limit ends a paragraph
// wherever a lower one does, and the limits fall into runs that began their
// open paragraph at the same boundary: a break closes the runs above the
// threshold and opens one run for all of them. Each close adds its
// paragraph to the run's limits at once (difference arrays), so a boundary
// costs the same whatever the number of limits. The longest paragraph needs
// no more: a paragraph closed for the limits below `to` is as long as one of
// every limit below `to` will be (the lower limits' open paragraphs began no
// later and go on), so each close notes its length at `to - 1` only, and a
// limit's longest is the most noted at it or above.
class LimitTally {
  public:
    LimitTally();
    // A text line of `bytes` bytes and `chars` characters as joined;
    // `mark`: it is only a list entry's mark.
    void line(std::uint64_t bytes, std::uint64_t chars, bool mark = false) {
        bytes_ += bytes;
        chars_ += chars;
        if (!mark) ++word_lines_;
    }
    // Limits above `threshold` break here (-1: every limit; kLimits or more: none).
    void boundary(int threshold, double edge, double start);
    // Every limit's result, in one sweep up the limits: each adds its own
    // row of the difference arrays to the sums of the limits below it.
    std::array<CandidateResult, kLimits> finish() const;

  private:
    struct Run {
        std::size_t from = 0;    // the lowest limit of the run; it goes up to the next run's
        double open = 1.0;       // the chance of a true start at the paragraph's start
        double product = 1.0;    // the running product when it started
        std::int64_t scale = 0;  // and its scale
        std::uint64_t bytes = 0; // the bytes before it
        std::uint64_t chars = 0; // and the characters
        std::uint64_t words = 0; // and the lines that are no mark
    };
    double chance_so_far(const Run& r) const;
    void close(const Run& r, std::size_t to, double edge);

    std::vector<Run> runs_;
    // The product of the chances of no edge over every boundary so far,
    // kept above 1e-100 by scaling (`scale_` counts the factors of 1e-100).
    double product_ = 1.0;
    std::int64_t scale_ = 0;
    std::uint64_t bytes_ = 0, chars_ = 0, word_lines_ = 0;
    std::vector<double> whole_; // difference arrays over the limits
    std::vector<std::int64_t> paragraphs_;
    std::vector<std::int64_t> bins_;     // kLengthBins rows of kLimits + 1
    std::vector<std::uint64_t> longest_; // the longest closed below each limit + 1
};

} // namespace whichjoin
