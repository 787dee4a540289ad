// whichjoin's advice never does harm: a text that a tool has joined already
// gets no command, nor does a file that a tool would write onto itself,
// and the JSON commands run under any POSIX shell, not only under bash.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "advisor/scan/encoding.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/tool_runs.hpp"
#include "tests/support/whichjoin_json.hpp"
#include "tests/support/whichjoin_run.hpp"
#include "tests/support/whichjoin_texts.hpp"

using namespace testing_support;
using namespace whichjoin_texts;
using whichjoin_run::lines_of;
using whichjoin_run::shell;

namespace {

// whichjoin in `dir` (the name alone would be the advisor's namespace).
RunResult advise(const TempDir& dir, std::vector<std::string> args) {
    return whichjoin_run::whichjoin(dir, std::move(args));
}

// Lines that hold text: not empty, not of blanks and line ends only.
std::size_t text_lines(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : lines_of(text))
        n += line.find_first_not_of(" \r") != std::string::npos;
    return n;
}

bool starts_with(const std::string& s, const std::string& head) {
    return s.rfind(head, 0) == 0;
}

// What the report shows and JSON says of a file that gets no command.
void expect_no_command(const TempDir& dir, const std::string& name, const std::string& why) {
    const auto r = advise(dir, {"--json", name});
    ASSERT_EQ(r.status, 0) << r.errors;
    const json::Value v = json::parse(r.output);
    for (const char* key : {"tool", "command", "target", "runner_up", "note"})
        EXPECT_TRUE(v[key].is_null()) << key << " of " << name;
    EXPECT_TRUE(starts_with(v["no_command"].text, why)) << v["no_command"].text;
    const auto shown = advise(dir, {name});
    ASSERT_EQ(shown.status, 0) << shown.errors;
    EXPECT_NE(shown.output.find("  advice      " + why), std::string::npos) << shown.output;
    for (const std::string& line : lines_of(shown.output))
        EXPECT_FALSE(starts_with(line, "  runner-up")) << line;
}

} // namespace

TEST(WhichjoinHarm, WhatAnyToolJoinedIsNothingToDo) {
    // A text that each of the five tools joins (empty lines between the
    // paragraphs and indented first lines, CR LF), in CP866 and in UTF-8,
    // where a letter takes two bytes and the same lines are twice as long.
    const std::vector<std::string> cp866_paragraphs = paragraphs(40);
    std::vector<std::string> utf8_paragraphs;
    for (const std::string& p : cp866_paragraphs)
        utf8_paragraphs.push_back(whichjoin::to_utf8(p, whichjoin::Encoding::Cp866));
    const struct {
        const char* encoding;
        std::string text;
        const char* limit; // for the Length rule's tools, in bytes
    } variants[] = {
        {"CP866", wrapped(cp866_paragraphs, Style::Both, Ends::CrLf, 60), "50"},
        {"UTF-8", wrapped(utf8_paragraphs, Style::Both, Ends::CrLf, 110), "90"},
    };
    for (const auto& v : variants)
        for (const Tool& tool : all_tools()) {
            SCOPED_TRACE(std::string(v.encoding) + ", the result of " + tool.name);
            TempDir dir;
            write_file(dir.file("book.txt"), v.text);
            const auto ran = run_tool_in(tool, dir.path(), {"book.txt"}, {}, v.limit);
            ASSERT_EQ(ran.status, 0) << ran.output;
            const std::string result = read_file(dir.file("book.tx~"));
            ASSERT_LT(text_lines(result) * 4, text_lines(v.text) * 3); // it did join
            // The result as the tool named it, and under a name of its own target.
            write_file(dir.file("result.txt"), result);
            for (const char* name : {"book.tx~", "result.txt"}) {
                expect_no_command(dir, name, "nothing to do: the text seems joined already");
                EXPECT_TRUE(json::parse(advise(dir, {"--json", name}).output)["joined"].flag);
            }
        }
}

