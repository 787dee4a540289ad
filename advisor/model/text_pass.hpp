#pragma once
// The one pass over a text. Every line goes through the rules themselves,
// each with its join flags, by the tools' own join step into a counting
// sink: the Gap rule, the Indent rule, and the Length rule twice, at the
// limit 0 and at the top limit tried. A line shorter than the limit takes
// the Length rule's short branch, any other its long one, so between them
// the two runs give the decision of every limit (see length_threshold). At
// each boundary between two text lines the pass reads the signals there,
// the chance of a paragraph edge, and tells every candidate's tally whether
// it ends a paragraph there; that waits for the next text line, which tells
// whether the line after the boundary was itself ended by hand.

#include <array>
#include <cstdint>
#include <string>

#include "advisor/hyphens/join_ledger.hpp"
#include "advisor/hyphens/word_index.hpp"
#include "advisor/model/candidate_tally.hpp"
#include "advisor/model/counting_sink.hpp"
#include "advisor/model/edge_model.hpp"
#include "advisor/model/line_shape.hpp"
#include "advisor/model/wrap_plan.hpp"
#include "advisor/scan/encoding.hpp"
#include "advisor/scan/line_scanner.hpp"
#include "advisor/scan/survey.hpp"
#include "core/join_flags.hpp"

namespace whichjoin {

// What the pass leaves for the advice.
struct PassResult {
    int wrap_width = 0;
    std::uint64_t boundaries = 0;
    CandidateResult gap, indent;
    // Expected true paragraphs of the text (TrueParagraphs): the first
    // line's, and at each boundary the chance of an edge with a true
    // paragraph after it, of enough characters.
    double paragraphs = 0;
    std::array<CandidateResult, kLimits> limits{};
    LineShape shape; // in characters of the text's encoding
};

// Where the Length rule's decisions at one boundary split the limits, from
// its runs at the limit 0 and at the top limit: -1 when every limit ends a
// paragraph there (the run at 0 did), else the shortest line that the run
// at the top ended a paragraph after (the limits above it end one), else
// kLimits (none does).
int length_threshold(bool zero_ended, std::uint64_t shortest_top_end);

// The wrap width so far: the width at most a small share of the lines exceed.
class WrapWidth {
  public:
    void add(std::uint64_t whole_length);
    // The width known beforehand (WrapPlan): the lines then leave it be.
    void fix(int width) {
        fixed_ = true;
        width_ = width;
    }
    int width() const { return width_; }

  private:
    bool fixed_ = false;
    std::array<std::uint32_t, 513> lengths_{};
    std::uint64_t lines_ = 0;
    int width_ = 0;
};

End end_kind(join::Line trimmed, const Letters& letters);
// The bytes of a trimmed line's first word: what the room is left for.
std::uint64_t first_word(join::Line trimmed);
Start start_kind(join::Line trimmed, const Letters& letters);

// Sees every boundary between two text lines as the pass reads it: the
// signals in their bins and the rules' decisions there. The fit's rows are
// written from it (bench/edge_rows.cpp).
class BoundaryObserver {
  public:
    // `next_line`: the number of the line after the boundary; `threshold`
    // as length_threshold gives it; `first` and `next`: the characters of
    // the two lines, trimmed, and whether each is only a list entry's mark.
    struct LineSize {
        std::uint64_t chars = 0;
        bool mark = false;
    };
    virtual void boundary(std::uint64_t next_line, const EdgeBins& bins, bool gap_ended,
                          bool indent_ended, int threshold, LineSize first, LineSize next) = 0;

  protected:
    ~BoundaryObserver() = default;
};

class TextPass {
  public:
    TextPass(Survey& survey, const Letters& letters, WordIndex* words);
    void set_observer(BoundaryObserver* observer) { observer_ = observer; }
    // What a first look over the whole text found; before the first line.
    void set_plan(const WrapPlan& plan);
    void line(const ScannedLine& sl);
    // `utf8`: the text is UTF-8, whose characters the shape counts (else its bytes).
    PassResult finish(bool utf8 = false);
    const JoinLedger& joins() const { return joins_; }

  private:
    struct TextLine {
        std::uint64_t trimmed = 0, indent = 0, word = 0;
        End end = End::Word;
        Start start = Start::Other;
        bool hyphen_removed = false;
        bool after_sign = false; // the removed hyphen follows no letter ("дурно,-")
        bool code = false;
        bool row = false;
        std::uint64_t chars = 0; // trimmed
        bool mark = false;       // only a list entry's mark (mark_only)
        bool repeat = false;     // it stands in the text twice or more (LineRepeats)
        bool picture = false;    // picture_like
        // The word in front of the removed hyphen; after a sign, what stands
        // there from the last blank on ("дурно,").
        std::string hyphen_half;
        std::uint64_t number = 0;
    };
    void run_rules(join::Line line);
    void between_lines(const ScannedLine& sl);
    EdgeSignals signals(const TextLine& next, Gap gap);
    // A text line's share of the tallies: the boundary before it (unless it
    // is the text's first) and the line. It waits for the next text line,
    // which tells whether this one was ended by hand.
    struct Step {
        bool waiting = false;
        bool boundary = false;
        EdgeBins bins;
        bool gap_ended = false, indent_ended = false;
        int threshold = 0;
        BoundaryObserver::LineSize first, next;
        std::uint64_t number = 0, trimmed = 0;
    };
    void tally(bool ended_by_hand);
    void note_join(join::Line text, bool gap_ended, bool indent_ended, int threshold);

    Survey& survey_;
    const Letters& letters_;
    WordIndex* words_;
    BoundaryObserver* observer_ = nullptr;
    bool utf8_;
    // The rules' runs: Gap, Indent, Length at 0, Length at the top limit.
    std::array<join::JoinFlags, 4> flags_{};
    std::array<CountingSink, 4> sinks_{};
    // Since the last text line's text: did each run end a paragraph, and the
    // shortest line after which the run at the top limit did.
    std::array<bool, 3> ended_{};
    std::uint64_t top_shortest_ = kLimits;

    bool have_text_ = false;
    TextLine last_;
    Gap gap_ = Gap::None;
    WrapWidth width_;
    WrapPlan plan_;
    // The boundary before the last text line had no gap, and room for the word after it.
    bool ended_by_hand_ = false;
    // A gap stood before the last text line, or it is the first.
    bool gap_before_last_ = true;
    // How surely each separator marks a paragraph in the text read so far
    // (when the plan has no counts of the whole).
    MarkerCounts markers_;
    MarkerReading plan_reading_;
    // The text lines' indentations so far (64 and deeper in the last), and the commonest.
    std::array<std::uint32_t, 65> indents_{};
    std::size_t usual_ = 0;
    std::uint64_t boundaries_ = 0, gap_boundaries_ = 0, deeper_boundaries_ = 0;
    RuleTally gap_rule_, indent_rule_;
    TrueParagraphs paragraphs_;
    LimitTally limits_;
    EdgeChances chances_;
    Step step_;
    JoinLedger joins_;
    LineShapes shapes_;
};

} // namespace whichjoin
