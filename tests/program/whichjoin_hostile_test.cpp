// whichjoin on input and conditions that used to hang or abort it: NUL bytes
// anywhere, too little memory or too few threads, a system without iconv.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/built_tools.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_json.hpp"
#include "tests/support/whichjoin_run.hpp"
#include "tests/support/whichjoin_texts.hpp"

using namespace testing_support;
using namespace whichjoin_texts;
using namespace whichjoin_run;

namespace {

const char* const kNotText = "not a text file (it holds NUL or other control bytes)";

// No abort, no "terminate called": an exit status of 0 or 1, and a message
// of one line for each file that failed.
void expect_no_abort(const RunResult& r) {
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.errors;
    EXPECT_EQ(r.errors.find("terminate"), std::string::npos) << r.errors;
    for (const std::string& line : lines_of(r.errors))
        EXPECT_EQ(line.rfind("whichjoin: ", 0), 0u) << line;
}

} // namespace

TEST(WhichjoinHostile, ANulAnywhereEndsTheReadingAtOnce) {
    TempDir dir;
    const std::string text = wrapped(paragraphs(700), Style::EmptyLines, Ends::Lf, 60);
    ASSERT_GT(text.size(), 63000u);
    // A text, then 2 GB of NUL bytes that the file system does not store.
    write_file(dir.file("sparse.txt"), text);
    ASSERT_EQ(::truncate(dir.file("sparse.txt").c_str(), off_t{2} << 30), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("Z.TXT").c_str()), 0);
    // One NUL far into a text.
    write_file(dir.file("one.txt"), text + std::string(1, '\0') + text);
    RunOptions o;
    o.kill_after_ms = 60000; // a run that never ends fails here, not by a hang
    for (const char* name : {"Z.TXT", "sparse.txt", "one.txt"}) {
        SCOPED_TRACE(name);
        const auto r = whichjoin(dir, {name}, o);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, std::string("whichjoin: ") + name + ": " + kNotText + "\n");
        EXPECT_EQ(r.output, "");
    }
    // Through a pipe too.
    RunOptions piped = o;
    piped.input = text + std::string(1, '\0') + "after";
    const auto r = whichjoin(dir, {"/dev/stdin"}, piped);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, std::string("whichjoin: /dev/stdin: ") + kNotText + "\n");
}

TEST(WhichjoinHostile, OutOfMemoryIsAMessageNamingTheFile) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit starves the sanitizer itself";
    TempDir dir;
    write_file(dir.file("BOOK.TXT"), cp866("Это книга.\nЕщё одна строка.\n"));
    // From too little to load the program's libraries up to enough: every
    // limit ends in the report or in messages of one line, never an abort.
    bool short_of_memory = false;
    for (long kb = 6144; kb <= 16384; kb += 256) {
        SCOPED_TRACE(kb);
        RunOptions o;
        o.address_space_limit = kb << 10;
        const auto r = whichjoin(dir, {"--json", "BOOK.TXT", "missing.txt"}, o);
        if (r.status == 127) continue; // the dynamic loader could not map a library
        expect_no_abort(r);
        EXPECT_EQ(r.status, 1);
        // The next file is still looked at (and may be short of memory too).
        const auto lines = lines_of(r.errors);
        ASSERT_GE(lines.size(), 1u);
        ASSERT_LE(lines.size(), 2u) << r.errors;
        if (lines.size() == 2) {
            EXPECT_EQ(lines[0], "whichjoin: BOOK.TXT: out of memory");
            short_of_memory = true;
            const auto out = lines_of(r.output);
            ASSERT_FALSE(out.empty());
            const json::Value failed = json::parse(out[0]);
            EXPECT_EQ(failed["error"].text, "out of memory");
        }
        EXPECT_EQ(lines.back().rfind("whichjoin: missing.txt: ", 0), 0u) << lines.back();
    }
    EXPECT_TRUE(short_of_memory);
}

TEST(WhichjoinHostile, EveryMemoryLimitEndsInAReportOrAMessage) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit starves the sanitizer itself";
    TempDir dir;
    // A large file (read in parts by threads, with large tables) and a small one.
    std::string big;
    while (big.size() < (std::size_t{40} << 20))
        big += wrapped(paragraphs(400), Style::Ragged, Ends::CrLf, 64);
    write_file(dir.file("big.txt"), big);
    write_file(dir.file("small.txt"), wrapped(paragraphs(20), Style::EmptyLines, Ends::Lf, 60));
    for (const long mb : {8l, 16l, 24l, 32l, 48l, 64l, 96l}) {
        SCOPED_TRACE(mb);
        RunOptions o;
        o.address_space_limit = mb << 20;
        const auto r = whichjoin(dir, {"--json", "big.txt", "small.txt"}, o);
        expect_no_abort(r);
        // One JSON line each, a report or the reason there is none.
        const auto lines = lines_of(r.output);
        ASSERT_EQ(lines.size(), 2u) << r.output << r.errors;
        EXPECT_EQ(json::parse(lines[0])["file"].text, "big.txt");
        EXPECT_EQ(json::parse(lines[1])["file"].text, "small.txt");
    }
}

