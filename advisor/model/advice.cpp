#include "advisor/model/advice.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace whichjoin {
namespace {

// A runner-up is worth showing only when it could do about as well.
constexpr double kRunnerUpWorth = 0.5;
// A limit this close to the chosen one makes much the same paragraphs.
constexpr int kLimitApart = 5;
// Limits below this end a paragraph only at empty lines and sentence marks
// besides a line of a few bytes: as a runner-up they say nothing new.
constexpr int kSmallestRunnerUpLimit = 5;
// The expected shares that make a choice "sure" and "fairly sure": judged
// on the books of bench/ by models fitted on the other documents' books
// (bench/whichjoin_fit.py play -cv), the margin between the rules told little
// of how far a choice fell below the best rule, the expected share much
// (see the README). Judged on each family of documents by models fitted on
// the others (bench/whichjoin-families), a choice expected to keep 90% to
// 97% was more than 5 points below the best on 18 of 120 books (GNOME help
// and man pages, mostly), one expected to keep 97% or more on none of 114:
// only that is sure. Below 30 boundaries a text is too short to tell.
constexpr double kSure = 0.97, kFairlySure = 0.8;
constexpr double kFewBoundaries = 30;
// Both rules expected to keep this share whole: either choice does well.
constexpr double kBothGood = 0.95;

Choice make(Rule rule, int limit, const CandidateResult& r, double paragraphs) {
    Choice c;
    c.rule = rule;
    c.limit = limit;
    c.whole = r.whole;
    // Of the text's expected true paragraphs, the share expected whole.
    c.raw_share = paragraphs > 0 ? r.whole / paragraphs : 1.0;
    c.share = std::clamp(c.raw_share, 0.0, 1.0);
    c.result = r;
    return c;
}

// The limits tried as advice: up to the wrap width, since a higher one makes
// nearly every line a paragraph of its own (all of them, for a text already
// joined, which is said apart).
int top_limit(const PassResult& p) {
    return std::clamp(p.wrap_width, 0, static_cast<int>(kLimits) - 1);
}

double best_limit_result(const PassResult& p) {
    double best = -1;
    for (int l = 0; l <= top_limit(p); ++l)
        best = std::max(best, p.limits[static_cast<std::size_t>(l)].whole);
    return best;
}

// The limit advised: of the limits whose expected result is within the tie
// of the best limit's (`near_result` and up), the one at
// ModelParameters::limit_place from the lowest to the highest (0 when 0 is
// among them: it needs no length at all).
int best_limit(const PassResult& p, double near_result, const ModelParameters& m) {
    std::array<int, kLimits> near{};
    std::size_t n = 0;
    for (int l = 0; l <= top_limit(p); ++l)
        if (p.limits[static_cast<std::size_t>(l)].whole >= near_result) near[n++] = l;
    if (n == 0 || near[0] == 0) return 0;
    return near[static_cast<std::size_t>(std::lround(m.limit_place * static_cast<double>(n - 1)))];
}

bool degenerate(const Choice& c, const Estimate& e) {
    if (c.rule != Rule::Length) return false;
    return (c.limit > 0 && c.limit < kSmallestRunnerUpLimit) || c.limit > e.wrap_width + 2;
}

// `near` is the least expected result of the limits within the tie of the
// best limit's.
void pick_runner_up(const PassResult& p, double near, Estimate& e) {
    std::vector<Choice> others;
    for (const Choice* c : {&e.gap, &e.indent})
        if (c->rule != e.best.rule) others.push_back(*c);
    // The best limit that is no degenerate one and, when the advice is the
    // Length rule, clearly apart from its limit: neither close to it nor
    // among the limits within the tie, which the model cannot tell from it.
    int other = -1;
    for (int l = 0; l < static_cast<int>(kLimits); ++l) {
        if (e.best.rule == Rule::Length && (std::abs(l - e.best.limit) < kLimitApart ||
                                            p.limits[static_cast<std::size_t>(l)].whole >= near))
            continue;
        Choice c;
        c.rule = Rule::Length;
        c.limit = l;
        if (degenerate(c, e)) continue;
        if (other < 0 || p.limits[static_cast<std::size_t>(l)].whole >
                             p.limits[static_cast<std::size_t>(other)].whole)
            other = l;
    }
    if (other >= 0)
        others.push_back(
            make(Rule::Length, other, p.limits[static_cast<std::size_t>(other)], e.paragraphs));
    std::erase_if(others, [&](const Choice& c) {
        return degenerate(c, e) || c.whole < kRunnerUpWorth * e.best.whole;
    });
    if (others.empty()) return;
    e.runner_up =
        *std::max_element(others.begin(), others.end(),
                          [](const Choice& a, const Choice& b) { return a.whole < b.whole; });
    e.has_runner_up = true;
}

} // namespace

Estimate estimate(const PassResult& p, const ModelParameters& m) {
    Estimate e;
    e.wrap_width = p.wrap_width;
    e.boundaries = static_cast<double>(p.boundaries);
    const double best_length = best_limit_result(p);
    const double top = std::max({p.gap.whole, p.indent.whole, best_length});
    e.paragraphs = std::max(p.paragraphs, top);
    const double tie = m.tie * e.paragraphs;
    const double near = best_length - std::max(tie, 1e-9 * (1 + best_length));
    const int limit = best_limit(p, near, m);
    e.gap = make(Rule::Gap, -1, p.gap, e.paragraphs);
    e.indent = make(Rule::Indent, -1, p.indent, e.paragraphs);
    e.length = make(Rule::Length, limit, p.limits[static_cast<std::size_t>(limit)], e.paragraphs);
    if (p.shape.text > 0) {
        const auto text = static_cast<double>(p.shape.text);
        e.wide_share = static_cast<double>(p.shape.wide) / text;
        e.prose_share = static_cast<double>(p.shape.prose) / text;
        e.joined = e.wide_share >= m.joined_share || e.prose_share >= m.joined_prose_share;
    }

    // The best, then the preferred rule among those within the tie of it.
    e.best = e.length;
    for (const Choice* c : {&e.gap, &e.indent})
        if (c->whole >= top - tie) {
            e.best = *c;
            break;
        }
    double other = 0;
    for (const Choice* c : {&e.gap, &e.indent, &e.length})
        if (c->rule != e.best.rule) other = std::max(other, c->whole);
    e.margin = e.paragraphs > 0 ? (e.best.whole - other) / e.paragraphs : 0;
    // Two rules that both keep nearly every paragraph leave no doubt either.
    if (e.best.whole >= kBothGood * e.paragraphs && other >= kBothGood * e.paragraphs) e.margin = 1;
    pick_runner_up(p, near, e);
    return e;
}

const char* confidence(const Estimate& e) {
    if (e.boundaries < kFewBoundaries) return "unsure";
    if (e.best.share >= kSure) return "sure";
    if (e.best.share >= kFairlySure) return "fairly sure";
    return "unsure";
}

} // namespace whichjoin
