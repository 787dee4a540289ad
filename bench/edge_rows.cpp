// Writes what whichjoin's one pass sees at every boundary between two text
// lines of each book: the weights of the edge model that the boundary's
// signals take part in, and the rules' decisions there. bench/whichjoin_fit.py
// joins these rows with the books' true paragraphs and fits the weights on
// them, so the features are worked out here, by the pass itself, and
// nowhere else.
//   whichjoin-edge-rows BOOK...
//
// The output, one record a line, fields split by blanks:
//   edge-rows 2                        the format
//   model NAME VALUE                   a constant of the advice (ModelParameters)
//   field NAME [DIMENSION...]          a member of EdgeWeights, in their order;
//                                      the first is the intercept, in no row
//   book PATH
//   LINE GAP INDENT THRESHOLD FIRST NEXT TERM...
//                                      a boundary: the number of the line after
//                                      it, whether the Gap and the Indent rule
//                                      end a paragraph there (0 or 1), the
//                                      Length rule's threshold (the limits
//                                      above it do), the characters of the
//                                      lines before and after it (trimmed;
//                                      "m" after a line that is only a list
//                                      entry's mark),
//                                      the weights, each NAME.INDEX...
//   width WRAP_WIDTH                   the book's wrap width, after its rows
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <utility>

#include "advisor/model/edge_model.hpp"
#include "advisor/model/text_pass.hpp"

namespace {

using namespace whichjoin;

// Appends the name of every term but the first, the intercept, which every row has.
void term_names(const EdgeBins& b, std::string& out) {
    bool intercept = true;
    edge_terms(b, [&](const char* name, auto, auto... index) {
        if (std::exchange(intercept, false)) return;
        out += ' ';
        out += name;
        ((out += '.', out += std::to_string(static_cast<unsigned>(index))), ...);
    });
}

// The members of EdgeWeights with their dimensions, in their order: the
// terms of a few bins that between them take every one (the next line
// deeper and indented, in a run, outside, ended by hand, standing twice,
// a picture's place, under a heading and beside it; an empty line of some sureness; no
// separator in a text marked and covered).
bool write_fields() {
    EdgeBins none;
    none.next_indented = true;
    none.run = true;
    none.outside = true;
    none.next_by_hand = true;
    none.heading = true;
    none.next_beside = true;
    none.next_repeat = true;
    none.next_picture = true;
    EdgeBins gap;
    gap.gap = 1;
    gap.mark = 1;
    EdgeBins unmarked;
    unmarked.step = 2;
    unmarked.marker = true;
    unmarked.coverage = 1;
    const EdgeWeights w{};
    std::map<std::ptrdiff_t, std::pair<std::string, std::size_t>> fields; // by offset
    for (const EdgeBins& b : {none, gap, unmarked})
        edge_terms(b, [&](const char* name, auto member, auto...) {
            using Member =
                std::remove_cvref_t<decltype(std::declval<const EdgeWeights&>().*member)>;
            std::string line = std::string("field ") + name;
            [&]<std::size_t... D>(std::index_sequence<D...>) {
                ((line += " " + std::to_string(std::extent_v<Member, D>)), ...);
            }
            (std::make_index_sequence<std::rank_v<Member>>{});
            const auto at =
                reinterpret_cast<const char*>(&(w.*member)) - reinterpret_cast<const char*>(&w);
            fields[at] = {line, sizeof(Member)};
        });
    std::size_t bytes = 0;
    for (const auto& [at, field] : fields) {
        std::printf("%s\n", field.first.c_str());
        bytes += field.second;
    }
    // A member that no term names would be left out of the fit.
    return bytes == sizeof(EdgeWeights);
}

class RowWriter final : public BoundaryObserver {
  public:
    void boundary(std::uint64_t next_line, const EdgeBins& bins, bool gap_ended, bool indent_ended,
                  int threshold, LineSize first, LineSize next) override {
        row_ = std::to_string(next_line);
        row_ += gap_ended ? " 1" : " 0";
        row_ += indent_ended ? " 1 " : " 0 ";
        row_ += std::to_string(threshold);
        for (const LineSize& l : {first, next}) {
            row_ += ' ';
            row_ += std::to_string(l.chars);
            if (l.mark) row_ += 'm';
        }
        term_names(bins, row_);
        row_ += '\n';
        std::fputs(row_.c_str(), stdout);
    }

  private:
    std::string row_;
};

// Reads one book as whichjoin does: the first block tells the line ends and
// the letters.
int write_book(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    LineScanner scanner(join::LineEnds::LineConsole);
    scanner.attach(fd);
    const std::string_view first = scanner.first_block();
    ByteCensus census;
    census.add(first.data(), first.size());
    const join::LineEnds scanner_ends = census.counts()['\n'] == 0 && census.counts()['\r'] > 0
                                            ? join::LineEnds::Screen
                                            : join::LineEnds::LineConsole;
    scanner.set_ends(scanner_ends);
    const Letters letters(letters_encoding(guess_encoding(census, Extent::Beginning)));
    Survey survey;
    TextPass pass(survey, letters, nullptr);
    pass.set_plan(plan_text(fd, scanner_ends, letters));
    RowWriter rows;
    pass.set_observer(&rows);
    std::printf("book %s\n", path);
    ScannedLine line;
    while (scanner.next(line))
        pass.line(line);
    const int error = scanner.error();
    ::close(fd);
    if (error != 0) return error;
    std::printf("width %d\n", pass.finish().wrap_width);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::printf("edge-rows 2\n");
    std::printf("model tie %.17g\nmodel limit_place %.17g\n", kModel.tie, kModel.limit_place);
    if (!write_fields()) {
        std::fprintf(stderr, "whichjoin-edge-rows: a member of EdgeWeights is in no term\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        if (const int error = write_book(argv[i]); error != 0) {
            std::fprintf(stderr, "whichjoin-edge-rows: %s: %s\n", argv[i], std::strerror(error));
            return 1;
        }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "whichjoin-edge-rows: writing: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