TEST(WhichjoinHostile, NoThreadToBeHadIsAMessage) {
    if (kAddressSanitizer) GTEST_SKIP() << "the leak checker needs a thread of its own";
    TempDir dir;
    std::string big;
    while (big.size() < (std::size_t{24} << 20))
        big += wrapped(paragraphs(400), Style::Ragged, Ends::CrLf, 64);
    write_file(dir.file("big.txt"), big);
    // One process for the user, this one: no thread can start.
    RunOptions o;
    o.as_nobody = true;
    o.cwd = dir.path();
    o.capture_stderr = true;
    const auto r =
        run_process({"/usr/bin/prlimit", "--nproc=1:1", whichjoin_bin(), "--json", "big.txt"}, o);
    expect_no_abort(r);
    EXPECT_EQ(lines_of(r.output).size(), 1u) << r.errors;
}

TEST(WhichjoinHostile, NoIconvNeededForTheTextsEncodings) {
    TempDir dir;
    // A KOI8-R text with a doubtful join: the encoding and the words come
    // from the code-page tables.
    std::string text = wrapped(paragraphs(30), Style::EmptyLines, Ends::Lf, 60);
    text += cp866("\nМы кое-\nкак дошли.\n");
    // paragraphs() gives CP866: iconv the program makes it KOI8-R.
    write_file(dir.file("cp866.txt"), text);
    const auto conv = shell(dir, "iconv -f CP866 -t KOI8-R cp866.txt > koi8.txt");
    ASSERT_EQ(conv.status, 0) << conv.errors;
    RunOptions o;
    o.env = {std::string("LD_PRELOAD=") + built_tools::no_iconv_library, "LC_ALL=C.UTF-8",
             "ASAN_OPTIONS=verify_asan_link_order=0"};
    const auto r = whichjoin(dir, {"--json", "koi8.txt"}, o);
    ASSERT_EQ(r.status, 0) << r.errors;
    const json::Value v = json::parse(r.output);
    EXPECT_EQ(v["encoding"].text, "KOI8-R");
    ASSERT_EQ(v["doubtful_joins"].items.size(), 1u) << r.output;
    EXPECT_EQ(v["doubtful_joins"].items[0]["joined"].text, "коекак");
    // The report for people shows the words in the terminal's UTF-8.
    const auto people = whichjoin(dir, {"koi8.txt"}, o);
    EXPECT_NE(
        people.output.find("koi8.txt:" + std::to_string(static_cast<int>(v["lines"].number) - 1) +
                           ": кое- как -> коекак"),
        std::string::npos)
        << people.output;
}

TEST(WhichjoinHostile, DoubtfulJoinsAgainstTheDictionary) {
    if (!file_exists("/usr/share/hunspell/ru_RU.dic"))
        GTEST_SKIP() << "hunspell-ru is not installed (scripts/install-deps test installs it)";
    TempDir dir;
    write_file(dir.file("d.txt"), cp866("Первый абзац.\n\n"
                                        "Была вчера пьян-\n"           // 3: a noun: fine
                                        "ка у соседей, и сине-\n"      // 4: both halves words
                                        "зелёный флаг висел над Иж-\n" // 5: a capital after
                                        "Юпитером, кто-\n"             // 6: a particle
                                        "то пел, мы шли к ре-\n"       // 7: a plain split
                                        "ке.\n"));
    struct Case {
        const char* dictionary; // WHICHJOIN_DICTIONARY, or nullptr for the installed one
        std::vector<std::pair<int, std::string>> flagged;
    };
    const Case cases[] = {
        {nullptr, {{4, "синезелёный"}, {5, "ИжЮпитером"}, {6, "ктото"}}},
        {"", {{3, "пьянка"}, {5, "ИжЮпитером"}, {6, "ктото"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dictionary ? "no dictionary" : "the dictionary");
        RunOptions o;
        if (c.dictionary) o.env = {std::string("WHICHJOIN_DICTIONARY=") + c.dictionary};
        const auto r = whichjoin(dir, {"--json", "d.txt"}, o);
        ASSERT_EQ(r.status, 0) << r.errors;
        const json::Value v = json::parse(r.output);
        EXPECT_EQ(v["joins"].number, 5);
        std::vector<std::pair<int, std::string>> flagged;
        for (const json::Value& j : v["doubtful_joins"].items)
            flagged.emplace_back(static_cast<int>(j["line"].number), j["joined"].text);
        EXPECT_EQ(flagged, c.flagged);
        EXPECT_EQ(v["dictionary"].is_null(), c.dictionary != nullptr);
    }
}
