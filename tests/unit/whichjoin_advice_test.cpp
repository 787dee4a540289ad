// The advice of whichjoin on small texts of every wrapping style and every
// kind of line end, examined as files the way the program does.

#include <gtest/gtest.h>

#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_texts.hpp"
#include "whichjoin/examine.hpp"

using namespace testing_support;
using namespace whichjoin_texts;

namespace {

struct Case {
    const char* name;
    Style style;
    Ends ends;
    const char* tool;
    // The command with the file as {F}, its directory as {D}, the limit as {L}.
    const char* command;
};

std::string with(std::string pattern, const std::string& dir, int limit) {
    const std::pair<std::string, std::string> fill[] = {
        {"{F}", dir + "/book.txt"}, {"{D}", dir}, {"{L}", std::to_string(limit)}};
    for (const auto& [key, value] : fill)
        for (std::size_t at; (at = pattern.find(key)) != std::string::npos;)
            pattern.replace(at, key.size(), value);
    return pattern;
}

const Case kCases[] = {
    {"empty lines, CR LF", Style::EmptyLines, Ends::CrLf, "gapjoin", "gapjoin {F}"},
    {"empty lines, LF", Style::EmptyLines, Ends::Lf, "gapjoin", "gapjoin {F}"},
    {"empty lines, CR", Style::EmptyLines, Ends::Cr, "gapjoin-screen", "gapjoin-screen {F}"},
    {"indented, CR LF", Style::Indented, Ends::CrLf, "indjoin-screen", "indjoin-screen {F}"},
    {"indented, LF", Style::Indented, Ends::Lf, "indjoin-screen",
     "(set -C && LC_ALL=C sed 's/\\r*$/\\r/' {F} > {D}/book-CRLF.txt) && indjoin-screen "
     "{D}/book-CRLF.txt"},
    {"indented, CR", Style::Indented, Ends::Cr, "indjoin-screen", "indjoin-screen {F}"},
    {"both, CR LF", Style::Both, Ends::CrLf, "gapjoin", "gapjoin {F}"},
    {"both, LF", Style::Both, Ends::Lf, "gapjoin", "gapjoin {F}"},
    {"both, CR", Style::Both, Ends::Cr, "gapjoin-screen", "gapjoin-screen {F}"},
    {"justified, CR LF", Style::Justified, Ends::CrLf, "lenjoin", "echo {L} | lenjoin {F}"},
    {"justified, LF", Style::Justified, Ends::Lf, "lenjoin", "echo {L} | lenjoin {F}"},
    {"justified, CR", Style::Justified, Ends::Cr, "lenjoin-screen",
     "echo {L} | setsid lenjoin-screen {F}"},
    {"ragged, CR LF", Style::Ragged, Ends::CrLf, "lenjoin", "echo {L} | lenjoin {F}"},
    {"ragged, LF", Style::Ragged, Ends::Lf, "lenjoin", "echo {L} | lenjoin {F}"},
    {"ragged, CR", Style::Ragged, Ends::Cr, "lenjoin-screen",
     "echo {L} | setsid lenjoin-screen {F}"},
};

} // namespace

TEST(WhichjoinAdvice, EveryStyleAndLineEnd) {
    const auto paras = paragraphs(60);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("book.txt");
        write_file(file, wrapped(paras, c.style, c.ends, 64));
        whichjoin::FileReport r;
        ASSERT_EQ(whichjoin::examine(file, r), "");
        EXPECT_EQ(r.command.tool, c.tool);
        const int limit = r.estimate.best.limit;
        EXPECT_EQ(r.command.command, with(c.command, dir.path(), limit));
        if (c.style == Style::Justified || c.style == Style::Ragged) {
            // Below the wrapped lines; sentence marks at line ends split a few paragraphs.
            EXPECT_LT(limit, 64);
            EXPECT_GE(r.result.paragraphs, paras.size());
            EXPECT_LE(r.result.paragraphs, paras.size() * 3 / 2);
        } else {
            EXPECT_EQ(r.estimate.best.limit, -1);
            EXPECT_EQ(r.result.paragraphs, paras.size());
            EXPECT_STREQ(whichjoin::confidence(r.estimate), "high");
        }
    }
}

