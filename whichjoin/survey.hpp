#pragma once
// The one pass over a text that gathers everything the shape, the picture
// and the advice need: counts of lines by kind, the trimmed lengths as the
// Length rule measures them, and for each pair of neighbouring text lines
// the few facts that tell whether a paragraph ends between them. Nothing of
// the text itself is kept, only counts.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "whichjoin/encoding.hpp"
#include "whichjoin/line_scanner.hpp"
#include "whichjoin/word_index.hpp"

namespace whichjoin {

// Trimmed lengths below this are told apart by the limit search; longer
// lines are never shorter than any limit it tries.
inline constexpr std::size_t kMaxLength = 512;
// The room a line would need for the next line's first word (its own
// indentation, a blank and the word), told apart up to this many bytes.
inline constexpr std::size_t kNeedBins = 32;

// How a text line ends.
enum End : std::uint8_t {
    kSentenceMark,   // ".", "!" or "?": the Length rule ends the paragraph there
    kClosedSentence, // a sentence mark inside closing quotes or brackets, or "..."
    kPunctuation,    // ":" ";" a closing quote, and other signs
    kWordEnd,        // a letter, a digit, a comma
    kSplitHyphen,    // a hyphen that the rules remove, gluing the next line on
    kKeptHyphen,     // a hyphen after a blank: it stays, and the line is never short
    kEndKinds
};

// How the next text line starts.
enum Start : std::uint8_t { kCapital, kDashOrQuote, kSmall, kOtherStart, kStartKinds };

// What stands between two text lines: nothing, an empty line, or lines of blanks only.
enum Gap : std::uint8_t { kNoGap, kEmptyGap, kBlankGap, kGapKinds };

struct BoundaryKey {
    std::uint16_t length; // trimmed length of the first line, at most kMaxLength - 1
    std::uint8_t need;    // room the next first word needs, at most kNeedBins - 1
    End end;
    Start start;
    Gap gap;
    bool indented; // the next line begins with a blank
};

class BoundaryCounts {
  public:
    BoundaryCounts();
    void add(const BoundaryKey& key);
    void merge(const BoundaryCounts& other);
    template <typename F> void for_each(F f) const {
        for (std::size_t i = 0; i < used_; ++i)
            if (counts_[i]) f(key_of(i), static_cast<std::uint64_t>(counts_[i]));
    }

  private:
    static BoundaryKey key_of(std::size_t index);
    // Mostly zeros: calloc leaves the pages that are never counted untouched.
    struct Free {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint32_t[], Free> counts_;
    std::size_t used_ = 0; // no count at this index or above
};

struct Survey {
    std::uint64_t lines = 0;
    std::uint64_t empty = 0;      // no bytes at all
    std::uint64_t blank_only = 0; // blanks only
    std::uint64_t indented = 0;   // text after one or more leading blanks
    std::uint64_t sentence_end = 0;
    std::uint64_t hyphen_end = 0;
    std::uint64_t longest = 0;
    std::uint64_t longest_line = 0; // its line number
    // Lines by trimmed length; the last entry holds every longer line.
    std::vector<std::uint64_t> trimmed{std::vector<std::uint64_t>(65537)};
    // Text lines by their whole length (leading blanks included).
    std::vector<std::uint64_t> whole{std::vector<std::uint64_t>(kMaxLength)};
    BoundaryCounts boundaries;

    // Adds the counts of the survey of the part of the text that follows.
    void merge(const Survey& next);
};

// What a part of a text surveyed on its own leaves at its edges, so that the
// pair of lines on either side of the cut is counted when the parts are put together.
struct SurveyEdges {
    bool head = false; // the part has a text line
    Gap leading_gap = kNoGap;
    Start start = kOtherStart;
    std::uint64_t first_word = 0;
    bool indented = false;
    bool tail = false; // same as head
    std::uint16_t last_length = 0;
    std::uint64_t last_indent = 0;
    End last_end = kWordEnd;
    Gap trailing_gap = kNoGap;
};

// Puts the surveys of consecutive parts together into the first, counting
// the pairs of lines across each cut; `fe` and `ne` are the edges of the
// first and the next.
void merge_surveys(Survey& first, SurveyEdges& fe, const Survey& next, const SurveyEdges& ne);

End end_kind(join::Line trimmed, const Letters& letters);
Start start_kind(join::Line trimmed, const Letters& letters);

class Surveyor {
  public:
    Surveyor(Survey& survey, const Letters& letters, WordIndex* words)
        : s_(survey), letters_(letters), words_(words) {}
    void line(const ScannedLine& sl);
    SurveyEdges edges() const;

  private:
    Survey& s_;
    SurveyEdges head_;
    const Letters& letters_;
    WordIndex* words_;
    bool have_previous_ = false;
    std::uint16_t previous_length_ = 0;
    std::uint64_t previous_indent_ = 0;
    End previous_end_ = kWordEnd;
    Gap gap_ = kNoGap;
};

} // namespace whichjoin
