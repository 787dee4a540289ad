#pragma once
// The advised rule run over the text in memory, as the tool would run it,
// with only counts kept: the paragraphs it would write, and the hyphens it
// would remove, with those whose joined word looks wrong.

#include <cstdint>
#include <string>
#include <vector>

#include "advice.hpp"
#include "join_flags.hpp"
#include "line_scanner.hpp"
#include "word_index.hpp"

namespace whichjoin {

struct ParagraphStats {
    std::uint64_t paragraphs = 0;
    std::uint64_t median = 0;  // bytes
    std::uint64_t longest = 0; // bytes
};

enum class JoinDoubt { HyphenatedElsewhere, Particle };

struct DoubtfulJoin {
    std::uint64_t line = 0;            // the line that ends in the hyphen
    std::string before, after, joined; // in the text's encoding
    JoinDoubt reason = JoinDoubt::Particle;
};

struct JoinReport {
    std::uint64_t joins = 0;          // hyphens the rule removes
    std::uint64_t doubtful = 0;       // of them, joins that look wrong
    std::vector<DoubtfulJoin> listed; // the first of those
};

// Joins that look wrong are listed up to this many; the rest are counted.
inline constexpr std::size_t kListedJoins = 1000;

class RuleRun {
  public:
    RuleRun(Rule rule, int limit, const Letters& letters, const WordIndex* words);
    void line(const ScannedLine& line);
    ParagraphStats finish();
    const JoinReport& joins() const { return joins_; }

  private:
    void close_paragraph();
    void check_join(std::string_view after);

    Rule rule_;
    std::uint16_t limit_;
    const Letters& letters_;
    const WordIndex* words_;
    join::JoinFlags flags_;
    // The output line being written.
    std::uint64_t current_ = 0;
    bool has_text_ = false;
    // Paragraph lengths: exact below 65536 bytes, in narrow bands above.
    std::vector<std::uint64_t> lengths_;
    std::uint64_t longest_ = 0;
    std::uint64_t count_ = 0;
    // A removed hyphen whose second half is still to come.
    bool pending_ = false;
    std::uint64_t pending_line_ = 0;
    std::string before_;
    JoinReport joins_;
    std::vector<std::string> suffixes_; // -то, -либо ... in the text's encoding
    std::string prefix_;                // кое-
};

} // namespace whichjoin
