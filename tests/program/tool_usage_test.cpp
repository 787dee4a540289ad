// How the tools are called: argument 1, and the commands that the manual
// pages and --help show, run as they stand.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/support/built_tools.hpp"
#include "tests/support/tool_runs.hpp"

using namespace testing_support;

namespace {

// The first command in `text` that runs `tool` with setsid -w, from its echo
// on when it has one; a manual page's escaped hyphens (\-) read as hyphens.
std::string no_terminal_command(const std::string& text, const std::string& tool) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The pair is looked for again at the same index, since erasing the backslash moves the
        // hyphen there: "setsid \-w" becomes "setsid -w". This has to come before the search
        // below, which knows plain hyphens only and would miss the command on a manual page.
        for (auto at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at))
            line.erase(at, 1);
        // The space after the name keeps a longer name that begins with this one from matching,
        // and means that the command must have an argument.
        auto at = line.find("setsid -w " + tool + " ");
        if (at == std::string::npos) continue;
        // An echo counts only when it stands before setsid, as the left side of the pipe; one
        // later in the line leaves the start where it is.
        if (const auto echo = line.find("echo "); echo != std::string::npos && echo < at) at = echo;
        std::string command = line.substr(at);
        // A quote that closes the surrounding text would be an unterminated string to the shell. A
        // command that ends in a quote of its own would lose it here too.
        while (!command.empty() && (command.back() == '"' || command.back() == ' '))
            command.pop_back();
        return command;
    }
    return "";
}

// The path must contain a slash: without one, find_last_of gives npos and the whole path comes
// back.
std::string directory_of(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

} // namespace

TEST(ArgumentOne, AnEmptyArgumentDoesNotCount) {
    for (const auto& tool : all_tools()) {
        TempDir dir;
        write_file(dir.file("BOOK.TXT"), "one\r\ntwo\r\n");
        // BOOK.TXT has to be taken as the first name although it is the second argument. No
        // ignored.txt exists, so status 0 also shows that the name after it did no harm.
        const auto r = run_tool_in(tool, dir.path(), {"", "BOOK.TXT", "ignored.txt"});
        EXPECT_EQ(r.status, 0) << tool.name;
        EXPECT_TRUE(file_exists(dir.file("BOOK.TX~"))) << tool.name;
        EXPECT_FALSE(file_exists(dir.file("~"))) << tool.name;
    }
}

TEST(FurtherNames, AreNotConvertedAndOneLineSaysHowMany) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string said; // on standard error; empty: nothing at all
    };
    // The number said is the non-empty names less the one converted: the last case has five
    // arguments, two of them names, so 2 - 1 = 1 and the singular "name".
    const Case cases[] = {
        {"one name and an empty argument", {"BOOK.TXT", ""}, ""},
        {"three names", {"BOOK.TXT", "B.TXT", "C.TXT"}, "2 more names ignored"},
        {"empty arguments around", {"", "BOOK.TXT", "", "B.TXT", ""}, "1 more name ignored"},
    };
    // Where the line sends the user: a heading of the README.
    const std::string recipe = "A whole directory in parallel";
    // The newlines on both sides make this match a whole heading line. The same string is looked
    // for in the tool's message below, so heading and message can't drift apart unnoticed.
    ASSERT_NE(read_file(built_tools::readme).find("\n### " + recipe + "\n"), std::string::npos);
    for (const auto& tool : all_tools()) {
        for (const auto& c : cases) {
            const std::string what = tool.name + ", " + c.label;
            TempDir dir;
            // All three sources exist, so a missing B.TX~ or C.TX~ means that the name was passed
            // over, not that its file could not be opened.
            for (const char* name : {"BOOK.TXT", "B.TXT", "C.TXT"})
                write_file(dir.file(name), "one\r\ntwo\r\n");
            RunOptions options;
            options.capture_stderr = true;
            const auto r = run_tool_in(tool, dir.path(), c.args, options);
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_TRUE(file_exists(dir.file("BOOK.TX~"))) << what;
            EXPECT_FALSE(file_exists(dir.file("B.TX~"))) << what;
            EXPECT_FALSE(file_exists(dir.file("C.TX~"))) << what;
            if (c.said.empty()) {
                EXPECT_EQ(r.errors, "") << what;
                continue;
            }
            EXPECT_TRUE(r.errors.starts_with(tool.name + ": " + c.said))
                << what << ": " << r.errors;
            EXPECT_NE(r.errors.find(recipe), std::string::npos) << what << ": " << r.errors;
            // One newline in all, and at the very end, makes the message exactly one complete
            // line.
            EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << what;
            EXPECT_TRUE(r.errors.ends_with("\n")) << what;
        }
    }
}

