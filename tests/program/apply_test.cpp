// whichjoin --apply on real folders: each file joined by its own advice,
// byte for byte what the advised tool writes; the options that force a rule,
// recode and change the line ends; where the results go; the files left
// alone and why; the command line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>

#include "tests/support/apply_corpus.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_run.hpp"

using namespace testing_support;
using namespace apply_corpus;

namespace {

// A run may name a file with a prefix, as "./cr/GAPS.TXT" for the sample "cr/GAPS.TXT", so the
// path is compared from its end and the first match in the list is taken. With no match the
// failure is recorded and empty bytes let the caller go on to the remaining files.
std::string sample_bytes(const std::vector<Sample>& samples, const std::string& file) {
    for (const Sample& s : samples)
        if (file.ends_with(s.path)) return s.bytes;
    ADD_FAILURE() << "no sample " << file;
    return "";
}

// A null limit becomes 0, the value handed to tool_output for rules without one. Lines of an
// --apply run and single reports both go through here, so the two can be compared as plain
// numbers.
int limit_of(const json::Value& line) {
    return line["limit"].is_null() ? 0 : static_cast<int>(line["limit"].number);
}

// Every converted file of a JSON run is what its tool writes.
std::set<std::string> expect_tools_bytes(const TempDir& dir, const std::vector<Sample>& samples,
                                         const RunResult& run) {
    std::set<std::string> tools;
    for (const json::Value& line : json_lines(run.output)) {
        const std::string file = line["file"].text;
        EXPECT_EQ(line["status"].text, "converted") << file << ": " << line["why"].text;
        // A file that was not converted has already been reported as a failure, and there is no
        // result to compare for it.
        if (line["status"].text != "converted") continue;
        const std::string tool = line["tool"].text;
        tools.insert(tool);
        // The expected bytes come from running the tool named in the line on the original sample,
        // with the limit and line ends that the line gives. This ties the result to what the run
        // reported; which tools were chosen is for the caller to check, from the set returned.
        const std::string expected =
            tool_output(sample_bytes(samples, file), tool, limit_of(line), line["line_ends"].text);
        EXPECT_EQ(read_file(dir.file(line["target"].text)), expected) << file << " by " << tool;
        EXPECT_EQ(line["written"].number, static_cast<double>(expected.size())) << file;
    }
    return tools;
}

TEST(Apply, EachFileGetsTheBytesOfItsAdvisedTool) {
    TempDir dir;
    const auto samples = mixed();
    write_samples(dir.path(), samples);
    const RunResult run =
        apply(dir.path(), {"--apply", "--json", "--confidence", "unsure", "crlf", "lf", "cr"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // One line for each sample, without which the loops below could pass by looking at too few
    // files.
    ASSERT_EQ(json_lines(run.output).size(), samples.size());
    // The advice is whichjoin's own: the same tool and limit as its report.
    for (const json::Value& line : json_lines(run.output)) {
        const RunResult one = whichjoin_run::whichjoin(dir, {"--json", line["file"].text});
        const json::Value advice = json::parse(one.output);
        EXPECT_EQ(line["tool"].text, advice["tool"].text) << line["file"].text;
        EXPECT_EQ(limit_of(line), limit_of(advice)) << line["file"].text;
    }
    const auto tools = expect_tools_bytes(dir, samples, run);
    // The corpus must lead to all five tools. A change to the samples that leaves one of them
    // unadvised fails here, rather than quietly narrowing what the test covers.
    EXPECT_EQ(tools, (std::set<std::string>{"lenjoin", "gapjoin", "lenjoin-screen",
                                            "indjoin-screen", "gapjoin-screen"}));
}

TEST(Apply, ForcedRuleIsThatToolsBytesOnEveryFile) {
    // No --confidence is given in these runs, unlike in most others here: a forced rule has to
    // convert every file without it. A limit may also stand alone, with no tool named.
    const std::vector<std::vector<std::string>> forced = {
        {"--limit", "60"},
        {"--tool", "lenjoin-screen", "--limit", "0"},
        {"--tool", "gapjoin"},
        {"--tool", "indjoin-screen"}};
    for (const auto& args : forced) {
        // The first option's value labels the round, such as "60" or "gapjoin".
        SCOPED_TRACE(args[1]);
        TempDir dir;
        const auto samples = mixed(12);
        write_samples(dir.path(), samples);
        std::vector<std::string> all = {"--apply", "--json", "."};
        all.insert(all.end(), args.begin(), args.end());
        const RunResult run = apply(dir.path(), all);
        EXPECT_EQ(run.status, 0) << run.errors;
        expect_tools_bytes(dir, samples, run);
    }
}

TEST(Apply, Utf8AndLfAreTheToolsBytesRecoded) {
    TempDir dir;
    const auto samples = mixed(12);
    write_samples(dir.path(), samples);
    // The same texts in Windows-1251 and in UTF-8.
    ASSERT_EQ(
        whichjoin_run::shell(dir, "mkdir -p enc && iconv -f CP866 -t CP1251 lf/GAPS.TXT > enc/W.TXT"
                                  " && iconv -f CP866 -t UTF-8 crlf/INDENT.TXT > enc/U.TXT")
            .status,
        0);
    // Each round gives the flags, whether the text is expected in UTF-8, and whether its lines
    // should end in a bare line feed. The last round changes the line ends alone and keeps the
    // encoding.
    for (const auto& [flags, recode, lf] :
         std::vector<std::tuple<std::vector<std::string>, bool, bool>>{
             {{"--utf8", "--lf"}, true, true},
             {{"--utf8", "--crlf"}, true, false},
             {{"--lf"}, false, true}}) {
        SCOPED_TRACE(flags[0] + (flags.size() > 1 ? flags[1] : ""));
        // A fresh folder outside the source tree for each round, so "." names the same inputs
        // every time and no round meets the results of another.
        TempDir out;
        std::vector<std::string> args = {"--apply", "--json",   "--force",  "--confidence",
                                         "unsure",  "--output", out.path(), "."};
        args.insert(args.end(), flags.begin(), flags.end());
        const RunResult run = apply(dir.path(), args);
        EXPECT_EQ(run.status, 0) << run.errors;
        for (const json::Value& line : json_lines(run.output)) {
            const std::string file = line["file"].text;
            EXPECT_EQ(line["status"].text, "converted") << file;
            // The tool runs on the source in its own encoding first, and only its output is
            // recoded. The expected bytes are thus built in separate steps from the tool, iconv
            // and sed.
            const std::string plain = tool_output(read_file(dir.file(file)), line["tool"].text,
                                                  limit_of(line), line["line_ends"].text);
            TempDir work;
            write_file(work.file("T"), plain);
            // ASCII text is valid UTF-8 with the same bytes, so iconv passes it through unchanged.
            // Any other reported name is given to iconv as it stands.
            const std::string from =
                line["encoding"].text == "UTF-8" || line["encoding"].text == "ASCII"
                    ? "UTF-8"
                    : line["encoding"].text;
            std::string cmd = recode ? "iconv -f " + from + " -t UTF-8 T" : "cat T";
            // Takes the carriage return off each line's end, so "abc\r\n" becomes "abc\n". It
            // comes after the recoding, when the text is no longer in its old encoding if one was
            // to be changed.
            if (lf) cmd += " | sed 's/\\r$//'";
            const RunResult expected = whichjoin_run::shell(work, cmd);
            // The target is read without dir.file(), because --output was given an absolute path
            // and the reported target begins with it.
            EXPECT_EQ(read_file(line["target"].text), expected.output) << file;
        }
    }
}

TEST(Apply, ResultsGoBesideOrIntoTheOutputFolderAndSourcesStayAsTheyWere) {
    // Root is needed to switch to another user, and the runs must not stay root, since root may
    // write in a folder whatever its permission bits say.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody on a read-only tree";
    TempDir dir;
    const auto samples = mixed(8);
    write_samples(dir.path() + "/ro", samples);
    ASSERT_EQ(
        whichjoin_run::shell(dir, "chmod 755 . && chmod -R a-w,a+rX ro && mkdir -m 777 out").status,
        0);
    // Taken after the chmod and compared at the very end, so it covers both the refused run and
    // the one that writes elsewhere.
    const auto before = snapshot(dir.file("ro"));
    RunOptions nobody;
    nobody.as_nobody = true;
    // Beside the sources: a read-only folder refuses every result.
    const RunResult beside = apply(dir.path(), {"--apply", "--confidence", "unsure", "ro"}, nobody);
    EXPECT_EQ(beside.status, 1);
    // Every sample is counted as failed, so the run goes on past the first refusal and reports the
    // whole tree.
    EXPECT_NE(beside.output.find("Failed: " + std::to_string(samples.size()) + " files"),
              std::string::npos)
        << beside.output;
    EXPECT_NE(beside.output.find("--output DIR writes elsewhere"), std::string::npos);
    // Into the output folder: the tree mirrored there.
    const RunResult out =
        apply(dir.path(), {"--apply", "--json", "--confidence", "unsure", "--output", "out", "ro"},
              nobody);
    EXPECT_EQ(out.status, 0) << out.errors;
    for (const json::Value& line : json_lines(out.output)) {
        const std::string file = line["file"].text;
        // The last character of the name gives way to "~" and the named folder is kept below the
        // output folder: ro/lf/GAPS.TXT goes to out/ro/lf/GAPS.TX~.
        EXPECT_EQ(line["target"].text, "out/" + file.substr(0, file.size() - 1) + "~");
        EXPECT_EQ(read_file(dir.file(line["target"].text)),
                  tool_output(read_file(dir.file(file)), line["tool"].text, limit_of(line),
                              line["line_ends"].text));
    }
    EXPECT_EQ(snapshot(dir.file("ro")), before);
}

TEST(Apply, AnExistingResultIsKeptUnlessForcedAndARerunSkipsTheDone) {
    TempDir dir;
    const auto samples = mixed(6);
    write_samples(dir.path(), samples);
    const std::vector<std::string> args = {"--apply", "--confidence", "unsure", "."};
    const RunResult first = apply(dir.path(), args);
    ASSERT_EQ(first.status, 0) << first.output;
    // Holds sources and results alike, so the comparisons with it below also show that no source
    // was touched and no extra file left behind.
    const auto done = snapshot(dir.path());

    // Everything done: nothing is written again.
    const RunResult again = apply(dir.path(), args);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.output.find("Converted 0 of "), std::string::npos) << again.output;
    EXPECT_NE(
        again.output.find("Skipped, done already: " + std::to_string(samples.size()) + " files"),
        std::string::npos)
        << again.output;
    EXPECT_EQ(snapshot(dir.path()), done);

    // A result older than its source is left, with the reason, until --force.
    const std::string target = dir.file("lf/GAPS.TX~");
    write_file(target, "mine");
    // Both times, access and modification, are set to the start of 1970, which makes the result
    // older than its source. Without this the file just written would be the newer one and could
    // pass for done.
    const timespec old[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), old, 0), 0);
    const RunResult kept = apply(dir.path(), args);
    // A result left out for this reason makes the status 1, whereas the files skipped as done in
    // the run before left it at 0.
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.output.find("Left out, result exists: 1 file\n  ./lf/GAPS.TXT:"),
              std::string::npos)
        << kept.output;
    EXPECT_EQ(read_file(target), "mine");
    const RunResult forced =
        apply(dir.path(), {"--apply", "--force", "--confidence", "unsure", "lf/GAPS.TXT"});
    EXPECT_EQ(forced.status, 0);
    // Forcing the one file is enough to bring the whole tree back to the bytes of the first run.
    EXPECT_EQ(snapshot(dir.path()), done);
}

