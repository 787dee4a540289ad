#pragma once
// Which rule, and for the Length rule which limit, fits a text: each choice
// is scored by how many paragraph ends it would get wrong, measured against
// an estimate, made from the text alone, of where its paragraphs end.
//
// Where a paragraph ends is told by a few facts about each pair of
// neighbouring lines: whether the first word of the next line would have
// fitted on this one (a wrapped line leaves no such room), how this line
// ends and the next begins, and whether an empty line or an indentation
// stands between them. How much each fact says differs from text to text, so
// a two-class model of these facts is fitted to the text's own counts.

#include <array>
#include <cstdint>
#include <vector>

#include "whichjoin/survey.hpp"

namespace whichjoin {

enum class Rule { Gap, Indent, Length };

struct Choice {
    Rule rule = Rule::Length;
    int limit = -1;   // for the Length rule
    double cost = 0;  // expected paragraphs lost
    double share = 0; // expected share of paragraphs that come out whole
};

struct Estimate {
    int wrap_width = 0;             // the width the text seems wrapped at, in bytes
    double paragraphs = 0;          // expected number of paragraph ends
    double boundaries = 0;          // pairs of neighbouring text lines
    Choice gap, indent, length;     // the best choice of each rule
    std::vector<double> limit_cost; // the Length rule's cost for each limit
    Choice best, runner_up;
};

Estimate estimate(const Survey& survey);

// How sure the advice is of its rule: "high", "medium" or "low" (always for
// a text too short to tell).
const char* confidence(const Estimate& e);

} // namespace whichjoin
