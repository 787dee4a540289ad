/*
 * Checks that the spellings of a character set's name lead to one Charset value, whatever their
 * case or punctuation, and that names outside the known sets give Other.
 */
#include <gtest/gtest.h>

#include "text/charset_name.hpp"

TEST(CharsetName, OneReadingOfEveryName) {
    using join::Charset;
    struct Case {
        const char* name;
        Charset charset;
    };
    // The rows for Other include near misses. "CP8660" begins with a known name and the long one
    // ends with "UTF-8", so matching by prefix or by substring would fail here. KOI8-U must
    // likewise stay apart from KOI8-R.
    const Case cases[] = {
        {"UTF-8", Charset::Utf8},
        {"utf8", Charset::Utf8},
        {"UTF8", Charset::Utf8},
        {"utf-8", Charset::Utf8},
        {"CP866", Charset::Cp866},
        {"cp866", Charset::Cp866},
        {"IBM866", Charset::Cp866},
        {"IBM-866", Charset::Cp866},
        {"866", Charset::Cp866},
        {"csIBM866", Charset::Cp866},
        {"KOI8-R", Charset::Koi8r},
        {"koi8r", Charset::Koi8r},
        {"CP1251", Charset::Windows1251},
        {"windows-1251", Charset::Windows1251},
        {"WINDOWS-1251", Charset::Windows1251},
        {"ANSI_X3.4-1968", Charset::Ascii}, // the C locale's set, as glibc names it
        {"ASCII", Charset::Ascii},
        {"US-ASCII", Charset::Ascii},
        {"ISO-8859-5", Charset::Other},
        {"KOI8-U", Charset::Other},
        {"UTF-16", Charset::Other},
        {"CP8660", Charset::Other},
        {"a name longer than any of them, UTF-8", Charset::Other},
        {"", Charset::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(join::charset_named(c.name), c.charset) << c.name;
    // The yes-or-no helpers must accept the aliases too, not just the main spelling.
    EXPECT_TRUE(join::charset_is_utf8("utf8"));
    EXPECT_TRUE(join::charset_is_cp866("IBM866"));
    EXPECT_FALSE(join::charset_is_cp866("UTF-8"));
}
