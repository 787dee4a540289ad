#pragma once
// What each candidate (the Gap rule, the Indent rule, the Length rule at
// every limit) would make of a text, told boundary by boundary between its
// text lines: the paragraphs it writes and how many of them are expected to
// be true paragraphs kept whole. A paragraph that a rule writes is a true
// one when a paragraph edge stands at each of its ends and none inside;
// with the chance of an edge at each boundary, its expected worth is the
// product of those chances, counted in full only for a paragraph that looks
// like prose (see ModelParameters::heading_weight).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "whichjoin/edge_model.hpp"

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
    // A text line of `bytes` bytes (as joined: trimmed, with its separator).
    void line(std::uint64_t bytes) { bytes_ += bytes; }
    // The boundary after the last text line, with the chance of an edge
    // there; `prose` when the last line ends like a sentence.
    void boundary(bool breaks, double edge, bool prose, const ModelParameters& m = kModel);
    CandidateResult finish(bool prose, const ModelParameters& m = kModel) const;

  private:
    double open_ = 1.0;  // chance that the paragraph being written is true so far
    bool lines_ = false; // it has more than one line
    std::uint64_t bytes_ = 0;
    double whole_ = 0;
    std::uint64_t paragraphs_ = 0, longest_ = 0;
    std::array<std::uint32_t, kLengthBins> bins_{};
};

// The Length rule at every limit at once. For one boundary, every limit
// decides the same but for a threshold: the limits above `threshold` end the
// paragraph there, the others go on (see LengthDecision).
class LimitTally {
  public:
    LimitTally();
    // A text line with its trimmed length.
    void line(std::uint64_t trimmed, std::uint64_t bytes);
    // Limits above `threshold` break here (-1: every limit; kLimits or more: none).
    void boundary(int threshold, double edge, bool prose, const ModelParameters& m = kModel);
    CandidateResult finish(std::size_t limit, bool prose, const ModelParameters& m = kModel) const;

  private:
    void widen(std::size_t upto);
    // Slots 0 .. active_ - 1; the last of them stands for every limit above
    // the longest line so far, which all decide alike.
    std::size_t active_ = 1;
    std::vector<double> open_, whole_;
    std::vector<std::uint8_t> lines_;
    std::vector<std::uint64_t> bytes_, paragraphs_, longest_;
    std::vector<std::array<std::uint32_t, kLengthBins>> bins_;
};

} // namespace whichjoin
