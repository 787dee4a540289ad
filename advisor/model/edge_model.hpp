#pragma once
// How likely a paragraph edge is between two neighbouring text lines, from
// the signals the text itself gives there: what stands between them (an
// empty line or not), how the first ends and the next begins, whether the
// next line's first word would have fitted on the first (a wrapped line
// leaves no such room), a change of indentation and lines deeper than the
// text's usual indentation, and the style of the text
// read so far (whether it separates its paragraphs by empty lines or by
// indentation). The chance is a logistic function of these signals whose
// weights (edge_weights.cpp) bench/whichjoin-refit fits on the real and the
// synthetic books of bench/, from what the pass sees there (bench/README.md).
// A second set of weights over the same signals gives the chance that a
// true paragraph, and not a heading, a list entry or a table row, begins on
// the next line: the paragraphs the measured share counts.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace whichjoin {

// How a text line ends.
enum class End : std::uint8_t {
    Sentence,    // ".", "!" or "?": the Length rule ends the paragraph there
    Closed,      // a sentence mark inside closing quotes or brackets
    Colon,       // ":"
    Punctuation, // any other sign
    Word,        // a letter, a digit or a comma
    SplitHyphen, // a hyphen that the rules remove, gluing the next line on
    KeptHyphen,  // a hyphen after a blank: it stays
};
inline constexpr std::size_t kEndKinds = 7;

// How a text line begins.
enum class Start : std::uint8_t { Capital, Small, Digit, Dash, Bullet, Other };
inline constexpr std::size_t kStartKinds = 6;

// What stands between two text lines: nothing, an empty line, or only lines of blanks.
enum class Gap : std::uint8_t { None, Empty, Blank };
inline constexpr std::size_t kGapKinds = 3;

// The style of the text so far: how often a gap, and how often a deeper
// indentation without a gap, stands between two text lines.
enum class Share : std::uint8_t { Rare, Some, Often };
inline constexpr std::size_t kShareKinds = 3;

// What separates two text lines: an empty line (or lines of blanks), a
// deeper indentation of the next line, or nothing.
enum class Separator : std::uint8_t { None, Gap, Deeper };
inline constexpr std::size_t kSeparators = 3;

inline Separator separator_of(bool gap, std::uint64_t first_indent, std::uint64_t next_indent) {
    return gap ? Separator::Gap : next_indent > first_indent ? Separator::Deeper : Separator::None;
}

// A sentence mark ends the line, inside closing quotes or brackets or not.
inline bool ends_sentence(End e) {
    return e == End::Sentence || e == End::Closed;
}

inline constexpr std::size_t kSurenessBins = 4;
inline constexpr std::size_t kCoverageBins = 3;

// What the counts tell, read once: a file's plan holds them for the whole
// text, and a pass reads them then at every boundary.
struct MarkerReading {
    std::array<std::uint8_t, kSeparators> sureness{}; // by Separator
    bool marker = false;                              // a separator of the surest bin
    bool indented_firsts = false;
    std::uint8_t coverage = 0;
};

// How surely each separator marks a paragraph edge in this text: how often
// the line before it ends a sentence. A text that marks its paragraphs by
// one (an empty line, an indented first line) has the line before it end a
// sentence nearly every time; where an empty line stands before headings,
// list entries and captions, or indentation sets in lists, tables and code,
// far less often. Read the same way in every text, this tells which
// separator marks the paragraphs without learning one kind of document's
// habits.
class MarkerCounts {
  public:
    // A boundary: its separator, whether the line before ends a sentence,
    // and whether the next line is shallower than it.
    void add(Separator s, bool sentence_before, bool shallower) {
        const auto k = static_cast<std::size_t>(s);
        ++all_[k];
        if (sentence_before) ++sentence_[k];
        if (s == Separator::None && opened_) {
            ++openings_;
            if (shallower) ++back_;
        }
        opened_ = s != Separator::None;
    }
    // The bin of the separator's sureness: 0 too few to tell (or none),
    // then the share of sentence ends before it under a third, under
    // two-thirds, and above.
    std::uint8_t sureness(Separator s) const;
    // Whether the text indents the first line of its paragraphs: the line
    // after a separator is mostly deeper than the one after it. Such a text
    // says by its indentation where paragraphs begin, and not where a
    // list, a table or a block of code stands, as other texts do.
    bool indents_first_lines() const;
    // `n` lines that end a sentence and leave room for the next line's
    // first word, with separator `s` after them.
    void room_ends(Separator s, std::uint64_t n = 1) {
        room_ends_[static_cast<std::size_t>(s)] += n;
    }
    // The bin of how often such a line has no separator after it, of those
    // with none or an empty line: 1 under a quarter, 2 under a half, and 0
    // for too few to tell or a half and more. A text that separates its paragraphs by
    // empty lines puts one after nearly every line that can end a
    // paragraph; a line there that leaves room and has none after it is a
    // list entry, a line of navigation or an address line, and no
    // paragraph's end.
    std::uint8_t coverage() const;
    MarkerReading reading() const;

