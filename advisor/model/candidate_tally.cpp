#include "advisor/model/candidate_tally.hpp"

#include <algorithm>
#include <bit>

namespace whichjoin {
namespace {

// A paragraph's length counts the separator blank of each of its lines but the first.
std::uint64_t written(std::uint64_t bytes) {
    return bytes ? bytes - 1 : 0;
}

// The middle of the bin that holds the median, but never above the longest
// paragraph (a bin's middle may lie beyond every length in it); of a single
// paragraph, its own length.
template <class Bins>
std::uint64_t median_of(const Bins& bins, std::uint64_t count, std::uint64_t longest) {
    if (count == 1) return longest;
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < bins.size(); ++b) {
        seen += bins[b];
        if (seen * 2 >= count && count) return std::min(bin_middle(b), longest);
    }
    return 0;
}

// Whether a paragraph of these characters (with a separator each line) can
// be a true one.
bool long_enough(std::uint64_t chars) {
    return written(chars) >= kModel.shortest_paragraph;
}

} // namespace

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

void TrueParagraphs::open(double chance, std::uint64_t chars) {
    if (chars >= kModel.shortest_paragraph) {
        expected_ += chance;
        return;
    }
    waiting_[count_++] = {chance, chars};
}

void TrueParagraphs::boundary(double edge, double start, std::uint64_t chars) {
    // The paragraphs waiting go on through this boundary when no edge stands there.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        Waiting w = waiting_[i];
        w.chance *= 1.0 - edge;
        w.chars += 1 + chars;
        if (w.chars >= kModel.shortest_paragraph)
            expected_ += w.chance;
        else
            waiting_[kept++] = w;
    }
    count_ = kept;
    open(edge * start, chars);
}

void RuleTally::boundary(bool breaks, double edge, double start) {
    if (!breaks && marks_only_) {
        // The mark's paragraph begins here all the same.
        open_ = edge * start;
        chars_ = 0;
        return;
    }
    if (!breaks) {
        open_ *= 1.0 - edge;
        return;
    }
    if (long_enough(chars_)) whole_ += open_ * edge;
    ++paragraphs_;
    const std::uint64_t length = written(bytes_);
    longest_ = std::max(longest_, length);
    ++bins_[length_bin(length)];
    open_ = edge * start;
    bytes_ = 0;
    chars_ = 0;
    marks_only_ = true;
}

CandidateResult RuleTally::finish() const {
    RuleTally last = *this;
    last.boundary(true, 1.0, 1.0);
    return {last.whole_, last.paragraphs_, median_of(last.bins_, last.paragraphs_, last.longest_),
            last.longest_};
}

namespace {

constexpr double kScale = 1e-100;

} // namespace

LimitTally::LimitTally()
    : runs_(1), whole_(kLimits + 1, 0.0), paragraphs_(kLimits + 1, 0),
      bins_(kLengthBins * (kLimits + 1), 0), longest_(kLimits, 0) {}

double LimitTally::chance_so_far(const Run& r) const {
    const std::int64_t apart = scale_ - r.scale;
    const double ratio = product_ / r.product;
    return r.open * (apart == 0 ? ratio : apart == 1 ? ratio * kScale : 0.0);
}

void LimitTally::close(const Run& r, std::size_t to, double edge) {
    if (long_enough(chars_ - r.chars)) {
        const double v = chance_so_far(r) * edge;
        whole_[r.from] += v;
        whole_[to] -= v;
    }
    ++paragraphs_[r.from];
    --paragraphs_[to];
    const std::uint64_t length = written(bytes_ - r.bytes);
    std::int64_t* row = &bins_[length_bin(length) * (kLimits + 1)];
    ++row[r.from];
    --row[to];
    longest_[to - 1] = std::max(longest_[to - 1], length);
}

void LimitTally::boundary(int threshold, double edge, double start) {
    const std::size_t split = threshold < 0 ? 0 : static_cast<std::size_t>(threshold) + 1;
    if (split < kLimits) {
        std::size_t to = kLimits;
        while (!runs_.empty() && runs_.back().from >= split) {
            close(runs_.back(), to, edge);
            to = runs_.back().from;
            runs_.pop_back();
        }
        if (!runs_.empty() && to > split) {
            Run upper = runs_.back();
            upper.from = split;
            close(upper, to, edge);
        }
    }
    // Every limit goes on past this boundary but those that broke.
    product_ *= 1.0 - edge;
    while (product_ < kScale && product_ > 0) {
        product_ /= kScale;
        ++scale_;
    }
    // The runs that go on with only marks so far (the newest, if any):
    // their paragraph begins here all the same.
    for (auto r = runs_.rbegin(); r != runs_.rend() && r->words == word_lines_; ++r) {
        r->open = edge * start;
        r->product = product_;
        r->scale = scale_;
        r->chars = chars_;
    }
    if (split < kLimits) {
        Run fresh;
        fresh.from = split;
        fresh.open = edge * start;
        fresh.product = product_;
        fresh.scale = scale_;
        fresh.bytes = bytes_;
        fresh.chars = chars_;
        fresh.words = word_lines_;
        runs_.push_back(fresh);
    }
}

std::array<CandidateResult, kLimits> LimitTally::finish() const {
    std::array<CandidateResult, kLimits> out;
    // The longest paragraph closed at each limit or above.
    std::array<std::uint64_t, kLimits + 1> longest_above{};
    for (std::size_t l = kLimits; l-- > 0;)
        longest_above[l] = std::max(longest_above[l + 1], longest_[l]);
    double whole = 0;
    std::int64_t paragraphs = 0;
    std::array<std::int64_t, kLengthBins> sums{};
    std::array<std::uint64_t, kLengthBins> bins{};
    std::size_t k = 0;
    for (std::size_t limit = 0; limit < kLimits; ++limit) {
        whole += whole_[limit];
        paragraphs += paragraphs_[limit];
        for (std::size_t b = 0; b < kLengthBins; ++b)
            sums[b] += bins_[b * (kLimits + 1) + limit];
        while (k + 1 < runs_.size() && runs_[k + 1].from <= limit)
            ++k;
        const Run& open = runs_[k];
        CandidateResult& c = out[limit];
        c.whole = whole + (long_enough(chars_ - open.chars) ? chance_so_far(open) : 0.0);
        c.paragraphs = static_cast<std::uint64_t>(paragraphs) + 1;
        const std::uint64_t last = written(bytes_ - open.bytes);
        for (std::size_t b = 0; b < kLengthBins; ++b)
            bins[b] = static_cast<std::uint64_t>(sums[b]);
        ++bins[length_bin(last)];
        c.longest = std::max(last, longest_above[limit]);
        c.median = median_of(bins, c.paragraphs, c.longest);
    }
    return out;
}

} // namespace whichjoin