TEST(WhichjoinHarm, NoCommandWritesOntoTheFileItself) {
    // ART.TX~ is its own target (the last character goes, and "~" comes),
    // and BOOK.TX~ a link to BOOK.TXT: the tools refuse both, so the advice
    // names the rule that fits and no command.
    TempDir dir;
    const std::string text = wrapped(paragraphs(40), Style::Ragged, Ends::CrLf, 64);
    write_file(dir.file("ART.TX~"), text);
    write_file(dir.file("BOOK.TXT"), text);
    ASSERT_EQ(::symlink("BOOK.TXT", dir.file("BOOK.TX~").c_str()), 0);
    const auto before = snapshot(dir.path());
    const struct {
        const char* name;
        const char* words;
    } cases[] = {
        {"ART.TX~", "the name ends in ~, as the tools name what they write"},
        {"BOOK.TXT", "its target BOOK.TX~ is the file itself under another name (a link)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_no_command(dir, c.name, "none for this name: ");
        const json::Value v = json::parse(advise(dir, {"--json", c.name}).output);
        EXPECT_NE(v["no_command"].text.find(c.words), std::string::npos) << v["no_command"].text;
        EXPECT_FALSE(v["joined"].flag);
        EXPECT_EQ(v["rule"].text, "length");
        EXPECT_FALSE(v["limit"].is_null());
        EXPECT_NE(advise(dir, {c.name}).output.find("The rule that fits: the Length rule"),
                  std::string::npos);
        // The command the advice used to give fails so.
        const auto ran = run_tool_in(kLenjoinTool, dir.path(), {c.name});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(console_message(ran.output), "File access denied.\r\n");
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(WhichjoinHarm, JsonCommandsRunUnderEveryPosixShell) {
    // system(), subprocess with shell=True and sh -c run /bin/sh, which is
    // dash on Debian: it has no $'\xff'. Names with bytes that are no UTF-8,
    // a quote, control bytes and a newline at the end, which a command
    // substitution would drop.
    const std::string gap = wrapped(paragraphs(20), Style::EmptyLines, Ends::Lf, 60);
    const std::string indented = wrapped(paragraphs(40), Style::Indented, Ends::Lf, 60);
    const struct {
        std::string name, text;
        std::vector<std::string> made; // the files the command writes
    } cases[] = {
        {"\xff\xfe.txt", gap, {"\xff\xfe.tx~"}},
        {"it's \xff\n", gap, {"it's \xff~"}},
        {"-\x1b\r\xc0.txt", gap, {"-\x1b\r\xc0.tx~"}},
        // The copy with CR LF line ends, then its target: two quoted names.
        {"\xff book.txt", indented, {"\xff book-CRLF.txt", "\xff book-CRLF.tx~"}},
    };
    std::vector<std::string> shells = {"/bin/sh", "/bin/bash"};
    if (file_exists("/usr/bin/dash")) shells.emplace_back("/usr/bin/dash");
    for (const std::string& sh : shells)
        for (const auto& c : cases) {
            SCOPED_TRACE(sh + " on " + c.name);
            TempDir dir;
            write_file(dir.file(c.name), c.text);
            const auto r = advise(dir, {"--json", "--", c.name});
            ASSERT_EQ(r.status, 0) << r.errors;
            const std::string command = json::parse(r.output)["command"].text;
            EXPECT_EQ(command.find("$'"), std::string::npos) << command;
            const auto before = snapshot(dir.path());
            const auto ran = shell(dir, command, sh);
            EXPECT_EQ(ran.status, 0) << command << "\n" << ran.errors;
            const auto after = snapshot(dir.path());
            EXPECT_EQ(after.size(), before.size() + c.made.size()) << command;
            for (const std::string& made : c.made)
                EXPECT_TRUE(after.contains(made)) << command;
            EXPECT_EQ(after.at(c.name), c.text);
        }
}