  private:
    std::array<std::uint64_t, kSeparators> all_{}, sentence_{}, room_ends_{};
    // Of the lines after a separator followed by one with none, how many,
    // and how many of those the next line is shallower than.
    std::uint64_t openings_ = 0, back_ = 0;
    bool opened_ = false;
};

// The room the first line leaves for the next line's first word, in bins.
inline constexpr std::size_t kRoomBins = 6;

struct EdgeSignals {
    Gap gap = Gap::None;
    End end = End::Word;        // of the first line
    Start start = Start::Other; // of the next line
    int room = 0;               // the wrap width less the first line and the next word
    int first_indent = 0;       // leading blanks of each line
    int next_indent = 0;
    Share gap_style = Share::Rare;
    Share indent_style = Share::Rare;
    // Each line whole (leading blanks and all) under ModelParameters::short_line of the wrap width:
    // a lone short line is mostly a heading or a list entry.
    bool first_short = false;
    bool next_short = false;
    // The commonest indentation of the text lines so far: lines deeper than
    // it are mostly a code block, a list or a table.
    int usual_indent = 0;
    // Each line begins or ends like a line of program code (code_like).
    bool first_code = false;
    bool next_code = false;
    // Each line looks like a table's row (row_like): a row begins no paragraph.
    bool first_row = false;
    bool next_row = false;
    // No gap, the next line's first word would have fitted on the first,
    // and so at the boundary before too: inside a run of lines that were
    // each ended by hand, as a list, a table or an index is written, and
    // wrapped prose seldom.
    bool run = false;
    // The first line is short and stands alone after a gap (or first in
    // the text), and a longer one follows with none: a heading or a term
    // over the body that begins there.
    bool heading = false;
    // The sureness bin (MarkerCounts) of the separator between the lines,
    // and whether the text has a separator of the surest bin at all.
    std::uint8_t mark = 0;
    bool marker = false;
    // The text indents the first lines of its paragraphs (MarkerCounts).
    bool indented_firsts = false;
    // How often the text has no separator after a line that ends a
    // sentence with room left (MarkerCounts::coverage).
    std::uint8_t coverage = 0;
    // The next line stands before the first line of the text's wrapped
    // paragraphs, or the first after their last (WrapPlan): a page's
    // title, navigation or footer.
    bool outside = false;
    // Each line stands in the text twice or more, word for word
    // (LineRepeats): a page's running header or footer, its navigation.
    bool first_repeat = false;
    bool next_repeat = false;
    // Each line is one text in brackets, a picture's place in a rendering
    // (picture_like): it stands alone, with an edge before and after it.
    bool first_picture = false;
    bool next_picture = false;
};

// In a text that indents its first lines, a line after one as deep, both
// deeper than the text's usual indentation: a first line after a paragraph
// of one line, read as one more step in.
inline bool first_line_step(const EdgeSignals& s) {
    return s.indented_firsts && s.gap == Gap::None && s.next_indent == s.first_indent &&
           s.next_indent > s.usual_indent;
}

