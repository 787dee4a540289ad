// whichjoin as built, on real files: the report, its JSON, and bad input.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "advisor/scan/encoding.hpp"
#include "tests/support/built_tools.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/tmux_session.hpp"
#include "tests/support/whichjoin_json.hpp"
#include "tests/support/whichjoin_run.hpp"
#include "tests/support/whichjoin_texts.hpp"

using namespace testing_support;
using namespace whichjoin_texts;
using whichjoin_run::lines_of;

namespace {

// This path is passed to exec as an argument and also pasted between single quotes into the script
// run.sh below, so it must not hold a single quote itself.
const std::string kWhichjoin = whichjoin_run::whichjoin_bin();

// Runs whichjoin with standard error joined to standard output.
RunResult run(const TempDir& dir, std::vector<std::string> args, RunOptions options = {}) {
    // The word after the script becomes $0 and the rest become "$@", so names with spaces or
    // quotes reach whichjoin as they are, unread by the shell. With exec the shell turns into
    // whichjoin, and the status tested is whichjoin's own.
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kWhichjoin});
    options.cwd = dir.path();
    return run_process(args, options);
}

} // namespace

TEST(WhichjoinProgram, JsonLinesForScripts) {
    TempDir dir;
    write_file(dir.file("gap.txt"), wrapped(paragraphs(30), Style::EmptyLines, Ends::CrLf, 60));
    // The hyphen break goes in as the last two lines of the file. The doubtful join expected
    // further down, and its line number, both rest on that position.
    write_file(dir.file("len.txt"), wrapped(paragraphs(30), Style::Justified, Ends::Lf, 60) +
                                        cp866("Мы кое-\nкак дошли.\n"));
    const auto r = run(dir, {"--json", "gap.txt", "len.txt"});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto lines = lines_of(r.output);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        const json::Value v = json::parse(line);
        ASSERT_TRUE(v.is_object()) << line;
        for (const char* key : {"file", "tool", "limit", "command", "line_ends", "encoding",
                                "paragraphs", "histogram", "doubtful_joins"})
            EXPECT_TRUE(v.has(key)) << key;
        EXPECT_EQ(v["encoding"].text, "CP866");
        // The second number of a histogram row is a count of lines. Summed over the rows, the
        // counts must give the total in "lines", so a line dropped from the histogram or counted
        // twice shows up here.
        std::uint64_t lines_in_histogram = 0;
        for (const json::Value& row : v["histogram"].items) {
            ASSERT_EQ(row.items.size(), 2u);
            lines_in_histogram += static_cast<std::uint64_t>(row.items[1].number);
        }
        EXPECT_EQ(lines_in_histogram, static_cast<std::uint64_t>(v["lines"].number));
    }
    const json::Value gap = json::parse(lines[0]);
    EXPECT_EQ(gap["file"].text, "gap.txt");
    EXPECT_EQ(gap["tool"].text, "gapjoin");
    EXPECT_TRUE(gap["limit"].is_null());
    EXPECT_EQ(gap["command"].text, "gapjoin gap.txt");
    EXPECT_EQ(gap["line_ends"].text, "CR LF");
    EXPECT_EQ(gap["paragraphs"].number, 30);
    const json::Value len = json::parse(lines[1]);
    EXPECT_EQ(len["tool"].text, "lenjoin");
    EXPECT_EQ(len["line_ends"].text, "LF");
    // JSON numbers are held as floating point. Without the cast to int, std::to_string would write
    // a limit of 60 as "60.000000" and the commands would not match.
    EXPECT_EQ(len["command"].text, "echo " + std::to_string(static_cast<int>(len["limit"].number)) +
                                       " | lenjoin len.txt");
    // The words come converted to UTF-8.
    ASSERT_EQ(len["doubtful_joins"].items.size(), 1u);
    const json::Value& j = len["doubtful_joins"].items[0];
    EXPECT_EQ(j["before"].text, "кое");
    EXPECT_EQ(j["after"].text, "как");
    EXPECT_EQ(j["joined"].text, "коекак");
    EXPECT_FALSE(j["reason"].text.empty());
    EXPECT_EQ(j["line"].number, len["lines"].number - 1);
}

