#include "whichjoin/advice.hpp"

#include <algorithm>
#include <cmath>

namespace whichjoin {
namespace {

// A missed paragraph end merges two paragraphs; a false one splits one.
constexpr double kMissCost = 2.0;
constexpr double kFalseCost = 1.0;

constexpr std::size_t kRoomBins = 5;
constexpr std::size_t kCombos = kRoomBins * std::size_t{kEndKinds} * kStartKinds * kGapKinds * 2;

struct Features {
    std::size_t room, end, start, gap, indented;
};

std::size_t combo(const Features& f) {
    return (((f.room * kEndKinds + f.end) * kStartKinds + f.start) * kGapKinds + f.gap) * 2 +
           f.indented;
}

Features features_of(std::size_t c) {
    Features f{};
    f.indented = c % 2;
    c /= 2;
    f.gap = c % kGapKinds;
    c /= kGapKinds;
    f.start = c % kStartKinds;
    c /= kStartKinds;
    f.end = c % kEndKinds;
    c /= kEndKinds;
    f.room = c;
    return f;
}

// The room left on a line for the next line's first word, in bins: none, a
// little, some, much, very much.
std::size_t room_bin(int wrap_width, const BoundaryKey& k) {
    const int slack = wrap_width - (static_cast<int>(k.length) + static_cast<int>(k.need));
    if (slack < 0) return 0;
    if (slack <= 2) return 1;
    if (slack <= 6) return 2;
    if (slack <= 12) return 3;
    return 4;
}

// The width nearly every text line keeps within.
int wrap_width(const Survey& s) {
    std::uint64_t total = 0;
    for (const auto n : s.whole)
        total += n;
    if (total == 0) return 0;
    const auto allowed = static_cast<std::uint64_t>(static_cast<double>(total) * 0.005);
    std::uint64_t above = 0;
    for (std::size_t w = s.whole.size(); w-- > 0;) {
        if (above + s.whole[w] > allowed) return static_cast<int>(w);
        above += s.whole[w];
    }
    return 0;
}

// A first guess of how likely a paragraph ends at a boundary with these features.
double first_guess(const Features& f) {
    static constexpr double room[kRoomBins] = {-2.5, 1.0, 2.0, 3.0, 4.0};
    static constexpr double end[kEndKinds] = {1.5, 1.5, 0.5, -2.0, -6.0, -1.0};
    static constexpr double start[kStartKinds] = {0.8, 1.2, -2.0, 0.0};
    static constexpr double gap[kGapKinds] = {0.0, 4.0, 3.0};
    const double logit =
        -2.0 + room[f.room] + end[f.end] + start[f.start] + gap[f.gap] + (f.indented ? 3.0 : 0.0);
    return 1.0 / (1.0 + std::exp(-logit));
}

// Fits the two-class model (a paragraph ends here, or it goes on) to the
// counts by expectation maximisation; returns the chance of an end per
// combination. How a line ends and how the next begins are taken together,
// as one feature: a sentence mark is mostly followed by a capital whether or
// not a paragraph ends there, so the two say little more than either alone.
std::array<double, kCombos> fit(const std::array<double, kCombos>& n) {
    std::array<double, kCombos> p{};
    for (std::size_t c = 0; c < kCombos; ++c)
        p[c] = first_guess(features_of(c));
    constexpr std::size_t kFeatures = 4;
    constexpr std::size_t kSizes[kFeatures] = {kRoomBins, std::size_t{kEndKinds} * kStartKinds,
                                               kGapKinds, 2};
    auto values = [](const Features& f, std::size_t* v) {
        v[0] = f.room;
        v[1] = f.end * kStartKinds + f.start;
        v[2] = f.gap;
        v[3] = f.indented;
    };
    constexpr double kPseudo = 0.5;
    using Table = std::array<std::array<double, std::size_t{kEndKinds} * kStartKinds>, kFeatures>;
    for (int round = 0; round < 60; ++round) {
        // Maximisation: the share of ends, and each feature's spread within each class.
        double ends = 0, total = 0;
        Table fe{}, fc{};
        for (std::size_t c = 0; c < kCombos; ++c) {
            if (n[c] == 0) continue;
            std::size_t v[kFeatures];
            values(features_of(c), v);
            const double e = n[c] * p[c], o = n[c] * (1 - p[c]);
            ends += e;
            total += n[c];
            for (std::size_t i = 0; i < kFeatures; ++i) {
                fe[i][v[i]] += e;
                fc[i][v[i]] += o;
            }
        }
        if (total == 0) return p;
        const double prior = std::clamp(ends / total, 1e-6, 1 - 1e-6);
        for (std::size_t i = 0; i < kFeatures; ++i) {
            double se = 0, sc = 0;
            for (std::size_t j = 0; j < kSizes[i]; ++j) {
                se += fe[i][j] + kPseudo;
                sc += fc[i][j] + kPseudo;
            }
            for (std::size_t j = 0; j < kSizes[i]; ++j) {
                fe[i][j] = (fe[i][j] + kPseudo) / se;
                fc[i][j] = (fc[i][j] + kPseudo) / sc;
            }
        }
        // Expectation: each combination's chance of an end under the new model.
        for (std::size_t c = 0; c < kCombos; ++c) {
            const Features f = features_of(c);
            if (f.end == kSplitHyphen) {
                p[c] = 0;
                continue;
            }
            std::size_t v[kFeatures];
            values(f, v);
            double le = std::log(prior), lc = std::log(1 - prior);
            for (std::size_t i = 0; i < kFeatures; ++i) {
                le += std::log(fe[i][v[i]]);
                lc += std::log(fc[i][v[i]]);
            }
            p[c] = 1.0 / (1.0 + std::exp(lc - le));
        }
    }
    return p;
}

double cost_of(bool breaks, double p, double n) {
    return n * (breaks ? kFalseCost * (1 - p) : kMissCost * p);
}

Choice make(Rule rule, int limit, double cost, double paragraphs) {
    Choice c;
    c.rule = rule;
    c.limit = limit;
    c.cost = cost;
    c.share = paragraphs > 0 ? std::clamp(1.0 - cost / paragraphs, 0.0, 1.0) : 1.0;
    return c;
}

} // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the fitted model, being replaced
Estimate estimate(const Survey& s) {
    Estimate e;
    e.wrap_width = wrap_width(s);
    std::array<double, kCombos> n{};
    s.boundaries.for_each([&](const BoundaryKey& k, std::uint64_t count) {
        const Features f{room_bin(e.wrap_width, k), k.end, k.start, k.gap, k.indented ? 1u : 0u};
        n[combo(f)] += static_cast<double>(count);
    });
    const std::array<double, kCombos> p = fit(n);

    // Costs of every choice. The Length rule's depend on the limit only
    // through the lines that neither end in a sentence mark or a hyphen nor
    // stand before an empty line: those break exactly when shorter than the limit.
    double gap_cost = 0, indent_cost = 0, fixed_cost = 0, fixed_cost_zero = 0, ends = 1;
    std::vector<double> if_break(kMaxLength + 1), if_not(kMaxLength + 1);
    s.boundaries.for_each([&](const BoundaryKey& k, std::uint64_t count) {
        const Features f{room_bin(e.wrap_width, k), k.end, k.start, k.gap, k.indented ? 1u : 0u};
        const double pe = p[combo(f)], c = static_cast<double>(count);
        ends += c * pe;
        e.boundaries += c;
        gap_cost += cost_of(k.gap == kEmptyGap, pe, c);
        indent_cost += cost_of(k.gap != kNoGap || k.indented, pe, c);
        const bool mark = k.end == kSentenceMark;
        fixed_cost_zero += cost_of(mark, pe, c);
        const bool hyphen = k.end == kSplitHyphen || k.end == kKeptHyphen;
        if (k.gap != kNoGap || mark || hyphen) {
            fixed_cost += cost_of(k.gap != kNoGap || mark, pe, c);
        } else {
            if_break[k.length] += cost_of(true, pe, c);
            if_not[k.length] += cost_of(false, pe, c);
        }
    });
    e.paragraphs = ends;
    e.gap = make(Rule::Gap, -1, gap_cost, ends);
    e.indent = make(Rule::Indent, -1, indent_cost, ends);

    // Limit L breaks the lines of length below L.
    e.limit_cost.assign(kMaxLength + 1, 0);
    double all_not = 0;
    for (std::size_t len = 0; len <= kMaxLength; ++len)
        all_not += if_not[len];
    double below = 0, above = all_not;
    for (std::size_t limit = 0; limit <= kMaxLength; ++limit) {
        e.limit_cost[limit] = (limit == 0 ? fixed_cost_zero : fixed_cost) + below + above;
        below += if_break[limit];
        above -= if_not[limit];
    }
    // Of the limits that do best, the middle of their run (0 if the run starts there).
    const double best = *std::min_element(e.limit_cost.begin(), e.limit_cost.end());
    const double tolerance = 1e-9 * (1 + best);
    int chosen = 0, run_start = -1, best_run = -1;
    for (int limit = 0; limit <= static_cast<int>(kMaxLength); ++limit) {
        const bool good = e.limit_cost[static_cast<std::size_t>(limit)] <= best + tolerance;
        if (good && run_start < 0) run_start = limit;
        if ((!good || limit == static_cast<int>(kMaxLength)) && run_start >= 0) {
            const int run_end = good ? limit : limit - 1;
            if (run_end - run_start > best_run) {
                best_run = run_end - run_start;
                chosen = run_start == 0 ? 0 : (run_start + run_end) / 2;
            }
            run_start = -1;
        }
    }
    e.length = make(Rule::Length, chosen, e.limit_cost[static_cast<std::size_t>(chosen)], ends);

    // The order of preference when two rules do about as well: the Gap rule
    // (any line end works), then the Indent rule, then the Length rule.
    const double tie = 0.002 * ends;
    std::vector<Choice> ranked = {e.gap, e.indent, e.length};
    std::stable_sort(ranked.begin(), ranked.end(),
                     [tie](const Choice& a, const Choice& b) { return a.cost + tie < b.cost; });
    e.best = ranked[0];
    // The runner-up: the best other rule, or a clearly different limit.
    std::vector<Choice> others = {ranked[1]};
    if (e.best.rule == Rule::Length) {
        int other = -1;
        for (int limit = 0; limit <= static_cast<int>(kMaxLength); ++limit) {
            if (std::abs(limit - chosen) < 5) continue;
            if (other < 0 || e.limit_cost[static_cast<std::size_t>(limit)] <
                                 e.limit_cost[static_cast<std::size_t>(other)])
                other = limit;
        }
        if (other >= 0)
            others.push_back(
                make(Rule::Length, other, e.limit_cost[static_cast<std::size_t>(other)], ends));
    }
    e.runner_up =
        *std::min_element(others.begin(), others.end(),
                          [](const Choice& a, const Choice& b) { return a.cost < b.cost; });
    return e;
}

const char* confidence(const Estimate& e) {
    // The choice of the rule is what matters most; between close limits the
    // result differs little. So the margin to the best of the other rules decides.
    if (e.boundaries < 30) return "low";
    double other = 0;
    for (const Choice* c : {&e.gap, &e.indent, &e.length})
        if (c->rule != e.best.rule) other = std::max(other, c->share);
    const double margin = e.best.share - other;
    // Two rules that both do well (empty lines and indentation together) leave no doubt either.
    if (margin >= 0.05 || (e.best.share >= 0.95 && other >= 0.95)) return "high";
    if (margin >= 0.02) return "medium";
    return "low";
}

} // namespace whichjoin