TEST(Apply, FilesLeftAloneAreNamedWithTheirReason) {
    TempDir dir;
    const auto texts = mixed(30);
    write_file(dir.file("BOOK.TXT"), texts[0].bytes);
    write_file(dir.file("EMPTY.TXT"), "");
    // The length 6 is given because the literal holds NUL bytes; built from the pointer alone, the
    // string would end after "MZ".
    write_file(dir.file("PROG.EXE"), std::string("MZ\0\0\x01\x02", 6) + std::string(100, '\0'));
    write_file(dir.file("JOINED.TXT"),
               std::string(3000, 'a') + "\r\n" + std::string(2500, 'b') + "\r\n");
    write_file(dir.file("OLD.TX~"), "a result\r\n");
    write_file(dir.file("SHORT.TXT"), "Hello\r\nthere\r\n");
    // Run without --confidence, so the unsure SHORT.TXT is left out. The second run below accepts
    // unsure advice and converts it.
    const RunResult run = apply(dir.path(), {"--apply", "."});
    EXPECT_EQ(run.status, 1); // SHORT.TXT is left out
    for (const char* expected :
         {"Converted 1 of 6 files", "Skipped, nothing to do: 1 file\n  ./JOINED.TXT: nothing to do",
          "Skipped, a result already: 1 file\n  ./OLD.TX~: its name ends in ~",
          "Skipped, not text: 1 file\n  ./PROG.EXE: not a text file",
          "Skipped, empty: 1 file\n  ./EMPTY.TXT: the file is empty",
          "Left out, unsure: 1 file\n  ./SHORT.TXT: the advice is unsure"})
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
    EXPECT_EQ(read_file(dir.file("OLD.TX~")), "a result\r\n");

    const RunResult all = apply(dir.path(), {"--apply", "--json", "--confidence", "unsure", "."});
    // The status is 0 although most files were skipped: none of the reasons for skipping counts as
    // a failure.
    EXPECT_EQ(all.status, 0) << all.output;
    std::map<std::string, std::string> status;
    // A converted file has a null reason, which gives "converted/" with nothing after the slash.
    // The whole map is compared, so BOOK.TX~, made by the first run, has to appear as a seventh
    // file.
    for (const json::Value& line : json_lines(all.output))
        status[line["file"].text] =
            line["status"].text + "/" + (line["reason"].is_null() ? "" : line["reason"].text);
    EXPECT_EQ(status,
              (std::map<std::string, std::string>{{"./BOOK.TXT", "skipped/done already"},
                                                  {"./BOOK.TX~", "skipped/a result already"},
                                                  {"./OLD.TX~", "skipped/a result already"},
                                                  {"./EMPTY.TXT", "skipped/empty"},
                                                  {"./JOINED.TXT", "skipped/nothing to do"},
                                                  {"./PROG.EXE", "skipped/not text"},
                                                  {"./SHORT.TXT", "converted/"}}));
}

