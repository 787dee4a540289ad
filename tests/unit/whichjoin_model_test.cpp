// The model of whichjoin on small tables: the edge chance of single
// signals, each candidate's expected kept paragraphs on a few boundaries
// worked out by hand, the Length rule's tally of every limit at once against
// one tally per limit, and the choice among near-ties.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "advisor/model/advice.hpp"
#include "advisor/model/candidate_tally.hpp"
#include "advisor/model/edge_model.hpp"
#include "advisor/model/text_pass.hpp"

using namespace whichjoin;

namespace {

EdgeSignals plain() {
    EdgeSignals s;
    s.gap_style = Share::Often;
    return s;
}

} // namespace

TEST(WhichjoinModel, SignalsMoveTheEdgeChanceTheRightWay) {
    // In a text that separates its paragraphs by empty lines, an empty line
    // is an edge, and a wrapped line that goes on in small letters is not.
    EdgeSignals gap = plain();
    gap.gap = Gap::Empty;
    gap.end = End::Sentence;
    gap.start = Start::Capital;
    gap.room = 20;
    EdgeSignals wrapped = plain();
    wrapped.end = End::Word;
    wrapped.start = Start::Small;
    wrapped.room = -3;
    EXPECT_GT(edge_chance(gap), 0.9);
    EXPECT_LT(edge_chance(wrapped), 0.1);
    // Without empty lines, a sentence mark with room to spare says more than
    // a full line ending in a word.
    EdgeSignals ends = wrapped, full = wrapped;
    ends.gap_style = full.gap_style = Share::Rare;
    ends.end = End::Sentence;
    ends.start = Start::Capital;
    ends.room = 30;
    EXPECT_GT(edge_chance(ends), edge_chance(full));
}

TEST(WhichjoinModel, ATrueParagraphBeginsAtTheUsualIndentation) {
    // After an empty line, a capital at the text's usual indentation begins
    // a true paragraph far likelier than a line inside a block of program
    // code deeper than it, which still has an edge before it. The model
    // reads such a block by its lines, which look like code, and not by
    // their depth: the fit leaves the weights of depth out.
    EdgeSignals prose = plain();
    prose.gap = Gap::Empty;
    prose.end = End::Sentence;
    prose.start = Start::Capital;
    prose.room = 20;
    prose.first_indent = prose.next_indent = prose.usual_indent = 3;
    EdgeSignals block = prose;
    block.gap = Gap::None;
    block.end = End::Punctuation;
    block.start = Start::Other;
    block.first_indent = block.next_indent = 15;
    block.first_code = block.next_code = true;
    const double p = edge_chance(prose, kStartWeights), q = edge_chance(block, kStartWeights);
    EXPECT_GT(p, 0.9);
    // Far likelier: ten times the odds at the least.
    EXPECT_GT(p / (1 - p), 10 * q / (1 - q));
}

TEST(WhichjoinModel, AHeadingsBodyBeginsAParagraphAndACellBesideItDoesNot) {
    // A short line after an empty line, and a long one with none: a
    // section's heading over its body set in under it, or a note's icon
    // (or a key) with its text in a column beside it, a table's cell.
    EdgeSignals under = plain();
    under.end = End::Word;
    under.start = Start::Capital;
    under.room = 40;
    under.heading = under.first_short = true;
    under.first_indent = 3;
    under.next_indent = under.usual_indent = 7;
    EdgeSignals beside = under;
    beside.next_indent = beside.first_indent + kModel.column_step;
    EXPECT_EQ(bins(under).next_beside, false);
    EXPECT_EQ(bins(beside).next_beside, true);
    const double p = edge_chance(under, kStartWeights), q = edge_chance(beside, kStartWeights);
    EXPECT_GT(p / (1 - p), 10 * q / (1 - q));
    // One column less is a body under the heading again.
    beside.next_indent -= 1;
    EXPECT_DOUBLE_EQ(edge_chance(beside, kStartWeights), p);
    // A tagged paragraph: its text under the tag begins in a small letter,
    // and is a body as much as one in a capital is. The same line at the
    // heading's own indentation reads as a wrapped line's rest again.
    EdgeSignals tagged = under;
    tagged.start = Start::Small;
    for (const EdgeWeights* w : {&kEdgeWeights, &kStartWeights})
        EXPECT_DOUBLE_EQ(edge_chance(tagged, *w), edge_chance(under, *w));
    EdgeSignals level = tagged, capital = under;
    level.next_indent = capital.next_indent = level.first_indent;
    EXPECT_LT(edge_chance(level, kStartWeights), edge_chance(capital, kStartWeights));
}