TEST(WhichjoinProgram, ReportForPeople) {
    TempDir dir;
    write_file(dir.file("book.txt"), wrapped(paragraphs(40), Style::Ragged, Ends::CrLf, 64));
    RunOptions narrow;
    // The output here is no terminal with a width of its own, so COLUMNS supplies the 70 that the
    // loop below checks.
    narrow.env = {"COLUMNS=70"};
    const auto r = run(dir, {"book.txt"}, narrow);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* part : {"size", "line ends   CR LF; no Ctrl-Z", "encoding    CP866", "longest",
                             "advice      echo ", " | lenjoin book.txt", "runner-up", "confidence",
                             "expected", "hyphens", "limit counts bytes"})
        EXPECT_NE(r.output.find(part), std::string::npos) << part;
    // In a pipe the bars are "#", within the width, and the limit is marked.
    bool bars = false, mark = false;
    for (const std::string& line : lines_of(r.output)) {
        // Commands stand unbroken on lines of their own.
        if (line.rfind("  advice", 0) != 0 && line.rfind("  runner-up", 0) != 0) {
            // size() counts bytes, and a character takes at least one byte, so this is no looser
            // than a check of columns.
            EXPECT_LE(line.size(), 70u) << line;
        }
        bars = bars || line.find("###") != std::string::npos;
        mark = mark || line.find("-- limit ") != std::string::npos;
        EXPECT_EQ(line.find("\u2588"), std::string::npos);
    }
    EXPECT_TRUE(bars);
    EXPECT_TRUE(mark);
}

TEST(WhichjoinProgram, BlockBarsOnAUtf8Terminal) {
    TempDir dir;
    write_file(dir.file("book.txt"), wrapped(paragraphs(40), Style::Justified, Ends::CrLf, 64));
    // exit.code is written after whichjoin ends, so its appearance tells the test that the report
    // has gone to the terminal. The sleep keeps the session open while the screen is read; its
    // length is no wait for the test.
    write_file(dir.file("run.sh"), "cd '" + dir.path() + "'\nLC_ALL=C.UTF-8 '" + kWhichjoin +
                                       "' book.txt > /dev/tty\necho $? > exit.code\n"
                                       "exec sleep 600\n");
    TmuxSession tty(60, 120, dir.file("run.sh"));
    ASSERT_TRUE(wait_for([&] { return file_exists(dir.file("exit.code")); }));
    EXPECT_EQ(read_file(dir.file("exit.code")), "0\n");
    bool blocks = false, mark = false;
    for (const std::string& row : tty.screen()) {
        blocks = blocks || row.find("\u2588") != std::string::npos;
        mark = mark || row.find("\u2500\u2500 limit ") != std::string::npos;
        // The opposite of the piped report: with a UTF-8 locale on a terminal, the "###" bars must
        // be absent and the block characters present.
        EXPECT_EQ(row.find("###"), std::string::npos) << row;
    }
    EXPECT_TRUE(blocks);
    EXPECT_TRUE(mark);
}

TEST(WhichjoinProgram, BadInputGetsOneLineEachAndTheRestGoesOn) {
    TempDir dir;
    write_file(dir.file("good.txt"), wrapped(paragraphs(10), Style::EmptyLines, Ends::CrLf, 60));
    write_file(dir.file("empty.txt"), "");
    // An ELF header's first bytes, then NULs.
    write_file(dir.file("binary.bin"), std::string("\x7f"
                                                   "ELF\x02\x01\x01") +
                                           std::string(5005, '\0'));
    write_file(dir.file("locked.txt"), "text\r\n");
    ::chmod(dir.file("locked.txt").c_str(), 0);
    ::mkdir(dir.file("folder").c_str(), 0755);
    RunOptions nobody;
    // Mode 0 does not stop root from reading a file, so under root locked.txt would open and its
    // error would be missing. The directory is opened to 0755 for the same run, because another
    // user must be able to pass through it to reach the files.
    nobody.as_nobody = true;
    ::chmod(dir.path().c_str(), 0755);
    // The streams are kept apart here, unlike in run(), because the test matches the error lines
    // and the JSON lines by index.
    nobody.capture_stderr = true;
    const auto r = run_process({kWhichjoin, "--json", "missing.txt", "folder", "empty.txt",
                                "binary.bin", "locked.txt", "good.txt"},
                               [&] {
                                   RunOptions o = nobody;
                                   o.cwd = dir.path();
                                   return o;
                               }());
    // One bad file is enough for status 1, even though good.txt, named last, is still examined.
    EXPECT_EQ(r.status, 1);
    const auto errors = lines_of(r.errors);
    ASSERT_EQ(errors.size(), 5u) << r.errors;
    EXPECT_EQ(errors[0], "whichjoin: missing.txt: No such file or directory");
    EXPECT_EQ(errors[1], "whichjoin: folder: Is a directory");
    EXPECT_EQ(errors[2], "whichjoin: empty.txt: the file is empty: there is nothing to join");
    EXPECT_EQ(errors[3],
              "whichjoin: binary.bin: not a text file (it holds NUL or other control bytes)");
    EXPECT_EQ(errors[4], "whichjoin: locked.txt: Permission denied");
    // Standard output holds one JSON object for each file, a failed one too.
    const auto lines = lines_of(r.output);
    ASSERT_EQ(lines.size(), 6u) << r.output;
    const char* const names[] = {"missing.txt", "folder", "empty.txt", "binary.bin", "locked.txt"};
    for (std::size_t i = 0; i < 5; ++i) {
        const json::Value v = json::parse(lines[i]);
        EXPECT_EQ(v["file"].text, names[i]);
        // The JSON "error" holds the same words as the message on standard error, without the
        // program and file name in front. This ties the two streams together for the five failed
        // files.
        EXPECT_EQ("whichjoin: " + v["file"].text + ": " + v["error"].text, errors[i]);
    }
    EXPECT_EQ(json::parse(lines[5])["tool"].text, "gapjoin");

    // Back to run(), which joins the streams, so the messages are found in output. The exact
    // comparison also shows that a wrong option stops the run before good.txt is reported.
    const auto none = run(dir, {});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.output, "whichjoin: no file named (see whichjoin --help)\n");
    const auto option = run(dir, {"--wide", "good.txt"});
    EXPECT_EQ(option.status, 1);
    EXPECT_EQ(option.output, "whichjoin: unknown option --wide (see whichjoin --help)\n");
}

