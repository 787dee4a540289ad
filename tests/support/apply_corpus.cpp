/*
 * Makes the texts that whichjoin is run on, and gets the tools' own results for them. mixed builds
 * the samples in memory and write_samples lays them out under a folder, where apply can run
 * whichjoin. tool_output runs a single tool on given bytes in a fresh directory, so its files
 * never mix with the samples. json_lines and temporaries then examine what a run printed and what
 * it left on disk.
 */
#include "tests/support/apply_corpus.hpp"

#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/tool_runs.hpp"
#include "tests/support/whichjoin_run.hpp"
#include "tests/support/whichjoin_texts.hpp"

namespace apply_corpus {

namespace wt = whichjoin_texts;
using namespace testing_support;

std::vector<Sample> mixed(int paragraphs) {
    const auto ps = wt::paragraphs(paragraphs);
    const std::pair<wt::Style, const char*> styles[] = {{wt::Style::EmptyLines, "GAPS"},
                                                        {wt::Style::Indented, "INDENT"},
                                                        {wt::Style::Both, "BOTH"},
                                                        {wt::Style::Justified, "JUST"},
                                                        {wt::Style::Ragged, "RAGGED"}};
    const std::pair<wt::Ends, const char*> ends[] = {
        {wt::Ends::CrLf, "crlf"}, {wt::Ends::Lf, "lf"}, {wt::Ends::Cr, "cr"}};
    std::vector<Sample> out;
    int width = 58;
    for (const auto& [style, sname] : styles) {
        for (const auto& [end, ename] : ends) {
            out.push_back(
                {std::string(ename) + "/" + sname + ".TXT", wt::wrapped(ps, style, end, width)});
            // The width grows by 2 and starts again after 72: the fifteen samples of the loop use
            // 58 to 72, then 58 to 70.
            width = width == 72 ? 58 : width + 2;
        }
    }
    // A Ctrl-Z ends the text for the screen tools; the bytes after it are data to the others.
    out.push_back({"crlf/deep/CTRLZ.TXT",
                   wt::wrapped(ps, wt::Style::Indented, wt::Ends::CrLf, 64) + "\x1a  tail\r\n"});
    out.push_back({"lf/deep/CTRLZ.TXT",
                   wt::wrapped(ps, wt::Style::Indented, wt::Ends::Lf, 64) + "\x1a  tail\n"});
    // A lone LF inside a CR LF text, and a lone CR inside an LF one.
    std::string mixed_ends = wt::wrapped(ps, wt::Style::Indented, wt::Ends::CrLf, 60);
    // The + 2 steps over the first CR LF, so the insertion begins the second line. This relies on
    // the text having a CR LF.
    mixed_ends.insert(mixed_ends.find("\r\n") + 2, "  lone\nlf\r\n");
    out.push_back({"crlf/MIXED.TXT", mixed_ends});
    std::string lone_cr = wt::wrapped(ps, wt::Style::Indented, wt::Ends::Lf, 60);
    // These bytes put a CR inside a line, two before an LF, and three in a row before a letter.
    // The text then ends in two CRs with no LF after them.
    lone_cr.insert(lone_cr.find('\n') + 1, "  lone\rcr\r\r\n\r\n  more\r\r\rx\n");
    out.push_back({"lf/LONECR.TXT", lone_cr + "  the end\r\r"});
    return out;
}

void write_samples(const std::string& folder, const std::vector<Sample>& samples) {
    for (const Sample& s : samples) {
        const std::string path = folder + "/" + s.path;
        // Folders that already exist are no error here, so samples may share them and come in any
        // order.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        write_file(path, s.bytes);
    }
}

std::string tool_output(const std::string& source_bytes, const std::string& tool, int limit,
                        const std::string& line_ends) {
    TempDir dir;
    std::string name = "T.TXT";
    write_file(dir.file(name), source_bytes);
    if (tool == "indjoin-screen" && (line_ends == "LF" || line_ends == "mixed")) {
        // sed replaces any run of CRs at a line's end with a single one, so "a\n" and "a\r\r\n"
        // both become "a\r\n". LC_ALL=C makes it work on bytes whatever the character set, and set
        // -C refuses to overwrite an existing C.TXT.
        const RunResult r =
            whichjoin_run::shell(dir, "(set -C && LC_ALL=C sed 's/\\r*$/\\r/' T.TXT > C.TXT)");
        EXPECT_EQ(r.status, 0) << r.errors;
        name = "C.TXT";
    }
    const RunResult r =
        run_tool_in(built_tool(tool), dir.path(), {name}, {}, std::to_string(limit));
    EXPECT_EQ(r.status, 0) << tool << ": " << r.output;
    // The target is named after the file that was really read, with the last character replaced:
    // T.TXT gives T.TX~, and the converted copy C.TXT gives C.TX~.
    return read_file(dir.file(name.substr(0, name.size() - 1) + "~"));
}

std::vector<json::Value> json_lines(const std::string& output) {
    std::vector<json::Value> out;
    for (const std::string& line : whichjoin_run::lines_of(output))
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// The arguments come without the program, which is put in front here. The directory and the
// capture of standard error override what the caller set in options; its other fields stay.
RunResult apply(const std::string& dir, std::vector<std::string> args, RunOptions options) {
    args.insert(args.begin(), whichjoin_run::whichjoin_bin());
    options.cwd = dir;
    options.capture_stderr = true;
    return run_process(args, options);
}

std::vector<std::string> temporaries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string base = e.path().filename().string();
        // Both conditions must hold: ".A.TXT.whichjoin-1" is listed, "A.whichjoin-1" is not. The
        // order of the list is the directory iterator's, which is unspecified.
        if (base[0] == '.' && base.find(".whichjoin-") != std::string::npos)
            out.push_back(std::filesystem::relative(e.path(), dir).string());
    }
    return out;
}

} // namespace apply_corpus
