/*
 * Scores the paragraphs each candidate would write, in one pass and without keeping the lines. A
 * tally holds the chance that the open paragraph is a true one; a break adds that chance, times
 * the edge's chance and a weight, to the sum. Each line() must come before the boundary() that
 * follows it, and finish() closes the last paragraph without changing the tally. LimitTally does
 * the same sums for all limits in parallel arrays.
 */
#include "whichjoin/candidate_tally.hpp"

#include <algorithm>
#include <bit>

namespace whichjoin {
namespace {

double worth(bool lines, bool prose, const ModelParameters& m) {
    return lines || prose ? 1.0 : m.heading_weight;
}

// A paragraph's length counts the separator blank of each of its lines but the first.
std::uint64_t written(std::uint64_t bytes) {
    return bytes ? bytes - 1 : 0;
}

// Takes the middle of the first bin at which the running count reaches half, so an even count
// gives the lower median; a count of 0 gives 0.
template <class Bins> std::uint64_t median_of(const Bins& bins, std::uint64_t count) {
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < bins.size(); ++b) {
        seen += bins[b];
        if (seen * 2 >= count && count) return bin_middle(b);
    }
    return 0;
}

} // namespace

// For example, 100 bytes has octave 6 and eighth 4, so bin 16 + 2 * 8 + 4 = 36, which holds 96 to
// 103; bin_middle(36) gives 100 back. Lengths too great for the table share the last bin.
std::size_t length_bin(std::uint64_t bytes) {
    if (bytes < 16) return static_cast<std::size_t>(bytes);
    const auto octave = static_cast<std::size_t>(std::bit_width(bytes)) - 1; // 4 and up
    const auto eighth = static_cast<std::size_t>((bytes >> (octave - 3)) & 7);
    return std::min(16 + (octave - 4) * 8 + eighth, kLengthBins - 1);
}

std::uint64_t bin_middle(std::size_t bin) {
    if (bin < 16) return bin;
    const std::size_t octave = 4 + (bin - 16) / 8, eighth = (bin - 16) % 8;
    const std::uint64_t low = (std::uint64_t{8} + eighth) << (octave - 3);
    return low + (std::uint64_t{1} << (octave - 3)) / 2;
}

void RuleTally::boundary(bool breaks, double edge, bool prose, const ModelParameters& m) {
    if (!breaks) {
        // An edge passed over lies inside the paragraph: a chance of 0.9 leaves a tenth of its
        // worth.
        open_ *= 1.0 - edge;
        lines_ = true;
        return;
    }
    whole_ += open_ * edge * worth(lines_, prose, m);
    ++paragraphs_;
    const std::uint64_t length = written(bytes_);
    longest_ = std::max(longest_, length);
    ++bins_[length_bin(length)];
    // The edge that ended one paragraph also starts the next, so its chance counts for both.
    open_ = edge;
    lines_ = false;
    bytes_ = 0;
}

CandidateResult RuleTally::finish(bool prose, const ModelParameters& m) const {
    RuleTally last = *this;
    last.boundary(true, 1.0, prose, m);
    return {last.whole_, last.paragraphs_, median_of(last.bins_, last.paragraphs_), last.longest_};
}

LimitTally::LimitTally()
    : open_(kLimits, 1.0), whole_(kLimits, 0.0), lines_(kLimits, 0), bytes_(kLimits, 0),
      paragraphs_(kLimits, 0), longest_(kLimits, 0), bins_(kLimits) {}

void LimitTally::widen(std::size_t upto) {
    const std::size_t last = active_ - 1;
    for (std::size_t l = active_; l < upto; ++l) {
        open_[l] = open_[last];
        whole_[l] = whole_[last];
        lines_[l] = lines_[last];
        bytes_[l] = bytes_[last];
        paragraphs_[l] = paragraphs_[last];
        longest_[l] = longest_[last];
        bins_[l] = bins_[last];
    }
    active_ = upto;
}

void LimitTally::line(std::uint64_t trimmed, std::uint64_t bytes) {
    // The limits up to this line's length and one above now decide apart.
    const std::size_t need =
        static_cast<std::size_t>(std::min<std::uint64_t>(trimmed + 2, kLimits));
    // Widening must come before the bytes are added, so that new slots copy the state they shared.
    // A line of 10 needs slots 0 to 11, the last standing for every higher limit.
    if (need > active_) widen(need);
    for (std::size_t l = 0; l < active_; ++l)
        bytes_[l] += bytes;
}

void LimitTally::boundary(int threshold, double edge, bool prose, const ModelParameters& m) {
    const std::size_t split =
        threshold < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(threshold) + 1, active_);
    const double go_on = 1.0 - edge;
    for (std::size_t l = 0; l < split; ++l) {
        open_[l] *= go_on;
        lines_[l] = 1;
    }
    for (std::size_t l = split; l < active_; ++l) {
        whole_[l] += open_[l] * edge * worth(lines_[l] != 0, prose, m);
        ++paragraphs_[l];
        const std::uint64_t length = written(bytes_[l]);
        longest_[l] = std::max(longest_[l], length);
        ++bins_[l][length_bin(length)];
        open_[l] = edge;
        lines_[l] = 0;
        bytes_[l] = 0;
    }
}

CandidateResult LimitTally::finish(std::size_t limit, bool prose, const ModelParameters& m) const {
    const std::size_t l = std::min(limit, active_ - 1);
    const double whole = whole_[l] + open_[l] * worth(lines_[l] != 0, prose, m);
    std::array<std::uint32_t, kLengthBins> bins = bins_[l];
    const std::uint64_t length = written(bytes_[l]);
    ++bins[length_bin(length)];
    return {whole, paragraphs_[l] + 1, median_of(bins, paragraphs_[l] + 1),
            std::max(longest_[l], length)};
}

} // namespace whichjoin
