// whichjoin-edge-rows, the fit's row writer, on a small book: its rows are
// the boundaries between text lines as whichjoin's pass sees them, and it
// names every weight of the model, so that the fit leaves none out.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "advisor/scan/encoding.hpp"
#include "tests/support/run_process.hpp"

using namespace testing_support;

namespace {

std::vector<std::vector<std::string>> records(const std::string& output) {
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        out.emplace_back();
        for (std::string w; words >> w;)
            out.back().push_back(w);
    }
    return out;
}

bool has(const std::vector<std::string>& row, const std::string& term) {
    return std::find(row.begin(), row.end(), term) != row.end();
}

TEST(EdgeRows, OneRowForEachBoundaryBetweenTextLines) {
    TempDir dir;
    const std::string book = dir.file("book.TXT");
    std::ofstream(book, std::ios::binary)
        << whichjoin::from_utf8("Он шёл по дороге и думал о том, что\r\n"
                                "дом стоял у реки.\r\n"
                                "\r\n"
                                "    Вечером пошёл дождь;\r\n"
                                "   \r\n"
                                "#include <stdio.h>\r\n",
                                whichjoin::Encoding::Cp866);
    const RunResult r = run_process({EDGE_ROWS_PROGRAM, book}, {});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto rec = records(r.output);
    ASSERT_GE(rec.size(), 4u);
    EXPECT_EQ(rec[0], (std::vector<std::string>{"edge-rows", "2"}));
    std::vector<std::string> fields;
    std::size_t k = 1;
    for (; k < rec.size() && rec[k][0] != "book"; ++k)
        if (rec[k][0] == "field") fields.push_back(rec[k][1]);
    // The intercept first, every member of EdgeWeights in its order.
    EXPECT_EQ(fields,
              (std::vector<std::string>{
                  "bias",     "gap",       "end",          "start", "room",          "indent_step",
                  "end_room", "gap_style", "indent_style", "style", "next_indented", "shape",
                  "block",    "code",      "row",          "run",   "outside",       "repeat",
                  "picture",  "heading",   "next_by_hand", "mark",  "unmarked",      "uncovered"}));
    ASSERT_EQ(rec.size(), k + 5) << r.output;
    EXPECT_EQ(rec[k], (std::vector<std::string>{"book", book}));
    // The lines after each boundary (the empty one and the blanks are none),
    // what the Gap and the Indent rule decide there, and a term of each.
    const struct {
        const char* line;
        const char* gap_ended;
        const char* indent_ended;
        const char* term;
    } rows[] = {
        {"2", "0", "0", "gap.0"},
        {"4", "1", "1", "gap.1"},
        {"6", "0", "1", "gap.2"}, // a line of blanks is no empty line to the Gap rule
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rec[k + 1 + i];
        ASSERT_GE(row.size(), 5u);
        EXPECT_EQ(row[0], rows[i].line);
        EXPECT_EQ(row[1], rows[i].gap_ended) << row[0];
        EXPECT_EQ(row[2], rows[i].indent_ended) << row[0];
        EXPECT_TRUE(has(row, rows[i].term)) << row[0];
        EXPECT_FALSE(has(row, "bias")) << row[0];
    }
    // The indented line is shallower than the one after it: the step, the
    // sentence end before the gap; the code line after the semicolon.
    EXPECT_TRUE(has(rec[k + 2], "indent_step.0"));
    EXPECT_TRUE(has(rec[k + 2], "end.0"));
    EXPECT_TRUE(has(rec[k + 3], "code.1.1"));
    // The characters of the lines on either side, trimmed.
    EXPECT_EQ(rec[k + 1][4], "35");
    EXPECT_EQ(rec[k + 1][5], "17");
    EXPECT_EQ(rec[k + 2][5], "20");
    EXPECT_EQ(rec[k + 4][0], "width");
}

TEST(EdgeRows, AMissingBookIsAFailure) {
    TempDir dir;
    RunOptions o;
    o.capture_stderr = true;
    const RunResult r = run_process({EDGE_ROWS_PROGRAM, dir.file("none.TXT")}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("none.TXT: No such file or directory"), std::string::npos) << r.errors;
}

} // namespace