TEST(WhichjoinModel, APictureStandsApart) {
    // A line that opens with a bracket after a full one, in a text without
    // empty lines, reads as a wrapped line's rest: as a picture's place,
    // it stands apart from the line before several times as often.
    EdgeSignals rest = plain();
    rest.gap_style = Share::Rare;
    rest.end = End::Word;
    rest.start = Start::Other;
    rest.room = -3;
    rest.next_code = true;
    EdgeSignals picture = rest;
    picture.next_picture = true;
    const double p = edge_chance(picture), q = edge_chance(rest);
    EXPECT_GT(p / (1 - p), 3 * q / (1 - q));
}

TEST(WhichjoinModel, StyleAndRoomBins) {
    const struct {
        std::uint64_t part, whole;
        Share share;
    } shares[] = {{0, 0, Share::Rare},    {2, 100, Share::Rare},   {3, 100, Share::Some},
                  {11, 100, Share::Some}, {12, 100, Share::Often}, {100, 100, Share::Often}};
    for (const auto& c : shares)
        EXPECT_EQ(share_kind(c.part, c.whole), c.share) << c.part << " of " << c.whole;
    const int rooms[][2] = {{-1, 0}, {0, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {13, 4}, {25, 5}};
    for (const auto& r : rooms)
        EXPECT_EQ(room_bin(r[0]), r[1]) << r[0];
}

TEST(WhichjoinModel, ExpectedWholeParagraphsByHand) {
    // Three lines, boundaries with edge chances 0.9 and 0.2; a true
    // paragraph begins after the first boundary with the chance 0.5 (the
    // second line may be a heading), after the second surely.
    struct Case {
        bool first, second;
        double whole;
    } cases[] = {
        // One paragraph of three lines: no edge at either boundary.
        {false, false, 0.1 * 0.8},
        // Lines 1 | 2 3.
        {true, false, 0.9 + 0.9 * 0.5 * 0.8},
        // Lines 1 2 | 3.
        {false, true, 0.1 * 0.2 + 0.2},
        // Each line alone.
        {true, true, 0.9 + 0.9 * 0.5 * 0.2 + 0.2},
    };
    for (const Case& c : cases) {
        RuleTally t;
        t.line(60, 50);
        t.boundary(c.first, 0.9, 0.5);
        t.line(60, 50);
        t.boundary(c.second, 0.2, 1.0);
        t.line(60, 50);
        EXPECT_NEAR(t.finish().whole, c.whole, 1e-12) << c.first << c.second;
        EXPECT_EQ(t.finish().paragraphs, 1u + c.first + c.second);
    }
}

TEST(WhichjoinModel, AShortParagraphIsWorthNothing) {
    // A heading of 20 characters, then a paragraph of two lines: the
    // heading kept apart is no true paragraph, however sure its edges; its
    // characters count, not its bytes (a UTF-8 text has two to a letter).
    for (const bool length_rule : {false, true}) {
        RuleTally rule;
        LimitTally limits;
        const auto line = [&](std::uint64_t bytes, std::uint64_t chars) {
            rule.line(bytes, chars);
            limits.line(bytes, chars);
        };
        const auto boundary = [&](bool breaks, double edge, double start) {
            rule.boundary(breaks, edge, start);
            limits.boundary(breaks ? -1 : static_cast<int>(kLimits), edge, start);
        };
        line(41, 21);
        boundary(true, 0.999, 1.0);
        line(61, 31);
        boundary(false, 0.001, 0.5);
        line(31, 16);
        const CandidateResult r = length_rule ? limits.finish()[10] : rule.finish();
        EXPECT_NEAR(r.whole, 0.999 * 0.999, 1e-12) << length_rule;
        EXPECT_EQ(r.paragraphs, 2u) << length_rule;
    }
}

TEST(WhichjoinModel, EveryLimitAtOnceAsEachLimitAlone) {
    std::mt19937 random(7);
    for (int text = 0; text < 20; ++text) {
        LimitTally all;
        std::vector<RuleTally> one(kLimits);
        for (int b = 0; b < 300; ++b) {
            const std::uint64_t bytes = random() % 90;
            all.line(bytes, bytes);
            for (RuleTally& t : one)
                t.line(bytes, bytes);
            // Thresholds as lines give them: every limit, none, or above a length.
            const int kind = static_cast<int>(random() % 10);
            const int threshold = kind == 0   ? -1
                                  : kind == 1 ? static_cast<int>(kLimits)
                                              : static_cast<int>(random() % 80);
            const double edge = std::uniform_real_distribution<double>(0.01, 0.99)(random);
            const double start = std::uniform_real_distribution<double>(0.0, 1.0)(random);
            all.boundary(threshold, edge, start);
            for (std::size_t l = 0; l < kLimits; ++l)
                one[l].boundary(static_cast<int>(l) > threshold, edge, start);
        }
        const auto every = all.finish();
        for (std::size_t l = 0; l < kLimits; l += 7) {
            const CandidateResult a = every[l], b = one[l].finish();
            EXPECT_NEAR(a.whole, b.whole, 1e-9 * (1 + b.whole)) << l;
            EXPECT_EQ(a.paragraphs, b.paragraphs) << l;
            EXPECT_EQ(a.longest, b.longest) << l;
            EXPECT_EQ(a.median, b.median) << l;
        }
    }
}

TEST(WhichjoinModel, TheMedianIsNeverAboveTheLongest) {
    // Lengths of the paragraphs of a text, each written as one line; the
    // median is its bin's middle, held to the longest.
    const std::vector<std::vector<std::uint64_t>> texts = {
        {22929}, {20000}, {23000, 100}, {17, 17, 17}, {1000, 1000, 1000, 1000}, {5, 40, 900}};
    for (const auto& lengths : texts) {
        LimitTally all;
        RuleTally one;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (i > 0) {
                all.boundary(-1, 0.5, 0.5);
                one.boundary(true, 0.5, 0.5);
            }
            all.line(lengths[i] + 1, lengths[i] + 1);
            one.line(lengths[i] + 1, lengths[i] + 1);
        }
        for (const CandidateResult& r : {all.finish()[40], one.finish()}) {
            EXPECT_LE(r.median, r.longest) << lengths[0];
            if (lengths.size() == 1) {
                EXPECT_EQ(r.median, r.longest);
            }
        }
    }
}

