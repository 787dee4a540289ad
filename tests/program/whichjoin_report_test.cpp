// whichjoin's report as a user reads and runs it: write errors, ASCII,
// standard input, the width, file names that are not plain, the CR LF copy.
// The advised commands are run with the built tools, as a user would paste
// them into a shell.

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_json.hpp"
#include "tests/support/whichjoin_run.hpp"
#include "tests/support/whichjoin_texts.hpp"

using namespace testing_support;
using namespace whichjoin_texts;
using namespace whichjoin_run;

namespace {

std::size_t columns(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The command of the "advice" field as the report shows it: its first line
// and the lines that a trailing backslash continues.
std::string advice_lines(const std::string& report) {
    const auto lines = lines_of(report);
    std::string command;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("  advice", 0) != 0) continue;
        command = lines[i].substr(14);
        while (!command.empty() && command.back() == '\\' && i + 1 < lines.size())
            command += "\n" + lines[++i];
        break;
    }
    return command;
}

const std::string kUtf8 = "LC_ALL=C.UTF-8";

// A book with empty lines between paragraphs (gapjoin), LF line ends.
std::string gap_book() {
    return wrapped(paragraphs(20), Style::EmptyLines, Ends::Lf, 60);
}

// An indented book with LF line ends (the sed copy first), with doubtful
// joins past line 1000.
std::string indented_book() {
    return wrapped(paragraphs(500), Style::Indented, Ends::Lf, 60) +
           cp866("   Мы кое-\nкак дошли, и какой-\nнибудь сосед это слышал.\n");
}

} // namespace

TEST(WhichjoinReport, AFailedWriteIsAFailure) {
    TempDir dir;
    write_file(dir.file("book.txt"), gap_book());
    const std::vector<std::vector<std::string>> runs = {
        {"--help"}, {"--version"}, {"book.txt"}, {"--json", "book.txt"}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        RunOptions o;
        o.stdout_path = "/dev/full";
        const auto r = whichjoin(dir, args, o);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.errors.find("No space left on device"), std::string::npos) << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    }
}

TEST(WhichjoinReport, PlainAsciiIsAscii) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "The old house stood at the edge of the village, by\nthe river. Its windows were "
                "open all summer.\n\n";
    write_file(dir.file("en.txt"), text);
    const auto r = whichjoin(dir, {"en.txt"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.output.find("  encoding    ASCII"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("a guess"), std::string::npos);
    const auto j = whichjoin(dir, {"--json", "en.txt"});
    EXPECT_EQ(json::parse(j.output)["encoding"].text, "ASCII");
}

TEST(WhichjoinReport, StandardInputGetsACommandThatRuns) {
    struct Way {
        const char* name;
        bool pipe; // a pipe, else a file redirected to standard input
    };
    for (const Way way : {Way{"a pipe", true}, Way{"a redirected file", false}}) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        write_file(dir.file("source.txt"), gap_book());
        RunOptions o;
        if (way.pipe)
            o.input = gap_book();
        else
            o.stdin_path = dir.file("source.txt");
        const auto r = whichjoin(dir, {"--json", "/dev/stdin"}, o);
        ASSERT_EQ(r.status, 0) << r.errors;
        const json::Value v = json::parse(r.output);
        const std::string command = v["command"].text;
        EXPECT_EQ(command.find("/dev/stdin"), std::string::npos) << command;
        EXPECT_EQ(v["saved_as"].text, "TEXT.TXT");
        EXPECT_NE(v["note"].text.find("TEXT.TXT"), std::string::npos);
        // Saved as the note says, the text converts with the command as given.
        write_file(dir.file("TEXT.TXT"), gap_book());
        const auto ran = shell(dir, command);
        EXPECT_EQ(ran.status, 0) << command << "\n" << ran.output << ran.errors;
        EXPECT_TRUE(file_exists(dir.file("TEXT.TX~")));
        // With TEXT.TXT there now, the next text is to be saved under another name.
        const auto text = whichjoin(dir, {"/dev/stdin"}, o);
        EXPECT_NE(text.output.find("advice      gapjoin TEXT1.TXT"), std::string::npos)
            << text.output;
    }
}

TEST(WhichjoinReport, EveryLineFitsTheWidthAndCommandsStillRun) {
    const std::string name = "my book with a longer name.txt";
    for (const int width : {40, 80}) {
        SCOPED_TRACE(width);
        TempDir dir;
        write_file(dir.file(name), indented_book());
        RunOptions o;
        o.env = {"COLUMNS=" + std::to_string(width), kUtf8};
        const auto r = whichjoin(dir, {name}, o);
        ASSERT_EQ(r.status, 0) << r.errors;
        std::size_t doubtful = 0;
        // Doubtful joins as FILE:LINE:, the line number plain.
        const std::string head = "'my book with a longer name.txt':";
        for (const std::string& line : lines_of(r.output)) {
            EXPECT_LE(columns(line), static_cast<std::size_t>(width)) << line;
            const std::size_t digits = line.find_first_not_of("0123456789", head.size());
            if (line.rfind(head, 0) == 0 && digits > head.size() && digits != std::string::npos &&
                line[digits] == ':') {
                ++doubtful;
                EXPECT_GT(std::stoul(line.substr(head.size())), 1000u);
            }
        }
        EXPECT_EQ(doubtful, 2u) << r.output;
        // The command broken over lines is the command: it makes the copy and converts it.
        const std::string command = advice_lines(r.output);
        ASSERT_NE(command.find("indjoin-screen"), std::string::npos) << r.output;
        if (width == 40) {
            EXPECT_NE(command.find("\\\n"), std::string::npos);
        }
        const auto ran = shell(dir, command);
        EXPECT_EQ(ran.status, 0) << command << "\n" << ran.errors;
        EXPECT_TRUE(file_exists(dir.file("my book with a longer name-CRLF.tx~")));
    }
}

