#include <gtest/gtest.h>

#include "console/cp866_charset.hpp"
#include "text_screen/key_decoder.hpp"

using join::Key;

namespace {

// Feeds bytes; returns the keys as text: characters as their CP866 byte,
// controls as <n>.
std::string decode(const std::string& bytes, const std::string& charset = "UTF-8",
                   int erase = 0x7f) {
    join::Cp866Charset cs(charset);
    join::KeyDecoder d(cs, charset == "UTF-8", erase);
    std::string out;
    for (char c : bytes) {
        if (auto k = d.feed(static_cast<unsigned char>(c))) {
            if (k->kind == Key::Kind::Character)
                out += static_cast<char>(k->byte);
            else
                out += "<" + std::to_string(k->byte) + ">";
        }
    }
    if (d.escape_pending()) out += "<" + std::to_string(d.escape_alone().byte) + ">";
    return out;
}

} // namespace

TEST(KeyDecoder, Table) {
    struct Case {
        std::string bytes;
        std::string keys;
    };
    const Case cases[] = {
        {"ab", "ab"},
        {"\r", "<13>"},
        {"\r\n", "<13>"}, // CR LF is one Enter
        {"\n", "<13>"},   // as is LF alone
        {"\r\r", "<13><13>"},
        {"\x7f", "<8>"}, // the erase character is Backspace
        {"\x08", "<8>"},
        {"\x1b[A\x1b[1;5C\x1bOP", ""}, // arrows and function keys vanish whole
        {"\x1b[15~x", "x"},
        {"\x1b", "<27>"}, // Esc alone
        {"\x04\x06\x13\x01", "<4><6><19><1>"},
        {"\xd0\x9a\xd0\xbd", "\x8a\xad"}, // "Кн" in UTF-8 gives its CP866 bytes
        {"\xe2\x82\xac", ""},             // the euro sign has no CP866 byte
        {"\xd0x", "x"},                   // a broken character is dropped
        {"\xe2\x94\x80", "\xc4"},         // a box-drawing line is a CP866 character
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoder, SingleByteLocale) {
    // KOI8-R "К" (0xEB) is CP866 0x8A.
    EXPECT_EQ(decode("\xeb", "KOI8-R"), "\x8a");
    EXPECT_EQ(decode("\x8a", "CP866"), "\x8a");
}

TEST(KeyDecoder, OtherEraseCharacter) {
    EXPECT_EQ(decode("\x08\x7f", "UTF-8", 8), "<8><8>");
}