TEST(WhichjoinModel, StrictChoiceAmongNearTies) {
    // The best expected result wins; among those within the tie of it the
    // Gap rule goes first, then the Indent rule, then the Length rule.
    const double in = 90 - kModel.tie * 100 / 2, out = 90 - kModel.tie * 100 * 2; // of 100
    const struct {
        double gap, indent, length;
        Rule rule;
    } cases[] = {
        {90, 50, 50, Rule::Gap}, {50, 90, 50, Rule::Indent},  {50, 50, 90, Rule::Length},
        {in, 50, 90, Rule::Gap}, {out, in, 90, Rule::Indent}, {out, 50, 90, Rule::Length},
    };
    for (const auto& c : cases) {
        PassResult p;
        p.boundaries = 200;
        p.wrap_width = 80;
        p.paragraphs = 100;
        p.gap.whole = c.gap;
        p.indent.whole = c.indent;
        for (CandidateResult& l : p.limits)
            l.whole = 10;
        for (std::size_t l = 40; l < 50; ++l)
            p.limits[l].whole = c.length;
        const Estimate e = estimate(p);
        EXPECT_EQ(e.best.rule, c.rule) << c.gap << " " << c.indent << " " << c.length;
        EXPECT_NEAR(e.best.whole, std::max({c.gap, c.indent, c.length}), 1.01);
    }
}

