// Feeds a source through a line reader (with its buffer boundaries put
// anywhere) into one paragraph rule, and checks what a wrong reader or rule
// would break: the lines match the obvious reading of the source, every byte
// of a line reaches the target but its leading blanks and at most one removed
// hyphen, and line ends and separator blanks stand exactly where the rule's
// table puts them.
//
// Input: byte 0 the reader's buffer size, byte 1 the reader (bit 0: screen
// line ends), bytes 2-3 the limit, then the source.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "io/source_reader.hpp"
#include "tests/fuzz/reference_lines.hpp"

#if defined(FUZZ_LENGTH_RULE)
#include "rules/length_rule.hpp"
#elif defined(FUZZ_GAP_RULE)
#include "rules/gap_rule.hpp"
#else
#include "rules/indent_rule.hpp"
#endif

namespace {

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                      \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

std::string leading_trimmed(const std::string& s) {
    std::size_t p = 0;
    while (p < s.size() && s[p] == ' ')
        ++p;
    return s.substr(p);
}

// A hyphen goes when it ends the text and no blank stands before it.
bool hyphen_goes(const std::string& t) {
    return !t.empty() && t.back() == '-' && !(t.size() >= 2 && t[t.size() - 2] == ' ');
}

std::string without_last(const std::string& t) {
    return t.substr(0, t.size() - 1);
}

std::vector<std::string> read_with_reader(const std::string& src, join::LineEnds ends,
                                          std::size_t buffer) {
    const int fd = memfd_create("source", 0);
    CHECK(fd >= 0);
    CHECK(write(fd, src.data(), src.size()) == static_cast<ssize_t>(src.size()));
    lseek(fd, 0, SEEK_SET);
    join::SourceReader reader(ends, buffer);
    reader.attach(fd);
    std::vector<std::string> lines;
    while (!reader.at_end())
        lines.emplace_back(reader.read_line());
    CHECK(reader.take_error() == 0);
    close(fd);
    return lines;
}

#if defined(FUZZ_LENGTH_RULE)
void check_length_rule(const std::vector<std::string>& lines, std::uint16_t limit) {
    join::JoinFlags flags;
    bool glue = false; // the line before ended its paragraph or lost a hyphen
    for (const auto& line : lines) {
        const auto piece = join::LengthRule{limit}(line, flags);
        const std::string t = leading_trimmed(line);
        const bool gone = hyphen_goes(t);
        CHECK(std::string(piece.text) == (gone ? without_last(t) : t));
        const bool mark = !t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?');
        const bool ends = !(t.empty() ? false : t.back() == '-') && (t.size() < limit || mark);
        CHECK(piece.line_end_after == ends);
        CHECK(!piece.line_end_before);
        CHECK(piece.separator == !glue);
        glue = ends || gone;
    }
}

#elif defined(FUZZ_GAP_RULE)
void check_gap_rule(const std::vector<std::string>& lines) {
    join::JoinFlags flags;
    bool glue = false; // an empty line, or a removed hyphen, since the last written text
    for (const auto& line : lines) {
        const auto piece = join::gap_rule(line, flags);
        if (line.empty()) {
            CHECK(piece.line_end_after && !piece.separator && piece.text.empty());
            glue = true;
            continue;
        }
        const std::string t = leading_trimmed(line);
        const bool gone = hyphen_goes(t);
        CHECK(std::string(piece.text) == (gone ? without_last(t) : t));
        CHECK(!piece.line_end_after && !piece.line_end_before);
        CHECK(piece.separator == !glue);
        glue = gone;
    }
}

#else
void check_indent_rule(const std::vector<std::string>& lines) {
    join::JoinFlags flags;
    bool glue = false;         // a hyphen went since the last continuation line was written
    bool glue_pending = false; // the line just before lost its hyphen
    for (const auto& line : lines) {
        const auto piece = join::indent_rule(line, flags);
        glue = glue || glue_pending;
        glue_pending = false;
        if (line.empty() || line == " ") {
            CHECK(piece.line_end_before && !piece.separator && piece.text.empty());
            CHECK(!piece.line_end_after);
            continue;
        }
        const bool gone = hyphen_goes(line);
        const std::string u = gone ? without_last(line) : line;
        glue_pending = gone;
        CHECK(!piece.line_end_after);
        if (!u.empty() && u[0] == ' ') {
            CHECK(piece.line_end_before && !piece.separator);
            CHECK(std::string(piece.text) == leading_trimmed(u));
            continue;
        }
        CHECK(!piece.line_end_before);
        CHECK(std::string(piece.text) == u);
        CHECK(piece.separator == !glue);
        glue = false;
    }
}

#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t buffer = 1 + data[0] % 64;
    const auto ends = (data[1] & 1) ? join::LineEnds::Screen : join::LineEnds::LineConsole;
    const auto limit = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
    const std::string src(reinterpret_cast<const char*>(data) + 4, size - 4);
    const auto lines = read_with_reader(src, ends, buffer);
    CHECK(lines == fuzzing::reference_lines(src, ends));
#if defined(FUZZ_LENGTH_RULE)
    check_length_rule(lines, limit);
#elif defined(FUZZ_GAP_RULE)
    (void)limit;
    check_gap_rule(lines);
#else
    (void)limit;
    check_indent_rule(lines);
#endif
    return 0;
}