// The fitted weights of the logistic model, in logits, in the order
// edge_terms adds them up.
struct EdgeWeights {
    double bias;
    double gap[kGapKinds];
    double end[kEndKinds];
    double start[kStartKinds];
    double room[kRoomBins];
    double indent_step[3]; // the next line deeper, shallower, the same
    double end_room[kEndKinds][3];
    double gap_style[kShareKinds][kGapKinds];
    double indent_style[kShareKinds][2]; // not deeper, deeper
    // The style, what separates the lines (none, empty, blank, deeper) and
    // how the first ends (a sentence mark, a word, other).
    double style[kShareKinds][kShareKinds][4][3];
    double next_indented; // no gap, and the next line indented at all
    // Whether the first and the next line are short, and whether a gap stands between.
    double shape[2][2][2];
    // Whether the first and the next line are deeper than the usual indentation.
    double block[2][2];
    // Whether the first and the next line look like program code.
    double code[2][2];
    // Whether the first and the next line look like a table's row.
    double row[2][2];
    // Inside a run of lines ended by hand, by how the first ends (a sentence mark, a word, other).
    double run[3];
    double outside;
    // Whether the first and the next line stand in the text twice or more
    // (the first index the first line's); none of them does adds nothing.
    double repeat[2][2];
    // Whether the first and the next line are a picture's place (the
    // first index the first line's); neither adds nothing.
    double picture[2][2];
    // Over a heading, by the next line's step: not deeper, deeper, deeper
    // by ModelParameters::column_step or more (a cell beside it).
    double heading[3];
    // The next line is itself ended by hand (no separator after it, and
    // room on it for the word after): by whether a gap stands before it,
    // and the coverage bin.
    double next_by_hand[2][kCoverageBins];
    // A separator, by its sureness in the text (from 1: a separator too
    // rare to tell adds nothing) and how the first line ends.
    double mark[kSurenessBins - 1][3];
    // No separator, in a text that marks its paragraphs by one, by how the first line ends.
    double unmarked[3];
    // No separator, in a text that mostly has one after a line that ends a
    // sentence with room left: by the coverage bin (from 1), whether the
    // first line leaves room for the next word, and how the next begins (a
    // letter, a list entry's mark, other).
    double uncovered[kCoverageBins - 1][2][3];
};

extern const EdgeWeights kEdgeWeights;  // an edge between the two lines
extern const EdgeWeights kStartWeights; // a true paragraph begins on the next line

