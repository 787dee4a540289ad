#include <gtest/gtest.h>

#include "console/cp866_charset.hpp"
#include "tests/support/charsets.hpp"

namespace {

// One CP866 byte in `charset` as the C library's iconv converts it, "?"
// where the set has no such character.
std::string by_iconv(const char* charset, unsigned char byte) {
    const char in = static_cast<char>(byte);
    return testing_support::iconv_text(charset, "CP866", std::string_view(&in, 1)).value_or("?");
}

} // namespace

// The texts on a terminal: every CP866 byte as the host's iconv gives it in
// the terminal's set, whether the tables or iconv serve that set.
TEST(Cp866Charset, EveryByteAsIconvShowsIt) {
    struct Case {
        const char* charset; // the locale's, as nl_langinfo names it
        const char* shown;   // the set the bytes are shown in
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8"},           {"utf8", "UTF-8"}, {"KOI8-R", "KOI8-R"}, {"CP1251", "CP1251"},
        {"ISO-8859-5", "ISO-8859-5"}, // none of the tables': iconv
        {"KOI8-U", "KOI8-U"},         //
        {"ASCII", "ASCII"},           // nothing above 127: "?" for all of them
        {"NO-SUCH-SET", "UTF-8"},     // a set the host cannot convert to: UTF-8
    };
    for (const auto& c : cases) {
        const join::Cp866Charset cs(c.charset);
        EXPECT_FALSE(cs.identity()) << c.charset;
        for (unsigned b = 0; b < 256; ++b) {
            const auto u = static_cast<unsigned char>(b);
            const std::string want =
                b < 0x80 ? std::string(1, static_cast<char>(b)) : by_iconv(c.shown, u);
            EXPECT_EQ(cs.local(u), want) << c.charset << " byte " << b;
            if (want != "?") {
                EXPECT_EQ(cs.from_local(want), u) << c.charset << " byte " << b;
            }
        }
    }
    for (const char* cp866 : {"CP866", "IBM866", "866", "cp866"})
        EXPECT_TRUE(join::Cp866Charset(cp866).identity()) << cp866;
}