// A file named twice is converted once, under the first of its names.
TEST(Apply, NamesComeAsArgumentsOrNulSeparatedOnStandardInput) {
    TempDir dir;
    const auto samples = mixed(6);
    write_samples(dir.path(), samples);
    RunOptions o;
    // The 26 bytes are 11 and 13 characters of names with a NUL after each. The length has to be
    // spelled out, as the string would otherwise stop at the first NUL, and must be changed along
    // with the names.
    o.input = std::string("lf/GAPS.TXT\0cr/INDENT.TXT\0", 26);
    const RunResult run = apply(dir.path(),
                                {"--apply", "--json", "--confidence", "unsure", "--files0-from",
                                 "-", "crlf/JUST.TXT", "./crlf/JUST.TXT", "lf/../lf/GAPS.TXT"},
                                o);
    EXPECT_EQ(run.status, 0) << run.errors;
    // Five names are given for three files, two of them spelled in two ways. A file taken twice
    // would add its second spelling to the set and break the comparison.
    std::set<std::string> files;
    for (const json::Value& line : json_lines(run.output))
        files.insert(line["file"].text);
    // The arguments come first, then the names read.
    EXPECT_EQ(files,
              (std::set<std::string>{"lf/../lf/GAPS.TXT", "cr/INDENT.TXT", "crlf/JUST.TXT"}));
}