TEST(ScreenHelp, SaysLinesEndAtCrAndItsCommandGivesAnLfTextCrLfEnds) {
    // An LF text, a line with a CR LF end already among them.
    const std::string lf = "  one\ntwo\r\nthree.\n\n  four\n";
    // A command that put a CR before every LF would turn the second line into "two\r\r\n" and fail
    // this comparison.
    const std::string crlf = "  one\r\ntwo\r\nthree.\r\n\r\n  four\r\n";
    for (const auto& tool : {kLenjoinScreenTool, kIndjoinScreenTool, kGapjoinScreenTool}) {
        TempDir help_dir, ours;
        const std::string help = run_tool_in(tool, help_dir.path(), {"--help"}).output;
        EXPECT_NE(help.find("Lines end at CR or CR LF only"), std::string::npos) << help;
        // The command shown, run as it stands, gives an LF text CR LF ends.
        std::string command;
        std::istringstream in(help);
        // The last line with sed in it wins; if there is none, the command stays empty and the
        // check below stops the test.
        for (std::string line; std::getline(in, line);)
            if (line.find(" sed ") != std::string::npos) command = line;
        ASSERT_NE(command.find("> BOOK.TXT"), std::string::npos) << tool.name << ": " << help;
        // The source and the result differ in case only, which makes them two files on Linux. The
        // shell empties the redirect's target before sed starts, so a shared name would lose the
        // text.
        write_file(ours.file("book.txt"), lf);
        RunOptions options;
        options.cwd = ours.path();
        ASSERT_EQ(run_process({"/bin/sh", "-c", command}, options).status, 0) << command;
        EXPECT_EQ(read_file(ours.file("BOOK.TXT")), crlf) << command;
    }
}

TEST(NoTerminalExamples, EachScreenToolShowsItsOwnCommandAndItWorks) {
    // The examples call the tools by bare name. The built tools' directories come first, so that
    // an installed copy is not run instead; the system directories supply setsid.
    const std::string path = directory_of(kLenjoinScreenTool.path) + ":" +
                             directory_of(kIndjoinScreenTool.path) + ":" +
                             directory_of(kGapjoinScreenTool.path) + ":/usr/bin:/bin";
    for (const auto& tool : {kLenjoinScreenTool, kIndjoinScreenTool, kGapjoinScreenTool}) {
        const std::string page =
            read_file(std::string(built_tools::manual_pages) + "/" + tool.name + ".1");
        TempDir help_dir, reference;
        const std::string help = run_tool_in(tool, help_dir.path(), {"--help"}).output;
        const std::string src = "  one\r\ntwo\r\nthree.\r\n\r\n  four\r\n";
        write_file(reference.file("BOOK.TXT"), src);
        // A direct run of the same tool on the same text gives the target that both shown commands
        // must reproduce byte for byte.
        ASSERT_EQ(run_tool_in(tool, reference.path(), {"BOOK.TXT"}).status, 0);
        for (const auto& [where, command] :
             {std::pair{"manual page", no_terminal_command(page, tool.name)},
              std::pair{"--help", no_terminal_command(help, tool.name)}}) {
            const std::string what = tool.name + " " + where + ": " + command;
            // This also catches an empty command, when no example was found: sh -c "" ends with
            // status 0, so the status check below would pass.
            EXPECT_NE(command.find("setsid -w " + tool.name + " BOOK.TXT"), std::string::npos)
                << what;
            // Only a tool that asks for the limit has an answer to pipe in.
            EXPECT_EQ(command.find("echo") != std::string::npos, tool.asks_limit) << what;

            // Each command gets a fresh directory; otherwise the target left by the manual page's
            // command could pass for that of the --help one.
            TempDir ours;
            write_file(ours.file("BOOK.TXT"), src);
            RunOptions options;
            options.cwd = ours.path();
            options.env = {"PATH=" + path};
            EXPECT_EQ(run_process({"/bin/sh", "-c", command}, options).status, 0) << what;
            EXPECT_EQ(read_file(ours.file("BOOK.TX~")), read_file(reference.file("BOOK.TX~")))
                << what;
        }
    }
}