TEST(WhichjoinReport, HugeColumnsAreBounded) {
    TempDir dir;
    write_file(dir.file("book.txt"), wrapped(paragraphs(40), Style::Ragged, Ends::CrLf, 64));
    RunOptions o;
    o.env = {"COLUMNS=2000000000"};
    o.kill_after_ms = 20000;
    const auto r = whichjoin(dir, {"book.txt"}, o);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_LT(r.output.size(), 200000u);
    for (const std::string& line : lines_of(r.output))
        EXPECT_LE(line.size(), 1000u);
}

TEST(WhichjoinReport, NamesThatAreNotUtf8KeepTheirBytes) {
    TempDir dir;
    const std::string name = "\xff\xfe.txt";
    write_file(dir.file(name), gap_book());
    const auto r = whichjoin(dir, {"--json", name});
    ASSERT_EQ(r.status, 0) << r.errors;
    const json::Value v = json::parse(r.output);
    EXPECT_EQ(v["file"].text, "\uFFFD\uFFFD.txt");
    EXPECT_EQ(v["file_bytes"].text, "fffe2e747874");
    const std::string command = v["command"].text;
    // Made by printf, which every POSIX shell has (dash has no $'\xff').
    EXPECT_NE(command.find("\"$(printf '\\377\\376')\""), std::string::npos) << command;
    const auto before = snapshot(dir.path());
    const auto ran = shell(dir, command, "/bin/sh");
    EXPECT_EQ(ran.status, 0) << command << "\n" << ran.errors;
    // The command converted that file, and left no other one behind.
    auto after = snapshot(dir.path());
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.contains("\xff\xfe.tx~"));
}

TEST(WhichjoinReport, ControlBytesInNamesAreShownQuoted) {
    TempDir dir;
    const std::string name = "book.txt\r\x1b]0;title\x07 advice: touch PWNED";
    write_file(dir.file(name), gap_book());
    RunOptions o;
    o.env = {kUtf8};
    const auto r = whichjoin(dir, {name, "missing\rfile.txt"}, o);
    EXPECT_EQ(r.status, 1);
    // No control byte reaches the terminal but the line ends.
    for (const std::string* s : {&r.output, &r.errors})
        for (const char c : *s)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n')
                << "byte " << static_cast<int>(c);
    EXPECT_NE(r.output.find("'book.txt'$'\\r\\x1b''"), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "whichjoin: 'missing'$'\\r''file.txt': No such file or directory\n");
    // What the user sees is what runs.
    const std::string command = advice_lines(r.output);
    const auto ran = shell(dir, command);
    EXPECT_EQ(ran.status, 0) << command << "\n" << ran.errors;
    EXPECT_TRUE(file_exists(dir.file(name.substr(0, name.size() - 1) + "~")));
    EXPECT_FALSE(file_exists(dir.file("PWNED")));
}

TEST(WhichjoinReport, TheCrLfCopyFitsAndReplacesNothing) {
    TempDir dir;
    // A name of 250 bytes: the copy's name must stay within the 255 of the file system.
    const std::string long_name = std::string(246, 'x') + ".txt";
    write_file(dir.file(long_name), indented_book());
    auto v = json::parse(whichjoin(dir, {"--json", long_name}).output);
    // "... > COPY) && indjoin-screen COPY"
    auto copy_names = [](const std::string& c) {
        const std::size_t to = c.find(" > "), close = c.find(") && indjoin-screen ");
        if (to == std::string::npos || close == std::string::npos)
            return std::pair<std::string, std::string>();
        return std::pair(c.substr(to + 3, close - to - 3), c.substr(close + 20));
    };
    std::string command = v["command"].text;
    const auto [copy, converted] = copy_names(command);
    ASSERT_FALSE(copy.empty()) << command;
    EXPECT_LE(copy.size(), 255u);
    EXPECT_EQ(copy, converted);
    auto ran = shell(dir, command);
    EXPECT_EQ(ran.status, 0) << ran.errors;

    // An existing copy's name is passed over.
    write_file(dir.file("book.txt"), indented_book());
    write_file(dir.file("book-CRLF.txt"), "keep");
    v = json::parse(whichjoin(dir, {"--json", "book.txt"}).output);
    command = v["command"].text;
    EXPECT_NE(command.find("> book-CRLF1.txt)"), std::string::npos) << command;
    ran = shell(dir, command);
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(read_file(dir.file("book-CRLF.txt")), "keep");
    EXPECT_TRUE(file_exists(dir.file("book-CRLF1.tx~")));

    // A file made under that name after the advice is not replaced either.
    write_file(dir.file("other.txt"), indented_book());
    command = json::parse(whichjoin(dir, {"--json", "other.txt"}).output)["command"].text;
    write_file(dir.file("other-CRLF.txt"), "made meanwhile");
    ran = shell(dir, command);
    EXPECT_NE(ran.status, 0);
    EXPECT_EQ(read_file(dir.file("other-CRLF.txt")), "made meanwhile");
}
