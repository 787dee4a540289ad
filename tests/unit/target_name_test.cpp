#include <gtest/gtest.h>

#include "io/target_name.hpp"

TEST(TargetName, LastCharacterGoesByTheNamesOwnBytes) {
    struct Case {
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {"BOOK.TXT", "BOOK.TX~"},
        {"A", "~"},
        {"", "~"},
        {"dir/a.txt", "dir/a.tx~"},
        {"книга", "книг~"},                            // a two-byte character goes whole
        {"\xaa\xad\xa8\xa3\xa0", "\xaa\xad\xa8\xa3~"}, // the same word in CP866: one byte
        {"\xe1\xa0\xa4", "~"},                         // CP866 "сад" is valid UTF-8 as a whole
        {"x\xe2\x82\xac", "x~"},                       // three-byte character
        {"x\xf0\x9f\x93\x96", "x~"},                   // four-byte character
        {"x\xa0", "x~"},                               // a stray continuation byte
        {"x\xe2\x82", "x\xe2~"},                       // a cut character: last byte only
        {"\xc0\xaf", "\xc0~"},                         // overlong form is not a character
        {"x\xed\xa0\x80", "x\xed\xa0~"},               // a surrogate is not a character
        {"\xff\xd1\x8f", "\xff\xd1~"},                 // invalid elsewhere: last byte only
    };
    for (const auto& c : cases)
        EXPECT_EQ(join::target_name(c.source), c.target) << c.source;
}