TEST(WhichjoinModel, TheLimitStandsAmidTheLimitsWithinTheTie) {
    // Of the limits whose expected result is within the tie of the best
    // limit's, the one at limit_place from the lowest to the highest, with
    // its own expected result; 0 when 0 is among them. The others within the
    // tie are no runner-up: the model cannot tell them from the advice.
    ModelParameters m;
    m.tie = 0.02;         // 2 of the 100 paragraphs
    m.limit_place = 0.75; // three quarters of the way up
    const auto flat = [](int from, int to) {
        return [=](int l) { return l >= from && l <= to ? 90.0 : 10.0; };
    };
    const auto peak = [](double slope) {
        return [=](int l) { return l >= 20 ? 90 - slope * std::abs(l - 50) : 10.0; };
    };
    const auto two_runs = [](int l) {
        return l >= 20 && l <= 24 ? 90.0 : l >= 40 && l <= 44 ? 89.0 : 10.0;
    };
    // The runner-up is no limit within the tie either (-1: none worth showing).
    const struct {
        std::function<double(int)> whole;
        int advised, runner_up;
    } cases[] = {
        {flat(40, 49), 47, -1}, // 40..49: 7 of 9 steps up
        {peak(0.1), 52, 29},    // 30..59 (59 the wrap width): 22 of 29 steps
        {peak(1.0), 51, 46},    // 48..52; 47 to 55 are too close to 51
        {two_runs, 42, -1},     // 20..24 and 40..44 alike
        {flat(0, 30), 0, -1},   // no length is needed
    };
    for (const auto& c : cases) {
        PassResult p;
        p.boundaries = 200;
        p.wrap_width = 59;
        p.paragraphs = 100;
        p.gap.whole = p.indent.whole = 10;
        for (std::size_t l = 0; l < kLimits; ++l)
            p.limits[l].whole = c.whole(static_cast<int>(l));
        const Estimate e = estimate(p, m);
        EXPECT_EQ(e.best.rule, Rule::Length);
        EXPECT_EQ(e.best.limit, c.advised);
        EXPECT_DOUBLE_EQ(e.best.whole, c.whole(c.advised));
        EXPECT_EQ(e.has_runner_up ? e.runner_up.limit : -1, c.runner_up) << c.advised;
    }
}

TEST(WhichjoinModel, ConfidenceFollowsTheExpectedShare) {
    // The benchmarks back the expected share as the sureness, not the margin.
    const struct {
        double gap;
        std::uint64_t boundaries;
        const char* said;
    } cases[] = {
        {98, 200, "sure"},        {97, 200, "sure"},   {96, 200, "fairly sure"},
        {85, 200, "fairly sure"}, {70, 200, "unsure"}, {95, 20, "unsure"}, // too short to tell
    };
    for (const auto& c : cases) {
        PassResult p;
        p.boundaries = c.boundaries;
        p.wrap_width = 60;
        p.paragraphs = 100;
        p.gap.whole = c.gap;
        const Estimate e = estimate(p);
        EXPECT_NEAR(e.best.share, c.gap / 100, 1e-12);
        EXPECT_STREQ(confidence(e), c.said) << c.gap << " " << c.boundaries;
    }
}

TEST(WhichjoinModel, DegenerateRunnerUpsAreDropped) {
    PassResult p;
    p.boundaries = 200;
    p.wrap_width = 60;
    p.paragraphs = 100;
    p.gap.whole = 95;
    p.indent.whole = 5;
    for (std::size_t l = 0; l < kLimits; ++l)
        p.limits[l].whole = l >= 1 && l < 5 ? 94 : l > 62 ? 93 : 10;
    Estimate e = estimate(p);
    EXPECT_EQ(e.best.rule, Rule::Gap);
    EXPECT_FALSE(e.has_runner_up); // a limit of 1 to 4, or above the lines, is no advice
    p.limits[30].whole = 80;
    e = estimate(p);
    ASSERT_TRUE(e.has_runner_up);
    EXPECT_EQ(e.runner_up.limit, 30);
}

TEST(WhichjoinModel, LineEndsAndStartsAsThePassReadsThem) {
    const Letters cp866(Encoding::Cp866);
    const struct {
        const char* line;
        End end;
        Start start;
    } cases[] = {
        {"Конец.", End::Sentence, Start::Capital},
        {"сказал он.\")", End::Closed, Start::Small},
        {"так:", End::Colon, Start::Small},
        {"12 слов,", End::Word, Start::Digit},
        {"- Да -", End::KeptHyphen, Start::Bullet},
        {"-нибудь до-", End::SplitHyphen, Start::Dash},
        {"* пункт;", End::Punctuation, Start::Bullet},
        {"\"Слово\"", End::Punctuation, Start::Dash},
        {"[рис]", End::Punctuation, Start::Other},
    };
    for (const auto& c : cases) {
        const std::string line = from_utf8(c.line, Encoding::Cp866);
        EXPECT_EQ(end_kind(line, cp866), c.end) << c.line;
        EXPECT_EQ(start_kind(line, cp866), c.start) << c.line;
    }
}

