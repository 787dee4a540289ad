// whichjoin on the same text through a pipe and in a file: the same reading
// of it (its counts, line ends, encoding, joins and doubts), in every
// encoding and line end, and with a letter cut by the end of any block that
// the reading or the encoding's census meets. The advice may differ: a file
// is looked over once before the pass, for the width its paragraphs were
// wrapped at, and a pipe, which can be read only once, is not.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "advisor/scan/encoding.hpp"
#include "core/buffer_sizes.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_json.hpp"
#include "tests/support/whichjoin_run.hpp"
#include "tests/support/whichjoin_texts.hpp"

using namespace testing_support;
using namespace whichjoin_texts;
using whichjoin::Encoding;

namespace {

constexpr std::size_t kBlock = join::kInputBufferSize;

// The three ways in: by name, a file redirected to standard input, and a
// pipe that dd feeds in small writes, so that its reads come in pieces of
// many sizes. The last two are both /dev/stdin: their readings agree byte
// for byte.
struct Runs {
    RunResult named, redirected, piped;
};

Runs run_three(const TempDir& dir, const std::string& file, std::vector<std::string> args) {
    RunOptions o;
    o.env = {"COLUMNS=80", "LC_ALL=C.UTF-8"};
    Runs r;
    args.push_back(file);
    r.named = whichjoin_run::whichjoin(dir, args, o);
    args.back() = "/dev/stdin";
    RunOptions redirected = o;
    redirected.stdin_path = dir.file(file);
    r.redirected = whichjoin_run::whichjoin(dir, args, redirected);
    std::vector<std::string> pipeline = {"/bin/sh", "-c",
                                         "dd if=\"$0\" bs=1021 status=none | exec \"$@\"",
                                         dir.file(file), whichjoin_run::whichjoin_bin()};
    pipeline.insert(pipeline.end(), args.begin(), args.end());
    o.cwd = dir.path();
    o.capture_stderr = true;
    r.piped = run_process(pipeline, o);
    return r;
}

bool same(const json::Value& a, const json::Value& b) {
    if (a.kind != b.kind || a.flag != b.flag || a.number != b.number || a.text != b.text ||
        a.items.size() != b.items.size() || a.members.size() != b.members.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!same(a.items[i], b.items[i])) return false;
    return std::ranges::all_of(a.members, [&b](const auto& member) {
        return b.has(member.first) && same(member.second, b[member.first]);
    });
}

// The members of `a` and `b` agree, but for those in `skipped`.
void expect_same_members(const json::Value& a, const json::Value& b,
                         const std::set<std::string>& skipped) {
    EXPECT_EQ(a.members.size(), b.members.size());
    for (const auto& [key, value] : a.members) {
        if (!skipped.contains(key)) {
            EXPECT_TRUE(same(value, b[key])) << key;
        }
    }
}

// The members that name the text or what to run on it, which differ
// between a name and /dev/stdin.
const std::set<std::string> kNaming = {"file", "command",  "target",
                                       "note", "saved_as", "runner_up"};

// The members that the advice and its estimate make, which the plan of a
// file may change.
const std::set<std::string> kAdvice = {
    "wrap_width",       "rule",        "tool",       "limit",
    "command",          "target",      "no_command", "note",
    "runner_up",        "margin",      "confidence", "share",
    "raw_share",        "rule_shares", "paragraphs", "median_paragraph",
    "longest_paragraph"};

std::set<std::string> both(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The report for people up to the advice: the text's counts and lengths.
std::string reading_part(const std::string& report) {
    return report.substr(0, report.find("  The text seems wrapped"));
}

struct Reports {
    json::Value named, piped;
};

// Checks the three runs of `file`: the readings in the JSON (and with
// `report`, in the report for people) of the pipe and of the redirected
// file agree, the named file's with them but for the naming.
Reports expect_one_report(const TempDir& dir, const std::string& file, bool report = true) {
    std::vector<Runs> runs = {run_three(dir, file, {"--json"})};
    if (report) runs.push_back(run_three(dir, file, {}));
    for (const Runs& r : runs) {
        EXPECT_EQ(r.named.status, 0) << r.named.errors;
        EXPECT_EQ(r.piped.status, 0) << r.piped.errors;
        EXPECT_EQ(r.piped.errors, "");
    }
    if (report) {
        EXPECT_NE(runs[1].piped.output.find("  The text seems wrapped"), std::string::npos);
        EXPECT_EQ(reading_part(runs[1].piped.output), reading_part(runs[1].redirected.output));
    }
    Reports out{json::parse(runs[0].named.output), json::parse(runs[0].piped.output)};
    expect_same_members(json::parse(runs[0].redirected.output), out.piped, kAdvice);
    expect_same_members(out.named, out.piped, both(kNaming, kAdvice));
    return out;
}

// A join that the word check doubts whatever the dictionary: a capital
// letter after the hyphen.
bool doubts_the_capital(const json::Value& report) {
    return std::ranges::any_of(report["doubtful_joins"].items, [](const json::Value& j) {
        return j["joined"].text == "ЧейнуСтоксу";
    });
}

// A book of paragraphs between empty lines, at least `size` bytes in the
// encoding `e`, whose first paragraph ends a line in "Чейну-".
std::string book(Encoding e, Ends ends, std::size_t size) {
    const std::string eol = ends == Ends::CrLf ? "\r\n" : ends == Ends::Lf ? "\n" : "\r";
    std::string t = "Врачи назвали это дыханием Чейну-" + eol + "Стоксу и ушли домой." + eol + eol;
    for (int n = 100; t.size() < size; n *= 2)
        t = t.substr(0, t.find(eol + eol) + 2 * eol.size()) +
            whichjoin::to_utf8(wrapped(paragraphs(n), Style::EmptyLines, ends, 60),
                               Encoding::Cp866);
    return e == Encoding::Utf8 ? t : whichjoin::from_utf8(t, e);
}

// The UTF-8 book with `letter` beginning `before` bytes ahead of the offset
// `cut`: whole lines of it, then short lines of words made to measure.
std::string book_with_letter_at(std::size_t cut, const std::string& letter, std::size_t before,
                                std::size_t size) {
    const std::string whole = book(Encoding::Utf8, Ends::Lf, size + 2000);
    const std::size_t start = cut - before;
    std::string t = whole.substr(0, whole.rfind('\n', start - 300) + 1);
    const std::string words[] = {"д", "о", "м", " ", "у", " ", "р", "е", "к", "и", "\n"};
    for (std::size_t i = 0; t.size() < start; ++i) {
        const std::string& w = words[i % std::size(words)];
        t += t.size() + w.size() <= start ? w : " ";
    }
    t += letter + " и сад.\n\n";
    const std::size_t next = whole.find("\n\n", t.size()) + 2;
    const std::size_t end = whole.rfind('\n', next + (size - t.size())) + 1;
    t += whole.substr(next, end - next);
    return t;
}

} // namespace

TEST(WhichjoinPipe, APipeIsExaminedLikeAFile) {
    // The first block says how to read the rest: the line ends to cut at,
    // and the encoding whose letters the words and capitals are told by. A
    // pipe shows it as a file does, so its report is the file's.
    struct Case {
        const char* name;
        Encoding encoding;
        Ends ends;
        const char* line_ends;
        const char* tool;
    };
    const Case cases[] = {
        {"UTF-8, LF", Encoding::Utf8, Ends::Lf, "LF", "gapjoin"},
        {"KOI8-R, LF", Encoding::Koi8r, Ends::Lf, "LF", "gapjoin"},
        {"Windows-1251, CR LF", Encoding::Windows1251, Ends::CrLf, "CR LF", "gapjoin"},
        {"CP866, CR", Encoding::Cp866, Ends::Cr, "CR", "gapjoin-screen"},
        {"UTF-8, CR", Encoding::Utf8, Ends::Cr, "CR", "gapjoin-screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string text = book(c.encoding, c.ends, 3 * kBlock);
        write_file(dir.file("book.txt"), text);
        const json::Value r = expect_one_report(dir, "book.txt").piped;
        EXPECT_EQ(r["encoding"].text, whichjoin::encoding_name(c.encoding));
        EXPECT_EQ(r["line_ends"].text, c.line_ends);
        EXPECT_EQ(r["tool"].text, c.tool);
        EXPECT_GT(r["lines"].number, 1000);
        EXPECT_TRUE(doubts_the_capital(r));
    }
}

TEST(WhichjoinPipe, ACtrlZEndsThePipeWhereItEndsTheFile) {
    // Past a Ctrl-Z the tools read nothing; the census still sees the rest
    // of the block it lies in, as many bytes of a pipe as of a file.
    TempDir dir;
    const std::string text =
        book(Encoding::Cp866, Ends::CrLf, kBlock + 5000) + "\x1a" + std::string(3 * kBlock, '\n');
    write_file(dir.file("book.txt"), text);
    const Runs r = run_three(dir, "book.txt", {"--json"});
    ASSERT_EQ(r.piped.status, 0) << r.piped.errors;
    const json::Value piped = json::parse(r.piped.output);
    EXPECT_EQ(piped["ctrl_z"].number, static_cast<double>(text.find('\x1a')));
    EXPECT_EQ(piped["line_ends"].text, "mixed");
    // Only the size differs: of a file it is known, of a pipe what was read.
    expect_same_members(json::parse(r.redirected.output), piped, both({"size"}, kAdvice));
    expect_same_members(json::parse(r.named.output), piped, both(both(kNaming, kAdvice), {"size"}));
}

TEST(WhichjoinPipe, ALetterCutByABlockEnd) {
    // A letter of two or three bytes across the end of the first block
    // (the one looked at first) and across the ends of the counted blocks
    // of the encoding's census (the first megabyte, then one block in 64),
    // at each of its bytes: the text is UTF-8, in a file as in a pipe.
    struct Cut {
        const char* where;
        std::size_t at, size;
    };
    const Cut cuts[] = {
        {"the first block", kBlock, 3 * kBlock},
        {"a counted block after a gap", 64 * kBlock, 65 * kBlock + 20000},
        {"the last counted block", 65 * kBlock, 65 * kBlock + 20000},
    };
    for (const Cut& cut : cuts) {
        for (const std::string letter : {"ж", "№"}) {
            for (std::size_t before = 1; before < letter.size(); ++before) {
                SCOPED_TRACE(std::string(cut.where) + ", " + std::to_string(before) + " of " +
                             std::to_string(letter.size()) + " bytes before the end");
                TempDir dir;
                const std::string text = book_with_letter_at(cut.at, letter, before, cut.size);
                ASSERT_EQ(text.substr(cut.at - before, letter.size()), letter);
                ASSERT_GT(text.size(), cut.at + 1000);
                write_file(dir.file("book.txt"), text);
                const Reports r = expect_one_report(dir, "book.txt", false);
                for (const json::Value* v : {&r.named, &r.piped}) {
                    SCOPED_TRACE(v == &r.named ? "by name" : "through a pipe");
                    EXPECT_EQ((*v)["encoding"].text, "UTF-8");
                    EXPECT_TRUE(doubts_the_capital(*v));
                }
            }
        }
    }
}
