#pragma once
// Which rule, and for the Length rule which limit, fits a text: the
// candidate expected to keep the most true paragraphs whole (see
// candidate_tally.hpp), how many that is, and how sure the choice is.

#include <cstdint>

#include "advisor/model/candidate_tally.hpp"
#include "advisor/model/text_pass.hpp"

namespace whichjoin {

enum class Rule { Gap, Indent, Length };

struct Choice {
    Rule rule = Rule::Length;
    int limit = -1;         // for the Length rule
    double whole = 0;       // expected true paragraphs kept whole
    double share = 0;       // expected share of the text's paragraphs kept whole
    double raw_share = 0;   // the same before it is clamped to 0 to 1
    CandidateResult result; // the paragraphs it writes
};

struct Estimate {
    int wrap_width = 0;         // the width the text seems wrapped at, in bytes
    double paragraphs = 0;      // expected true paragraphs of the text
    double boundaries = 0;      // pairs of neighbouring text lines
    Choice gap, indent, length; // the best choice of each rule
    Choice best, runner_up;
    bool has_runner_up = false; // false when no other choice is worth showing
    // Much of the text stands in lines longer than texts are wrapped: it
    // seems joined already, and there is nothing to do (edge_model.hpp,
    // ModelParameters::joined_line). The shares of the text's characters in
    // such lines, and in such lines that read as prose.
    bool joined = false;
    double wide_share = 0, prose_share = 0;
    // How far the best is ahead of the best other rule, as a share of the
    // text's paragraphs.
    double margin = 0;
};

// The choice among the candidates' results: the best, then among those
// within the tie of it the preferred rule (Gap, Indent, Length), and for
// the Length rule the limit at ModelParameters::limit_place among the
// limits within the tie.
Estimate estimate(const PassResult& pass, const ModelParameters& m = kModel);

// How sure the choice is, from its expected share: "sure", "fairly sure"
// or "unsure" (always for a text too short to tell).
const char* confidence(const Estimate& e);

} // namespace whichjoin