// The constants of the model besides the fitted weights, each with its reason.
struct ModelParameters {
    // Candidates whose expected kept paragraphs differ by less than this
    // share of the text's paragraphs are a tie: then the Gap rule is
    // preferred (any line end works), then the Indent rule, then the Length
    // rule. The model credits a Length limit for lines that begin no
    // paragraph (navigation lines, captions) put on lines of their own;
    // judged held out on the real books, 1.5% chose better than 0.5% and 1%
    // (gap 0.63 points against 0.88 and 0.85), 2% and 3% about alike (0.64,
    // 0.58, the same books below): the smallest tie that gains is taken.
    double tie = 0.015;
    // Among the limits whose expected results are within the tie of the
    // best limit's, the one advised stands this far from the lowest of them
    // to the highest. The model cannot tell them apart, and one amid them
    // stands off the line lengths where the result falls away; one nearer
    // the highest keeps the paragraphs that end in a line a little shorter
    // than the wrapped ones (the manual pages' lines of syntax), which the
    // model seldom sees as ends. Judged held out family by family: 0.7 gave
    // a gap of 0.56 points over all, and 1 manual page of 38 more than 5
    // below; 0.6 gave 0.61 and 2, 0.65 to 0.8 0.56 to 0.58 and 1 (the GIMP
    // help from 0.84 to 0.91 points, the Ubuntu guide 0.63 to 0.74).
    double limit_place = 0.7;
    // The style bins, in thousandths of the boundaries: under 3% is rare,
    // under 12% some (a paragraph of eight lines or fewer that starts
    // indented makes it often).
    std::uint64_t rare_share = 30;
    std::uint64_t some_share = 120;
    // The wrap width is the width at most this share of the lines so far
    // exceed: real renderings hold long lines (a heading's underline, a
    // table's rows and rules, a link, a code line) that a smaller share takes
    // for the width, and the room signal is then lost. Chosen on both
    // benchmarks among 2% and 30%: 12% and up are alike on prose, 20% and up
    // best on real documents.
    double width_overflow = 0.20;
    // It is worked out again after every this many lines (after every line
    // of the first ones), which keeps the pass cheap.
    std::uint32_t width_every = 64;
    // A text seems joined already (one line per paragraph) when at least
    // joined_prose_share of its text, counted in characters, stands in
    // lines of joined_line characters and up that read as prose, or at
    // least joined_share in such lines of any kind: longer than texts are
    // wrapped. Characters, not bytes: a UTF-8 text wrapped at 90 letters
    // has lines of 170 bytes, and a joined text of short paragraphs has
    // few lines of 160 bytes in CP866. On the benchmarks' 150 wrapped
    // books, in CP866 and in UTF-8, the share in such lines is at most 0.16
    // (an html2text rendering's wide table rows and rules), in those that
    // read as prose at most 0.062 (pandoc's table cells): none is said
    // joined (a quarter in lines of 160 bytes said so of 2 in UTF-8). Of
    // the tools' results on them that joined a third of the lines or more
    // (the Gap and Indent rules, the Length rule at 0, at the wrap width
    // less 8 and as advised), all 521 in CP866 and 481 in UTF-8 are (that
    // test missed 9 in CP866); of the fortunes of fortunes-ru joined one
    // paragraph to a line, 46 of 98 in either encoding, where it caught 6
    // and 51 (bench/whichjoin_joined.py).
    std::uint64_t joined_line = 160;
    double joined_share = 0.25;
    double joined_prose_share = 0.10;
    // The plan's width (WrapPlan): of the lines proven wrapped at the
    // shallowest indentation that holds at least plan_indent_share of
    // them, the length at most 1 - plan_quantile of them exceed; at least
    // plan_lines of them, or the pass works the width out as it reads.
    double plan_quantile = 0.95;
    // The plan reads at most this many bytes of a text's start: its counts
    // are long settled by then (the wrapped body's end is then unknown).
    std::uint64_t plan_bytes = 1u << 20;
    double plan_indent_share = 0.10;
    std::uint64_t plan_lines = 8;
    // A line whole (leading blanks and all) under this share of the wrap
    // width is a short line: a lone one is mostly a heading or a list entry.
    double short_line = 0.6;
    // A separator that stands fewer times than this in a text tells nothing
    // of how surely it marks a paragraph there.
    std::uint64_t marker_least = 8;
    // The coverage (MarkerCounts::coverage) tells nothing of a text with
    // fewer lines that end a sentence with room left: fewer than the
    // paragraphs of a short text.
    std::uint64_t coverage_least = 5;
    // A paragraph of fewer characters is no true paragraph: the measure of
    // bench/ leaves such paragraphs out (a heading, a caption, a term), and
    // so does the model.
    std::uint64_t shortest_paragraph = 40;
    // A line of fewer characters is never counted as one that stands in
    // the text twice or more (LineRepeats): short lines ("Далее", "}", a
    // number) recur in any text. Judged held out on the families:
    // 10 gave a gap of 0.70 points over all, 6 and 20 0.77 and 0.76, and
    // 3 (with lines that stand three times or more) 0.87.
    std::uint64_t repeat_chars = 10;
    // A line that stands again within this many lines is a page's title
    // over its own heading, not a repeat (LineRepeats::add): in the GIMP
    // help's renderings the two stand 3 to 6 lines apart, and the furniture
    // of one page and the next is a page apart. Judged held out on the
    // families: 8 and 16 alike (gap 0.56 and 0.55 points, every target
    // met), 4 left 4 GIMP books more than 5 points below.
    std::uint64_t repeat_near = 8;
    // A line set this many columns or more deeper than the line over it
    // stands in a column beside it (a note's text beside its icon, a key's
    // description beside the key), and not under it as a heading's body
    // or a list's entry does (4 to 9 columns in every rendering here).
    int column_step = 10;
};

inline constexpr ModelParameters kModel{};

int room_bin(int room);
Share share_kind(std::uint64_t part, std::uint64_t whole, const ModelParameters& m = kModel);

// The signals as the model sees them, each in its bin: two boundaries with
// the same bins have the same chances.
struct EdgeBins {
    std::uint8_t gap = 0;   // Gap
    std::uint8_t end = 0;   // End
    std::uint8_t start = 0; // Start
    std::uint8_t room = 0;  // room_bin
    std::uint8_t step = 0;  // the next line deeper (0), shallower (1), as deep (2)
    bool next_indented = false;
    std::uint8_t gap_style = 0, indent_style = 0; // Share
    bool first_short = false, next_short = false;
    bool first_deeper = false, next_deeper = false; // than the usual indentation
    bool first_code = false, next_code = false;
    bool first_row = false, next_row = false;
    bool run = false, outside = false, heading = false;
    // The next line is ModelParameters::column_step or more deeper than
    // the first: it stands in a column beside it, as a table's cell does.
    bool next_beside = false;
    bool first_repeat = false, next_repeat = false;
    bool first_picture = false, next_picture = false;
    std::uint8_t mark = 0; // the sureness bin of the separator
    bool marker = false;
    bool indented_firsts = false;
    std::uint8_t coverage = 0; // MarkerCounts::coverage
    // The next line is itself ended by hand: no separator stands after it,
    // and the word after would have fitted on it. Such a line is an entry
    // of a list, a heading over its body or a line of navigation, and
    // seldom a paragraph of its own. Known one line later than the rest.
    bool next_by_hand = false;
};