TEST(Apply, AWrongCommandLineEndsWithTwo) {
    TempDir dir;
    // Each case pairs a command line with a part of the message expected among the errors. 256 is
    // the first number past the allowed range, and "--output" stands last so that no value follows
    // it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--apply"}, "no file or folder named"},
        {{"--apply", "--bogus", "."}, "unknown option --bogus"},
        {{"--apply", "--limit", "256", "."}, "--limit takes a number from 0 to 255"},
        {{"--apply", "--tool", "sed", "."}, "--tool takes"},
        {{"--apply", "--tool", "lenjoin", "."}, "the Length rule needs --limit N"},
        {{"--apply", "--tool", "gapjoin", "--limit", "5", "."},
         "--limit goes with the Length rule"},
        {{"--apply", "--confidence", "maybe", "."}, "--confidence takes"},
        {{"--apply", "--jobs", "0", "."}, "--jobs takes"},
        {{"--apply", "--output"}, "--output needs a folder"},
    };
    for (const auto& [args, message] : cases) {
        const RunResult r = apply(dir.path(), args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.errors.find(message), std::string::npos) << r.errors;
    }
    const RunResult help = apply(dir.path(), {"--apply", "--help"});
    // Help that was asked for is a success and goes to the output, whereas the messages above are
    // looked for among the errors.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: whichjoin --apply"), std::string::npos);
}

} // namespace