TEST(WhichjoinAdvice, LineEndsAndEncodingAreReported) {
    TempDir dir;
    const std::string text = wrapped(paragraphs(20), Style::EmptyLines, Ends::CrLf, 60);
    const struct {
        std::string bytes;
        whichjoin::LineEndKind ends;
    } cases[] = {
        {text, whichjoin::LineEndKind::CrLf},
        {wrapped(paragraphs(20), Style::EmptyLines, Ends::Lf, 60), whichjoin::LineEndKind::Lf},
        {wrapped(paragraphs(20), Style::EmptyLines, Ends::Cr, 60), whichjoin::LineEndKind::Cr},
        {text + "one more\n", whichjoin::LineEndKind::Mixed},
        {"no line end at all", whichjoin::LineEndKind::None},
    };
    for (const auto& c : cases) {
        write_file(dir.file("t.txt"), c.bytes);
        whichjoin::FileReport r;
        ASSERT_EQ(whichjoin::examine(dir.file("t.txt"), r), "");
        EXPECT_EQ(r.line_ends, c.ends) << whichjoin::line_end_name(c.ends);
    }
    // The same text in each of the four encodings.
    const std::string utf8 =
        "Старый дом стоял на краю деревни, у самой реки. Летом его окна были открыты.\r\n";
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += utf8;
    for (const auto e : {whichjoin::Encoding::Cp866, whichjoin::Encoding::Utf8,
                         whichjoin::Encoding::Windows1251, whichjoin::Encoding::Koi8r}) {
        write_file(dir.file("e.txt"), whichjoin::from_utf8(many, e));
        whichjoin::FileReport r;
        ASSERT_EQ(whichjoin::examine(dir.file("e.txt"), r), "");
        EXPECT_EQ(r.encoding, e) << whichjoin::encoding_name(e);
    }
}

TEST(WhichjoinAdvice, CtrlZWhereTheToolsStop) {
    TempDir dir;
    const std::string text = wrapped(paragraphs(10), Style::EmptyLines, Ends::CrLf, 60);
    write_file(dir.file("z.txt"), text + "\x1a" + "after the end\r\n");
    whichjoin::FileReport r;
    ASSERT_EQ(whichjoin::examine(dir.file("z.txt"), r), "");
    EXPECT_EQ(r.ctrl_z, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(r.result.paragraphs, 10u);
}

TEST(WhichjoinAdvice, PartsSideBySideGiveTheSameAnswer) {
    // A file read in many small parts, cut wherever a line ends, against the
    // same file read whole: every count, the advice, the result of the rule
    // run and every join must agree.
    TempDir dir;
    std::string hyphens;
    for (int i = 0; i < 40; ++i)
        hyphens += cp866(i % 3 ? "Вчера опять кто-\r\nто стучал, и какой-\r\nнибудь сосед\r\n"
                               : "  Мы кое-\r\n\r\nкак дошли до до-\r\n   ма и \r\n   \r\n");
    std::string many;
    for (int i = 0; i < 8; ++i)
        many += hyphens;
    const std::string texts[] = {
        many,
        wrapped(paragraphs(300), Style::EmptyLines, Ends::CrLf, 60) + hyphens,
        wrapped(paragraphs(300), Style::Indented, Ends::CrLf, 58) + hyphens,
        hyphens + wrapped(paragraphs(300), Style::Ragged, Ends::Lf, 62) + hyphens,
        wrapped(paragraphs(300), Style::Justified, Ends::Cr, 66),
    };
    for (const std::string& text : texts) {
        write_file(dir.file("t.txt"), text);
        whichjoin::FileReport whole, parts;
        ASSERT_EQ(whichjoin::examine(dir.file("t.txt"), whole, {std::uint64_t{1} << 40, 1}), "");
        for (std::uint64_t size = 300; size < 6000; size += 277) {
            ASSERT_EQ(whichjoin::examine(dir.file("t.txt"), parts, {size, 64}), "");
            SCOPED_TRACE(size);
            EXPECT_EQ(parts.survey->lines, whole.survey->lines);
            EXPECT_EQ(parts.survey->trimmed, whole.survey->trimmed);
            EXPECT_EQ(parts.survey->longest_line, whole.survey->longest_line);
            EXPECT_EQ(parts.estimate.paragraphs, whole.estimate.paragraphs);
            EXPECT_EQ(parts.command.command, whole.command.command);
            EXPECT_EQ(parts.crlf, whole.crlf);
            EXPECT_EQ(parts.result.paragraphs, whole.result.paragraphs);
            EXPECT_EQ(parts.result.median, whole.result.median);
            EXPECT_EQ(parts.result.longest, whole.result.longest);
            EXPECT_EQ(parts.joins.joins, whole.joins.joins);
            ASSERT_EQ(parts.joins.listed.size(), whole.joins.listed.size());
            for (std::size_t i = 0; i < whole.joins.listed.size(); ++i) {
                EXPECT_EQ(parts.joins.listed[i].line, whole.joins.listed[i].line);
                EXPECT_EQ(parts.joins.listed[i].joined, whole.joins.listed[i].joined);
            }
        }
    }
}