EdgeBins bins(const EdgeSignals& s);

// The bins packed into 64 bits: two boundaries with the same key have the same chances.
inline std::uint64_t edge_key(const EdgeBins& b) {
    std::uint64_t k = b.gap;
    k = k << 3 | b.end;
    k = k << 3 | b.start;
    k = k << 3 | b.room;
    k = k << 2 | b.step;
    k = k << 1 | (b.next_indented ? 1u : 0u);
    k = k << 2 | b.gap_style;
    k = k << 2 | b.indent_style;
    k = k << 1 | (b.first_short ? 1u : 0u);
    k = k << 1 | (b.next_short ? 1u : 0u);
    k = k << 1 | (b.first_deeper ? 1u : 0u);
    k = k << 1 | (b.next_deeper ? 1u : 0u);
    k = k << 1 | (b.first_code ? 1u : 0u);
    k = k << 1 | (b.next_code ? 1u : 0u);
    k = k << 1 | (b.first_row ? 1u : 0u);
    k = k << 1 | (b.next_row ? 1u : 0u);
    k = k << 1 | (b.run ? 1u : 0u);
    k = k << 1 | (b.outside ? 1u : 0u);
    k = k << 1 | (b.heading ? 1u : 0u);
    k = k << 1 | (b.next_beside ? 1u : 0u);
    k = k << 1 | (b.first_repeat ? 1u : 0u);
    k = k << 1 | (b.next_repeat ? 1u : 0u);
    k = k << 1 | (b.first_picture ? 1u : 0u);
    k = k << 1 | (b.next_picture ? 1u : 0u);
    k = k << 2 | b.mark;
    k = k << 1 | (b.marker ? 1u : 0u);
    k = k << 1 | (b.indented_firsts ? 1u : 0u);
    k = k << 2 | b.coverage;
    k = k << 1 | (b.next_by_hand ? 1u : 0u);
    return k;
}

// How the next line begins, as the model reads it. Under a heading, a line
// set deeper is its body, and no wrapped line goes on there: a small
// letter at its start (a tagged paragraph's text under its tag) reads as
// any letter.
inline std::uint8_t start_read(const EdgeBins& b) {
    const bool body = b.heading && b.step == 0 && !b.next_beside;
    return body && b.start == static_cast<std::uint8_t>(Start::Small)
               ? static_cast<std::uint8_t>(Start::Capital)
               : b.start;
}

// Over a heading, the next line's step: not deeper (0), deeper (1), beside it (2).
inline std::size_t heading_step(const EdgeBins& b) {
    if (b.next_beside) return 2;
    return b.step == 0 ? 1 : 0;
}

