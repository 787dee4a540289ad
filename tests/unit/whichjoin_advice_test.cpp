// The advice of whichjoin on small texts of every wrapping style and every
// kind of line end, examined as files the way the program does.

#include <gtest/gtest.h>

#include <algorithm>

#include "advisor/report/examine.hpp"
#include "advisor/report/report.hpp"
#include "core/join_loop.hpp"
#include "rules/gap_rule.hpp"
#include "rules/indent_rule.hpp"
#include "rules/length_rule.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_texts.hpp"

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
     "echo {L} | setsid -w lenjoin-screen {F}"},
    {"ragged, CR LF", Style::Ragged, Ends::CrLf, "lenjoin", "echo {L} | lenjoin {F}"},
    {"ragged, LF", Style::Ragged, Ends::Lf, "lenjoin", "echo {L} | lenjoin {F}"},
    {"ragged, CR", Style::Ragged, Ends::Cr, "lenjoin-screen",
     "echo {L} | setsid -w lenjoin-screen {F}"},
};

// The paragraphs with text that `rule` writes for `text` (CR LF lines).
class ParagraphCount {
  public:
    void write(const join::Piece& p) {
        if (p.line_end_before) end();
        if (!p.text.empty()) text_ = true;
        if (p.line_end_after) end();
    }
    std::uint64_t finish() {
        end();
        return count_;
    }

  private:
    void end() {
        if (text_) ++count_;
        text_ = false;
    }
    bool text_ = false;
    std::uint64_t count_ = 0;
};

template <class Rule> std::uint64_t written_paragraphs(const std::string& text, const Rule& rule) {
    ParagraphCount sink;
    join::JoinFlags flags;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        join::join_line(join::Line(text).substr(at, end - at), rule, flags, sink);
        at = end + 2;
    }
    return sink.finish();
}

} // namespace

TEST(WhichjoinAdvice, EveryStyleAndLineEnd) {
    const auto paras = paragraphs(60);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("book.txt");
        write_file(file, wrapped(paras, c.style, c.ends, 64));
        whichjoin::FileReport r;
        {
            join::ErrorSlot failure;
            whichjoin::examine(file, r, failure);
            ASSERT_EQ(failure.take_error(), 0);
        }
        EXPECT_EQ(r.advice.tool, c.tool);
        const int limit = r.estimate.best.limit;
        EXPECT_EQ(r.advice.command, with(c.command, dir.path(), limit));
        if (c.style == Style::Justified || c.style == Style::Ragged) {
            // Below the wrapped lines; sentence marks at line ends split a few paragraphs.
            EXPECT_LT(limit, 64);
            EXPECT_GE(r.result.paragraphs, paras.size());
            EXPECT_LE(r.result.paragraphs, paras.size() * 3 / 2);
        } else {
            EXPECT_EQ(r.estimate.best.limit, -1);
            EXPECT_EQ(r.result.paragraphs, paras.size());
            // Indentation without empty lines is also how real lists and
            // code blocks look, and a lone line between empty lines is
            // mostly a heading or a caption in real documents, so the model
            // keeps some doubt on this text of short paragraphs (a third of
            // them one line long): about 78% indented, 89% between empty
            // lines. It is sure of the books of bench/ in these styles.
            if (c.style == Style::Indented)
                EXPECT_GE(r.estimate.best.share, 0.7);
            else
                EXPECT_GE(r.estimate.best.share, 0.85);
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
        {
            join::ErrorSlot failure;
            whichjoin::examine(dir.file("t.txt"), r, failure);
            ASSERT_EQ(failure.take_error(), 0);
        }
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
        {
            join::ErrorSlot failure;
            whichjoin::examine(dir.file("e.txt"), r, failure);
            ASSERT_EQ(failure.take_error(), 0);
        }
        EXPECT_EQ(r.encoding, e) << whichjoin::encoding_name(e);
    }
}

