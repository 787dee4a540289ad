#include <gtest/gtest.h>

#include <cstdint>

#include "text/utf8.hpp"

namespace {

std::string encoded(char32_t cp) {
    std::string out;
    join::append_utf8(out, cp);
    return out;
}

} // namespace

TEST(Utf8, StrictDecoding) {
    struct Case {
        const char* bytes;
        std::uint32_t cp;   // U+FFFD where the start is no character
        std::size_t length; // 0: no valid character starts there
    };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xd0\x96", 0x416, 2},            // Ж
        {"\xe2\x82\xac", 0x20AC, 3},       // the euro sign
        {"\xef\xbf\xbd", 0xFFFD, 3},       // U+FFFD itself is a character
        {"\xf0\x9f\x98\x80", 0x1F600, 4},  // past the basic plane
        {"\xc2\x80", 0x80, 2},             // the smallest of each length
        {"\xe0\xa0\x80", 0x800, 3},        //
        {"\xf0\x90\x80\x80", 0x10000, 4},  //
        {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4}, // the largest code point
        {"\xed\x9f\xbf", 0xD7FF, 3},       // just below the surrogates
        {"\xee\x80\x80", 0xE000, 3},       // just above them
        {"\xc0\x80", 0xFFFD, 0},           // overlong forms
        {"\xc1\xbf", 0xFFFD, 0},           //
        {"\xe0\x80\x80", 0xFFFD, 0},       //
        {"\xe0\x9f\xbf", 0xFFFD, 0},       //
        {"\xf0\x80\x80\x80", 0xFFFD, 0},   //
        {"\xf0\x8f\xbf\xbf", 0xFFFD, 0},   //
        {"\xed\xa0\x80", 0xFFFD, 0},       // surrogates
        {"\xed\xbf\xbf", 0xFFFD, 0},       //
        {"\xf4\x90\x80\x80", 0xFFFD, 0},   // past U+10FFFF
        {"\xf5\x80\x80\x80", 0xFFFD, 0},   //
        {"\xff", 0xFFFD, 0},               //
        {"\xd0", 0xFFFD, 0},               // truncated
        {"\xe2\x82", 0xFFFD, 0},           //
        {"\xf0\x9f\x98", 0xFFFD, 0},       //
        {"\x80", 0xFFFD, 0},               // a continuation byte alone
        {"\xd0\x41", 0xFFFD, 0},           // a lead byte without its continuation
        {"\xe2\x28\xa1", 0xFFFD, 0},       //
        {"\xd0\x96\xd0", 0x416, 2},        // only the character at the start counts
    };
    for (const auto& c : cases) {
        const std::string_view s(c.bytes);
        EXPECT_EQ(join::utf8_length(s), c.length) << c.bytes;
        std::size_t n = 0;
        EXPECT_EQ(static_cast<std::uint32_t>(join::decode_utf8(s, &n)), c.cp) << c.bytes;
        EXPECT_EQ(n, c.length ? c.length : 1) << c.bytes;
        EXPECT_EQ(join::valid_utf8(s), c.length == s.size()) << c.bytes;
    }
}

TEST(Utf8, EveryCodePointRoundTrips) {
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string s = encoded(cp);
        std::size_t n = 0;
        ASSERT_EQ(static_cast<std::uint32_t>(join::decode_utf8(s, &n)), cp) << std::hex << cp;
        ASSERT_EQ(n, s.size()) << std::hex << cp;
        ASSERT_EQ(join::utf8_sequence_length(static_cast<unsigned char>(s[0])), s.size());
        ASSERT_EQ(s.size(), cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u);
    }
}

TEST(Utf8, LeadAndContinuationBytes) {
    for (unsigned b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(b);
        const std::size_t want = b < 0x80                 ? 1
                                 : b >= 0xC2 && b <= 0xDF ? 2
                                 : b >= 0xE0 && b <= 0xEF ? 3
                                 : b >= 0xF0 && b <= 0xF4 ? 4
                                                          : 0;
        EXPECT_EQ(join::utf8_sequence_length(u), want) << b;
        EXPECT_EQ(join::utf8_continuation(u), b >= 0x80 && b <= 0xBF) << b;
    }
}

TEST(Utf8, CharactersAndCuts) {
    const std::string s = "a\xd0\x96\xe2\x82\xac"; // a, Ж, €
    EXPECT_EQ(join::utf8_characters(s), 3u);
    EXPECT_EQ(join::utf8_characters(""), 0u);
    const std::size_t cuts[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}};
    for (const auto& [at, cut] : cuts)
        EXPECT_EQ(join::utf8_cut_before(s, at), cut) << at;
    // Continuation bytes with no lead before them: back to the start.
    EXPECT_EQ(join::utf8_cut_before("\x80\x80\x80", 2), 0u);
}
