// The manual pages as a reader gets them: through man in the C locale (a
// minimal system's default) and in a UTF-8 one, and through mandoc.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/built_tools.hpp"
#include "tests/support/run_process.hpp"

using namespace testing_support;

namespace {

// Text without the overstrike that marks bold and underlined letters.
std::string plain(const std::string& shown) {
    std::string text;
    for (const char c : shown) {
        if (c == '\b') {
            if (!text.empty()) text.pop_back();
        } else {
            text += c;
        }
    }
    return text;
}

bool is_ascii(const std::string& text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

TEST(ManualPages, CyrillicTextsDegradeCleanlyWhereTheLocaleHasNone) {
    struct Case {
        const char* label;
        std::vector<std::string> command; // the page's path follows
        std::vector<std::string> env;
        bool cyrillic; // the output shows Cyrillic letters, so no word on how to see them
    };
    const std::vector<std::string> c_locale = {"LC_ALL=C", "LANG=C", "MANWIDTH=80"};
    const std::vector<std::string> utf8_locale = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "MANWIDTH=80"};
    const Case cases[] = {
        {"man, C locale", {"/usr/bin/man", "-l"}, c_locale, false},
        {"man, UTF-8 locale", {"/usr/bin/man", "-l"}, utf8_locale, true},
        {"mandoc, C locale", {"/usr/bin/mandoc"}, c_locale, false},
    };
    for (const auto& program : built_tools::programs) {
        const std::string name = program.name;
        const std::string page = std::string(built_tools::manual_pages) + "/" + name + ".1";
        const std::string how = "LANG=C.UTF-8 man " + name;
        for (const auto& c : cases) {
            const std::string what = name + ", " + c.label;
            std::vector<std::string> argv = c.command;
            argv.push_back(page);
            RunOptions options;
            options.env = c.env;
            options.capture_stderr = true;
            const auto r = run_process(argv, options);
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_EQ(r.errors, "") << what; // no warning of a missing character
            const std::string text = plain(r.output);
            EXPECT_NE(text.find("NAME"), std::string::npos) << what;
            if (c.cyrillic) {
                EXPECT_EQ(text.find(how), std::string::npos) << what;
                EXPECT_FALSE(is_ascii(text)) << what;
            } else {
                EXPECT_NE(text.find(how), std::string::npos) << what << ":\n" << text;
                EXPECT_TRUE(is_ascii(text)) << what;
            }
        }
    }
    // Under man-db the letters are transliterated, not dropped: the name prompt.
    RunOptions options;
    options.env = c_locale;
    const std::string page = std::string(built_tools::manual_pages) + "/lenjoin.1";
    EXPECT_NE(
        plain(run_process({"/usr/bin/man", "-l", page}, options).output).find("Vvedite imya fayla"),
        std::string::npos);
}