TEST(WhichjoinAdvice, ARunnerUpThatLostANearTieIsSaidToHave) {
    TempDir dir;
    write_file(dir.file("t.txt"), wrapped(paragraphs(20), Style::EmptyLines, Ends::Lf, 60));
    whichjoin::FileReport r;
    {
        join::ErrorSlot failure;
        whichjoin::examine(dir.file("t.txt"), r, failure);
        ASSERT_EQ(failure.take_error(), 0);
    }
    whichjoin::Estimate& e = r.estimate;
    ASSERT_EQ(e.best.rule, whichjoin::Rule::Gap);
    e.has_runner_up = true;
    e.runner_up = e.length;
    e.runner_up.limit = 40;
    const struct {
        double runner_up; // its expected paragraphs kept whole, against the advice's
        bool said;
    } cases[] = {{e.best.whole + 0.5, true}, {e.best.whole, false}, {e.best.whole - 3, false}};
    for (const auto& c : cases) {
        e.runner_up.whole = c.runner_up;
        e.runner_up.share = std::min(1.0, c.runner_up / e.paragraphs);
        // The words as read, whatever the lines they wrap over.
        std::string report;
        for (const char ch : whichjoin::text_report(r, whichjoin::TextStyle{}))
            if (ch != ' ' && ch != '\n')
                report += ch;
            else if (!report.empty() && report.back() != ' ')
                report += ' ';
        EXPECT_EQ(report.find("(a near tie, where the Gap rule goes first)") != std::string::npos,
                  c.said)
            << report;
    }
}

TEST(WhichjoinAdvice, CtrlZWhereTheToolsStop) {
    TempDir dir;
    const std::string text = wrapped(paragraphs(10), Style::EmptyLines, Ends::CrLf, 60);
    write_file(dir.file("z.txt"), text + "\x1a" + "after the end\r\n");
    whichjoin::FileReport r;
    {
        join::ErrorSlot failure;
        whichjoin::examine(dir.file("z.txt"), r, failure);
        ASSERT_EQ(failure.take_error(), 0);
    }
    EXPECT_EQ(r.ctrl_z, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(r.result.paragraphs, 10u);
}

TEST(WhichjoinAdvice, EachCandidateCountsTheParagraphsItsRuleWrites) {
    // The pass reads every limit's decisions from two runs of the Length
    // rule; here each limit's rule runs on its own, as the tool runs it, and
    // the paragraphs with text it writes must be those the pass counted.
    std::string hyphens;
    for (int i = 0; i < 6; ++i)
        hyphens += cp866(i % 3 ? "Вчера опять кто-\r\nто стучал, и какой-\r\nнибудь сосед\r\n"
                               : "  Мы кое-\r\n\r\nкак дошли до до-\r\n   ма и \r\n   \r\n \r\n");
    const std::string texts[] = {
        hyphens,
        wrapped(paragraphs(30), Style::EmptyLines, Ends::CrLf, 60) + hyphens,
        wrapped(paragraphs(30), Style::Indented, Ends::CrLf, 58) + hyphens,
        hyphens + wrapped(paragraphs(30), Style::Ragged, Ends::CrLf, 62) + hyphens,
        wrapped(paragraphs(30), Style::Justified, Ends::CrLf, 66),
    };
    TempDir dir;
    for (const std::string& text : texts) {
        write_file(dir.file("t.txt"), text);
        whichjoin::FileReport r;
        {
            join::ErrorSlot failure;
            whichjoin::examine(dir.file("t.txt"), r, failure);
            ASSERT_EQ(failure.take_error(), 0);
        }
        const whichjoin::PassResult& pass = r.pass;
        for (int limit = 0; limit < 80; ++limit) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(
                pass.limits[static_cast<std::size_t>(limit)].paragraphs,
                written_paragraphs(text, join::LengthRule{static_cast<std::uint16_t>(limit)}));
        }
        EXPECT_EQ(pass.gap.paragraphs, written_paragraphs(text, &join::gap_rule));
        EXPECT_EQ(pass.indent.paragraphs, written_paragraphs(text, &join::indent_rule));
    }
}
