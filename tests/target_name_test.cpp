#include <gtest/gtest.h>

#include "target_name.hpp"

TEST(TargetName, LastCharacterGoes) {
    struct Case {
        const char* source;
        bool utf8;
        const char* target;
    };
    const Case cases[] = {
        {"BOOK.TXT", false, "BOOK.TX~"},
        {"A", false, "~"},
        {"", false, "~"},
        {"dir/a.txt", true, "dir/a.tx~"},
        {"книга", true, "книг~"},          // a two-byte character goes whole
        {"книга", false, "книг\xd0~"},     // in a single-byte locale, one byte
        {"x\xe2\x82\xac", true, "x~"},     // three-byte character
        {"x\xf0\x9f\x93\x96", true, "x~"}, // four-byte character
        {"x\xa0", true, "x~"},             // a stray continuation byte is one byte
        {"x\xe2\x82", true, "x\xe2~"},     // a cut character: last byte only
        {"\xc0\xaf", true, "\xc0~"},       // overlong form is not a character
    };
    for (const auto& c : cases)
        EXPECT_EQ(join::target_name(c.source, c.utf8), c.target) << c.source;
}
