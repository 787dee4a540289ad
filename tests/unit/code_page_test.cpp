/*
 * Checks the single-byte code page tables against iconv as an independent reference, byte by byte
 * and then as whole strings in both directions. A second test fixes what stands in for characters
 * or bytes that a page cannot express.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/support/charsets.hpp"
#include "text/code_page.hpp"
#include "text/utf8.hpp"

namespace {

struct Page {
    join::CodePage page;
    const char* iconv_name;
};
constexpr Page kPages[] = {
    {join::CodePage::Cp866, "CP866"},
    {join::CodePage::Koi8r, "KOI8-R"},
    {join::CodePage::Windows1251, "CP1251"},
};

// One byte of the page as the C library's iconv reads it, in UTF-8; empty
// where it has no character.
std::string by_iconv(const char* page, unsigned char byte) {
    const char in = static_cast<char>(byte);
    return testing_support::iconv_text("UTF-8", page, std::string_view(&in, 1)).value_or("");
}

} // namespace

TEST(CodePage, EveryByteRoundTripsAndMatchesIconv) {
    for (const Page& p : kPages) {
        // Characters met so far in this page. If two bytes shared one, byte_of() could give back
        // only one of them and the round trip would break.
        std::set<char32_t> seen;
        std::string all, all_utf8;
        for (unsigned b = 0; b < 256; ++b) {
            const auto u = static_cast<unsigned char>(b);
            const char32_t cp = join::code_point(u, p.page);
            // code_point() answers 0 for a byte with no character, but byte 0 really is U+0000, so
            // it alone is let through with a zero. A hole leaves the string empty, which is also
            // what by_iconv() returns for it.
            const std::string utf8 = cp || b == 0 ? [&] {
                std::string s;
                join::append_utf8(s, cp);
                return s;
            }()
                                                  : std::string();
            EXPECT_EQ(utf8, by_iconv(p.iconv_name, u)) << p.iconv_name << " byte " << b;
            if (b < 0x80) {
                EXPECT_EQ(static_cast<unsigned>(cp), b);
            }
            if (!cp && b) {
                // No character there: it reads as U+FFFD and nothing writes it.
                EXPECT_EQ(join::page_to_utf8(std::string(1, static_cast<char>(b)), p.page),
                          "\xef\xbf\xbd");
                continue;
            }
            EXPECT_TRUE(seen.insert(cp).second) << p.iconv_name << ": two bytes for one character";
            EXPECT_EQ(join::byte_of(cp, p.page), static_cast<int>(b)) << p.iconv_name << " " << b;
            // Only bytes that have a character are gathered. A hole would turn into U+FFFD and
            // could not come back as the same byte.
            all += static_cast<char>(b);
            all_utf8 += utf8;
        }
        EXPECT_EQ(join::page_to_utf8(all, p.page), all_utf8) << p.iconv_name;
        EXPECT_EQ(join::utf8_to_page(all_utf8, p.page), all) << p.iconv_name;
    }
}

TEST(CodePage, WhatAPageLacksIsAQuestionMark) {
    struct Case {
        const char* utf8;
        std::optional<join::CodePage> page;
        const char* bytes;
    };
    // A missing character costs one question mark however many UTF-8 bytes it has: the euro sign
    // has three. In the last row 0xD0 announces a second byte but 0x41 cannot be one, so 0xD0
    // alone is replaced and the A survives.
    const Case cases[] = {
        {"Ж€x", join::CodePage::Cp866, "\x86?x"},          // no euro sign in CP866
        {"Ж€x", join::CodePage::Windows1251, "\xc6\x88x"}, // Windows-1251 has one
        {"Ж€x", join::CodePage::Koi8r, "\xf6?x"},          //
        {"Жx", std::nullopt, "?x"},                        // ASCII: no page at all
        {"a\xd0\x41\xff", join::CodePage::Cp866, "a?A?"},  // bytes that are not UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(join::utf8_to_page(c.utf8, c.page), c.bytes) << c.utf8;
    // With no page, bytes above 127 have no meaning, even 0x86, which is a letter in CP866.
    EXPECT_EQ(join::page_to_utf8("\x86\xff", std::nullopt), "\xef\xbf\xbd\xef\xbf\xbd");
    // -1 lies outside 0 to 255, so it cannot be mistaken for a byte.
    EXPECT_EQ(join::byte_of(0x20AC, join::CodePage::Cp866), -1);
}