TEST(WhichjoinModel, ThePassReadsTheNextLinesStart) {
    // Two texts alike but for how each second line starts: a capital there
    // makes a paragraph edge likelier than a small letter (each line is
    // long enough to be a paragraph of its own).
    const Letters cp866(Encoding::Cp866);
    double paragraphs[2];
    for (int capital = 0; capital < 2; ++capital) {
        Survey survey;
        TextPass pass(survey, cp866, nullptr);
        const std::string first =
            from_utf8("Он шёл по дороге и думал о том, что было вчера,", Encoding::Cp866);
        const std::string next =
            from_utf8(capital ? "Дом стоял у реки, и в нём горел свет до утра."
                              : "дом стоял у реки, и в нём горел свет до утра.",
                      Encoding::Cp866);
        std::uint64_t number = 0;
        for (int i = 0; i < 40; ++i)
            for (const std::string* l : {&first, &next}) {
                ScannedLine sl;
                sl.line = *l;
                sl.length = l->size();
                sl.number = ++number;
                pass.line(sl);
            }
        paragraphs[capital] = pass.finish().paragraphs;
    }
    EXPECT_GT(paragraphs[1], paragraphs[0]);
}

TEST(WhichjoinModel, CachedChancesAreTheModelsOwn) {
    // Every signal at random, many more combinations than the cache holds:
    // each pair of chances is the model's, to the last bit.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    EdgeChances chances;
    for (int i = 0; i < 200000; ++i) {
        EdgeSignals s;
        s.gap = static_cast<Gap>(pick(3));
        s.end = static_cast<End>(pick(7));
        s.start = static_cast<Start>(pick(6));
        s.room = pick(80) - 20;
        s.first_indent = pick(12);
        s.next_indent = pick(12);
        s.gap_style = static_cast<Share>(pick(3));
        s.indent_style = static_cast<Share>(pick(3));
        s.first_short = pick(2) == 1;
        s.next_short = pick(2) == 1;
        s.usual_indent = pick(6);
        s.first_code = pick(2) == 1;
        s.next_code = pick(2) == 1;
        s.first_row = pick(2) == 1;
        s.next_row = pick(2) == 1;
        s.run = pick(2) == 1;
        s.outside = pick(2) == 1;
        s.first_picture = pick(2) == 1;
        s.next_picture = pick(2) == 1;
        const EdgeChances::Pair p = chances.at(bins(s));
        ASSERT_EQ(p.edge, edge_chance(s)) << i;
        ASSERT_EQ(p.start, edge_chance(s, kStartWeights)) << i;
    }
}

TEST(WhichjoinModel, TheTextsOwnMarkersDecideWhatALineWithoutOneMeans) {
    // A line that ends a sentence with room left, and a capital after it
    // with no separator: in a text that has an empty line after nearly
    // every such line, a list entry or a link, and seldom a true paragraph;
    // in one that has none, a paragraph's start.
    EdgeSignals entry = plain();
    entry.end = End::Sentence;
    entry.start = Start::Capital;
    entry.room = 20;
    entry.first_short = true;
    EdgeSignals bare = entry;
    entry.coverage = 1;
    const auto both = [](const EdgeSignals& s) {
        return edge_chance(s) * edge_chance(s, kStartWeights);
    };
    EXPECT_LT(both(entry), 0.2);
    EXPECT_GT(both(bare), 2 * both(entry));
    // In a text that indents its first lines, a first line after a
    // paragraph of one line, as deep as it, begins a paragraph: a full line
    // that ends a sentence is no sign of a wrapped one there.
    EdgeSignals first = plain();
    first.gap_style = Share::Rare;
    first.indent_style = Share::Often;
    first.end = End::Sentence;
    first.start = Start::Capital;
    first.room = -2;
    first.first_indent = first.next_indent = 5;
    first.indented_firsts = true;
    first.mark = kSurenessBins - 1;
    EXPECT_GT(both(first), 0.5);
}
