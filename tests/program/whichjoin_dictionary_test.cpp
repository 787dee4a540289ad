// whichjoin and the spelling dictionary under conditions that keep it from
// loading: too little memory, too few descriptors, files that are no
// dictionary. The run goes on without it, never crashes, keeps the
// library's messages off standard error, and the report says whether the
// dictionary was used.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>

#include "tests/support/run_process.hpp"
#include "tests/support/whichjoin_json.hpp"
#include "tests/support/whichjoin_run.hpp"
#include "tests/support/whichjoin_texts.hpp"

using namespace testing_support;
using namespace whichjoin_texts;
using namespace whichjoin_run;

namespace {

const char* const kInstalled = "/usr/share/hunspell/ru_RU";

using Flagged = std::vector<std::pair<int, std::string>>;

// A Russian text whose doubtful joins differ with the dictionary and
// without: it knows пьянка, and сине and зелёный but not синезелёный.
std::string joins_text() {
    return cp866("Первый абзац.\n\n"
                 "Была вчера пьян-\n"
                 "ка у соседей, и сине-\n"
                 "зелёный флаг висел над Иж-\n"
                 "Юпитером, кто-\n"
                 "то пел, мы шли к ре-\n"
                 "ке.\n");
}
const Flagged kWithDictionary = {{4, "синезелёный"}, {5, "ИжЮпитером"}, {6, "ктото"}};
const Flagged kWithout = {{3, "пьянка"}, {5, "ИжЮпитером"}, {6, "ктото"}};

Flagged flagged(const json::Value& v) {
    Flagged f;
    for (const json::Value& j : v["doubtful_joins"].items)
        f.emplace_back(static_cast<int>(j["line"].number), j["joined"].text);
    return f;
}

// The report tells the truth about the dictionary: named when its words
// decided, and otherwise null with the reason it could not be had.
// Returns that reason ("" when it was used).
std::string expect_truthful(const std::string& output) {
    const json::Value v = json::parse(output);
    EXPECT_EQ(v["joins"].number, 5);
    if (!v["dictionary"].is_null()) {
        EXPECT_TRUE(v["dictionary_failure"].is_null()) << output;
        EXPECT_EQ(flagged(v), kWithDictionary) << output;
        return "";
    }
    EXPECT_EQ(v["dictionary_failure"].kind, json::Value::String) << output;
    EXPECT_NE(v["dictionary_failure"].text, "");
    EXPECT_EQ(flagged(v), kWithout) << output;
    return v["dictionary_failure"].text;
}

// No crash, no abort, no line on standard error but whichjoin's own.
void expect_only_own_messages(const RunResult& r) {
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.errors;
    for (const std::string& line : lines_of(r.errors))
        EXPECT_EQ(line.rfind("whichjoin: ", 0), 0u) << line;
}

bool installed() {
    return file_exists(std::string(kInstalled) + ".aff") &&
           file_exists(std::string(kInstalled) + ".dic");
}

} // namespace

TEST(WhichjoinDictionary, EveryMemoryLimitGivesTheAdviceOrOutOfMemory) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit starves the sanitizer itself";
    if (!installed())
        GTEST_SKIP() << "hunspell-ru is not installed (scripts/install-deps test installs it)";
    TempDir dir;
    write_file(dir.file("d.txt"), joins_text());
    // Finely where the program itself barely starts, then through the
    // limits where the dictionary cannot load, crashes its library, and
    // loads.
    std::vector<long> limits_kb;
    for (long kb = 6144; kb < 7168; kb += 16)
        limits_kb.push_back(kb);
    for (long kb = 7168; kb <= 40960; kb += 512)
        limits_kb.push_back(kb);
    bool used = false, went_without = false;
    for (const long kb : limits_kb) {
        SCOPED_TRACE(kb);
        RunOptions o;
        o.address_space_limit = kb << 10;
        const auto r = whichjoin(dir, {"--json", "d.txt"}, o);
        if (r.status == 127) continue; // the dynamic loader could not map a library
        expect_only_own_messages(r);
        if (r.status != 0) {
            if (r.status == 1) {
                EXPECT_TRUE(r.errors == "whichjoin: out of memory\n" ||
                            r.errors == "whichjoin: d.txt: out of memory\n")
                    << r.errors;
            }
            continue;
        }
        EXPECT_EQ(r.errors, "");
        const std::string failure = expect_truthful(r.output);
        (failure.empty() ? used : went_without) = true;
    }
    EXPECT_TRUE(used);
    EXPECT_TRUE(went_without);
}

TEST(WhichjoinDictionary, TooFewDescriptorsGoWithoutItAndSaySo) {
    // The sanitizers' checks open a pipe of their own to test memory: with
    // no descriptor left for it they report type errors that are none.
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    if (!installed())
        GTEST_SKIP() << "hunspell-ru is not installed (scripts/install-deps test installs it)";
    TempDir dir;
    write_file(dir.file("d.txt"), joins_text());
    bool used = false, went_without = false;
    for (long files = 3; files <= 10; ++files) {
        SCOPED_TRACE(files);
        RunOptions o;
        o.open_files_limit = files;
        const auto r = whichjoin(dir, {"--json", "d.txt"}, o);
        if (r.status == 127) continue; // the dynamic loader could not open a library
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        const std::string failure = expect_truthful(r.output);
        if (!failure.empty()) {
            EXPECT_NE(failure.find("Too many open files"), std::string::npos) << failure;
        }
        (failure.empty() ? used : went_without) = true;
    }
    EXPECT_TRUE(used);
    EXPECT_TRUE(went_without);
}

TEST(WhichjoinDictionary, FilesThatAreNoDictionaryAreNotUsed) {
    TempDir dir;
    write_file(dir.file("d.txt"), joins_text());
    std::string noise;
    for (unsigned x = 12345; noise.size() < 5000;) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 16);
    }
    struct Case {
        const char* name;
        std::string aff, dic;
        const char* reason;
    };
    const Case cases[] = {
        {"noise", noise, noise.substr(100), "it lacks the commonest Russian words"},
        {"empty", "", "", "it lacks the commonest Russian words"},
        {"count", "SET UTF-8\n", "many\nи\nв\nне\nчто\nэто\nбыла\n",
         "it lacks the commonest Russian words"},
        {"english", "SET UTF-8\n", "2\nhello\nworld\n", "it lacks the commonest Russian words"},
        {"locked", "SET UTF-8\n", "1\nи\n", "cannot read its .dic file: Permission denied"},
    };
    ::chmod(dir.path().c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        write_file(path + ".aff", c.aff);
        write_file(path + ".dic", c.dic);
        RunOptions o;
        // Wide, so that the sentence stands on one line.
        o.env = {"WHICHJOIN_DICTIONARY=" + path, "COLUMNS=1000"};
        if (std::string(c.name) == "locked") {
            ::chmod((path + ".dic").c_str(), 0);
            o.as_nobody = true; // root reads it all the same
        }
        const auto json = whichjoin(dir, {"--json", "d.txt"}, o);
        ASSERT_EQ(json.status, 0) << json.errors;
        EXPECT_EQ(json.errors, "");
        EXPECT_EQ(expect_truthful(json.output), c.reason);
        const auto text = whichjoin(dir, {"d.txt"}, o);
        ASSERT_EQ(text.status, 0) << text.errors;
        EXPECT_EQ(text.errors, "");
        EXPECT_NE(text.output.find(std::string("3 doubtful (not checked against the dictionary ") +
                                   c.name + ": "),
                  std::string::npos)
            << text.output;
        EXPECT_EQ(text.output.find("(checked against"), std::string::npos) << text.output;
    }
}