TEST(WhichjoinProgram, ATextAlreadyJoinedIsSaidToBe) {
    // Paragraphs of 160 to 255 bytes, each on one line: shorter than any
    // limit, longer than texts are wrapped. The same paragraphs wrapped,
    // even as wide as 150 bytes, are no joined text. Lengths count
    // characters: in UTF-8 a line wrapped at 90 letters takes 170 bytes.
    const auto utf8 = [](const std::vector<std::string>& cp866_paragraphs) {
        std::vector<std::string> out;
        for (const std::string& p : cp866_paragraphs)
            out.push_back(whichjoin::to_utf8(p, whichjoin::Encoding::Cp866));
        return out;
    };
    std::vector<std::string> mid, short_ones;
    for (const std::string& p : paragraphs(400)) {
        // The two length ranges do not overlap, and paragraphs of 100 to 159 bytes go into neither
        // list. These are CP866 texts, one byte to a character, so size() is the length in
        // characters too.
        if (p.size() >= 160 && p.size() <= 255 && mid.size() < 30) mid.push_back(p);
        if (p.size() < 100 && short_ones.size() < 48) short_ones.push_back(p);
    }
    // The loops below index into both lists by these counts, so too few paragraphs must end the
    // test here.
    ASSERT_EQ(mid.size(), 30u);
    ASSERT_EQ(short_ones.size(), 48u);
    // Twelve short paragraphs (a dialogue) after each long one: a sixth of
    // the text in lines of 160 characters and up.
    std::vector<std::string> dialogue;
    // With 48 short paragraphs, i is divisible by 12 at 0, 12, 24 and 36. That takes mid[0] to
    // mid[3] and gives 52 lines in all.
    for (std::size_t i = 0; i < short_ones.size(); ++i) {
        if (i % 12 == 0) dialogue.push_back(mid[i / 12]);
        dialogue.push_back(short_ones[i]);
    }
    const auto one_per_line = [](const std::vector<std::string>& ps) {
        std::string text;
        for (const std::string& p : ps)
            text += p + "\r\n";
        return text;
    };
    // A wrapped text with a wide table: its rows and rules are no paragraphs.
    std::string table = wrapped(mid, Style::Ragged, Ends::CrLf, 72);
    // A rule is 1+80+1+80+1 = 163 characters and a cell row 1+80+1+74+6 = 162. Both pass 160, so a
    // test of length alone would take these twelve lines for joined paragraphs.
    for (int row = 0; row < 6; ++row)
        table += "+" + std::string(80, '-') + "+" + std::string(80, '-') + "+\r\n|" +
                 std::string(80, ' ') + "|" + std::string(74, ' ') + "cell |\r\n";
    const struct {
        const char* name;
        std::string text;
        bool joined;
    } cases[] = {
        {"joined.txt", one_per_line(mid), true},
        {"w72.txt", wrapped(mid, Style::Ragged, Ends::CrLf, 72), false},
        {"w150.txt", wrapped(mid, Style::EmptyLines, Ends::Lf, 150), false},
        {"joined-utf8.txt", one_per_line(utf8(mid)), true},
        {"w90-utf8.txt", wrapped(utf8(mid), Style::Ragged, Ends::CrLf, 170), false},
        {"dialogue.txt", one_per_line(dialogue), true},
        {"dialogue-utf8.txt", one_per_line(utf8(dialogue)), true},
        {"table.txt", table, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        write_file(dir.file(c.name), c.text);
        const auto r = run(dir, {"--json", c.name});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(json::parse(r.output)["joined"].flag, c.joined) << c.name;
        const auto shown = run(dir, {c.name}).output;
        // Comparing the two truth values checks both directions: the words must be there for a
        // joined text and absent for any other. The report and the JSON flag thus have to agree.
        EXPECT_EQ(shown.find("seems joined already") != std::string::npos, c.joined) << c.name;
    }
}

TEST(WhichjoinProgram, HelpAndVersion) {
    TempDir dir;
    const auto help = run(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 can match at the start of the text and nowhere else, so this is a test
    // of the prefix.
    EXPECT_EQ(help.output.rfind("Usage: whichjoin [--json] FILE...", 0), 0u);
    const auto version = run(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("whichjoin ", 0), 0u);
    EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1);
    // After "--" a name that looks like an option is a file.
    write_file(dir.file("--help"), "a\r\n");
    const auto file = run(dir, {"--json", "--", "--help"});
    EXPECT_EQ(file.status, 0);
    // Quotes alone would not help, since the shell removes them and gapjoin would get --help as an
    // option. The "./" in front makes the argument a path.
    EXPECT_EQ(json::parse(file.output)["command"].text, "gapjoin ./'--help'");
}

TEST(WhichjoinProgram, OneGigabyteLineThroughAPipe) {
    // Read once, in bounded memory: a line of 1 GB arrives through a FIFO.
    TempDir dir;
    const std::string fifo = dir.file("line.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both sizes are whole multiples of the 1 MiB chunk, 256 or 1024 of them, so the writer sends
    // exactly this total.
    const std::size_t total = kAddressSanitizer ? (std::size_t{256} << 20) : (std::size_t{1} << 30);
    // Opening a FIFO for writing blocks until a reader opens it. On the main thread the open would
    // wait for a whichjoin that has not been started yet.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string chunk(1 << 20, 'w');
        for (std::size_t sent = 0; sent < total; sent += chunk.size())
            if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                break;
        ::close(fd);
    });
    RunOptions options;
    // 256 MiB is a quarter of the line, so a program that held the whole line would fail.
    // AddressSanitizer reserves far more address space than that for itself, so under it the limit
    // is left off and the counts alone are tested.
    if (!kAddressSanitizer) options.address_space_limit = 256l << 20;
    const auto r = run(dir, {"--json", "line.fifo"}, options);
    // The join must come before the ASSERT, which returns from the test on failure: destroying a
    // thread that is still joinable ends the whole process.
    writer.join();
    ASSERT_EQ(r.status, 0) << r.output;
    const json::Value v = json::parse(r.output);
    EXPECT_EQ(v["size"].number, static_cast<double>(total));
    // The writer sends no line end, so the end of input closes the line, and it still counts as
    // one.
    EXPECT_EQ(v["lines"].number, 1);
    EXPECT_EQ(v["longest_line"]["bytes"].number, static_cast<double>(total));
    // A pipe, read once, is examined as fully as a file.
    EXPECT_EQ(v["paragraphs"].number, 1);
    EXPECT_TRUE(v["joined"].flag); // one line far longer than any limit
}

TEST(WhichjoinProgram, LineLongerThanTheMemoryLimit) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit starves the sanitizer itself";
    TempDir dir;
    write_file(dir.file("huge.txt"),
               "before.\r\n" + std::string(300u << 20, 'h') + "-\r\nafter\r\n");
    RunOptions options;
    // 128 MiB is less than half of the middle line, so that line cannot be kept in memory whole.
    options.address_space_limit = 128l << 20;
    const auto r = run(dir, {"--json", "huge.txt"}, options);
    ASSERT_EQ(r.status, 0) << r.output;
    const json::Value v = json::parse(r.output);
    EXPECT_EQ(v["lines"].number, 3);
    // The h's are 300 * 2^20 = 314572800 bytes, and the hyphen at the end of the line adds one.
    EXPECT_EQ(v["longest_line"]["bytes"].number, (300u << 20) + 1);
    EXPECT_EQ(v["joins"].number, 1);
    // The join drops the hyphen and adds the five letters of "after", hence + 5. It is a lower
    // bound, so the test does not depend on whether "before." is counted in the same paragraph.
    EXPECT_GE(v["longest_paragraph"].number, (300u << 20) + 5);
}
