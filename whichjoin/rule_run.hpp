#pragma once
// The advised rule run over the text in memory, as the tool would run it,
// with only counts kept: the paragraphs it would write, and the hyphens it
// would remove, with those whose joined word looks wrong.

#include <cstdint>
#include <string>
#include <vector>

#include "core/join_flags.hpp"
#include "whichjoin/advice.hpp"
#include "whichjoin/join_doubt.hpp"
#include "whichjoin/line_scanner.hpp"
#include "whichjoin/word_index.hpp"

namespace whichjoin {

struct ParagraphStats {
    std::uint64_t paragraphs = 0;
    std::uint64_t median = 0;  // bytes
    std::uint64_t longest = 0; // bytes
};

struct DoubtfulJoin {
    std::uint64_t line = 0;            // the line that ends in the hyphen
    std::string before, after, joined; // in the text's encoding
    JoinDoubt reason = JoinDoubt::Particle;
};

struct JoinReport {
    std::uint64_t joins = 0;          // hyphens the rule removes
    std::uint64_t doubtful = 0;       // of them, joins that look wrong
    std::vector<DoubtfulJoin> listed; // the first of those
    bool dictionary_used = false;     // the spelling dictionary was asked
    bool dictionary_spent = false;    // ... and later joins were judged without it
};

// Joins that look wrong are listed up to this many; the rest are counted.
inline constexpr std::size_t kListedJoins = 1000;

// Paragraph lengths: exact below 4096 bytes, in bands of 1/64 of a power of two above.
class ParagraphTally {
  public:
    ParagraphTally();
    void add(std::uint64_t length);
    void merge(const ParagraphTally& other);
    ParagraphStats stats() const;

  private:
    std::vector<std::uint64_t> bands_;
    std::uint64_t count_ = 0, longest_ = 0;
};

// Where a part of the text that is run on its own meets its neighbours.
struct RunEdges {
    std::uint64_t lines = 0;
    bool closed = false;    // a paragraph ended inside the part
    std::uint64_t head = 0; // bytes of the first paragraph, up to its end (or the part's)
    bool head_text = false;
    std::uint64_t head_blanks = 0; // separators in front of its first byte
    std::uint64_t tail = 0;        // bytes of the paragraph still open at the end
    bool tail_text = false;
};

class RuleRun {
  public:
    RuleRun(Rule rule, int limit, const Letters& letters, const WordIndex* words);
    // A part that does not start the text: the number of lines before it,
    // the glue that the last of them leaves, and the first half of the word
    // whose hyphen it removed (empty for none).
    void continue_after(std::uint64_t lines_before, bool glue, const std::string& before);
    void line(const ScannedLine& sl);
    ParagraphStats finish();
    const JoinReport& joins() const { return joins_; }

    // Puts the runs of consecutive parts together, `a` and the one after it
    // `b`; `a` then holds the whole. Each run but the last must not have
    // been finished.
    static void merge(RuleRun& a, RuleRun& b);

  private:
    void close_paragraph();
    void check_join(std::string_view after);

    Rule rule_;
    std::uint16_t limit_;
    const Letters& letters_;
    const WordIndex* words_;
    join::JoinFlags flags_;
    bool part_ = false; // runs over a part after the first: its first paragraph is a head
    std::uint64_t line_offset_ = 0;
    RunEdges edges_;
    // The output line being written.
    std::uint64_t current_ = 0;
    bool has_text_ = false;
    ParagraphTally tally_;
    // A removed hyphen whose second half is still to come.
    bool pending_ = false;
    std::uint64_t pending_line_ = 0;
    std::string before_;
    JoinReport joins_;
    std::optional<JoinJudge> judge_; // when there are words to judge by
};

} // namespace whichjoin