// Every weight that a boundary in these bins adds to the logit, in the
// order of EdgeWeights: visit(name, member, index...) with the member's
// pointer and one index for each of its dimensions. The chance, the fit's
// rows (bench/edge_rows.cpp) and so the fitted weights all follow it.
template <class Visit> void edge_terms(const EdgeBins& b, Visit&& visit) {
    const bool deeper = b.step == 0;
    const std::size_t separator = b.gap != 0 ? b.gap : deeper ? 3 : 0;
    const std::size_t ending = b.end == static_cast<std::uint8_t>(End::Sentence) ? 0
                               : b.end == static_cast<std::uint8_t>(End::Word)   ? 1
                                                                                 : 2;
    // How the next line begins: a letter, a list entry's mark, other.
    const std::size_t opening = b.start <= static_cast<std::uint8_t>(Start::Small)    ? 0
                                : b.start <= static_cast<std::uint8_t>(Start::Bullet) ? 1
                                                                                      : 2;
    const bool any_gap = b.gap != 0;
    // A separator that marks the text's paragraphs is read by its sureness
    // alone, and not by what such a separator means in other kinds of
    // text (an indented line sets in a list there, and starts a paragraph
    // here); in a text that indents its first lines, so is every step of
    // the indentation.
    const bool marked = b.mark == kSurenessBins - 1 || b.indented_firsts;
    // Nor is the lack of one in a text that has a separator after nearly
    // every line that can end a paragraph: there the lines that follow
    // with none are list entries, navigation and address lines, whatever
    // their shape.
    const bool covered = separator == 0 && b.coverage == 1;
    // The separator that marks the text's paragraphs is read by its
    // sureness, whatever it is: an indented first line then tells as much
    // as an empty line does in a text that sets its paragraphs apart by one.
    const bool sure_separator = separator != 0 && b.mark == kSurenessBins - 1;
    visit("bias", &EdgeWeights::bias);
    if (!sure_separator) visit("gap", &EdgeWeights::gap, b.gap);
    visit("end", &EdgeWeights::end, b.end);
    visit("start", &EdgeWeights::start, start_read(b));
    visit("room", &EdgeWeights::room, b.room);
    visit("end_room", &EdgeWeights::end_room, b.end, std::min<std::uint8_t>(b.room, 2));
    // A separator that stands too seldom in the text to tell what it marks
    // there is read by nothing but its kind, and not by what such rare
    // ones meant in other kinds of text.
    if (separator != 0 && b.mark != 0) visit("mark", &EdgeWeights::mark, b.mark - 1, ending);
    if (separator == 0 && b.marker) visit("unmarked", &EdgeWeights::unmarked, ending);
    if (separator == 0 && b.coverage != 0)
        visit("uncovered", &EdgeWeights::uncovered, b.coverage - 1, b.room != 0, opening);
    if (!marked && !covered) {
        visit("indent_step", &EdgeWeights::indent_step, b.step);
        visit("gap_style", &EdgeWeights::gap_style, b.gap_style, b.gap);
        visit("indent_style", &EdgeWeights::indent_style, b.indent_style, deeper);
        visit("style", &EdgeWeights::style, b.gap_style, b.indent_style, separator, ending);
        if (b.next_indented && !any_gap) visit("next_indented", &EdgeWeights::next_indented);
        visit("block", &EdgeWeights::block, b.first_deeper, b.next_deeper);
    }
    if (!covered) visit("shape", &EdgeWeights::shape, b.first_short, b.next_short, any_gap);
    visit("code", &EdgeWeights::code, b.first_code, b.next_code);
    visit("row", &EdgeWeights::row, b.first_row, b.next_row);
    if (b.run) visit("run", &EdgeWeights::run, ending);
    if (b.outside) visit("outside", &EdgeWeights::outside);
    if (b.first_repeat || b.next_repeat)
        visit("repeat", &EdgeWeights::repeat, b.first_repeat, b.next_repeat);
    if (b.first_picture || b.next_picture)
        visit("picture", &EdgeWeights::picture, b.first_picture, b.next_picture);
    if (b.heading) visit("heading", &EdgeWeights::heading, heading_step(b));
    if (b.next_by_hand) visit("next_by_hand", &EdgeWeights::next_by_hand, any_gap, b.coverage);
}

// The chance that a paragraph edge stands at a boundary with these signals
// (with kStartWeights: that a true paragraph begins after it).
double edge_chance(const EdgeBins& b, const EdgeWeights& w = kEdgeWeights);
inline double edge_chance(const EdgeSignals& s, const EdgeWeights& w = kEdgeWeights) {
    return edge_chance(bins(s), w);
}

// Whether a trimmed text line begins or ends like a line of program code
// (#include, a brace, a comment, a bracket, a shell prompt; a semicolon, a
// brace, an open bracket or a backslash at the end): code blocks are no
// paragraphs, and a rule that keeps each line of one apart gains nothing.
bool code_like(std::string_view trimmed);

// Whether a trimmed text line is one text in brackets ("[Пример
// "Низкого порога"]"): a picture's place in a rendering, its alternative
// text, which stands on a line of its own.
inline bool picture_like(std::string_view trimmed) {
    return !trimmed.empty() && trimmed.front() == '[' && trimmed.find(']') == trimmed.size() - 1;
}

// Both chances of a boundary, each worked out once for each key that comes
// up (a text shows a few hundred): the pass then costs no exp per boundary.
class EdgeChances {
  public:
    struct Pair {
        double edge = 0, start = 0;
    };

    Pair at(const EdgeBins& b);

  private:
    struct Slot {
        std::uint64_t key = UINT64_MAX;
        Pair chances;
    };
    std::array<Slot, 4096> slots_{};
};

inline EdgeChances::Pair EdgeChances::at(const EdgeBins& b) {
    const std::uint64_t key = edge_key(b);
    Slot& slot = slots_[(key * 0x9E3779B97F4A7C15u) >> 52];
    if (slot.key != key) {
        slot.key = key;
        slot.chances = {edge_chance(b), edge_chance(b, kStartWeights)};
    }
    return slot.chances;
}

} // namespace whichjoin
