// The word sets of the doubtful-join check are exact: a word that never
// stood in the text is never found, however many words did, and a text with
// more distinct words than the budget says so. Of the plain words, only
// those the check may ask about are kept.

#include <gtest/gtest.h>

#include <string>

#include "advisor/hyphens/language.hpp"
#include "advisor/hyphens/word_index.hpp"
#include "advisor/scan/encoding.hpp"

namespace {

const whichjoin::Encoding kCp866 = whichjoin::Encoding::Cp866;

// The n-th of many distinct made-up words of small Latin letters, which
// end like the particle -то (the words the check asks about).
std::string word(unsigned n, char first = 'a') {
    std::string w = std::string(1, first) + "x";
    for (; n > 0; n /= 26)
        w += static_cast<char>('a' + n % 26);
    return w + whichjoin::from_utf8("то", kCp866);
}

} // namespace

TEST(WhichjoinWords, NoWordIsFoundThatNeverStood) {
    const whichjoin::Letters letters(kCp866);
    whichjoin::WordIndex index(letters);
    // 400 000 distinct words, a quarter of them in hyphenated pairs, a few to a line.
    constexpr unsigned kWords = 400000;
    for (unsigned n = 0; n < kWords; n += 4)
        index.add_line(word(n) + " " + word(n + 1) + ", " + word(n + 2) + "-" + word(n + 3) + ".",
                       false, false);
    EXPECT_FALSE(index.full());
    for (unsigned n = 0; n < kWords; n += 997) {
        EXPECT_TRUE(index.has_word(word(n)));
        EXPECT_TRUE(index.has_word(word(n, 'A'))) << "case-blind";
    }
    EXPECT_TRUE(index.has_hyphenated(word(2) + "-" + word(3)));
    // Words of the same shape that never stood: none is found.
    unsigned found = 0;
    for (unsigned n = 0; n < 20000; ++n)
        found += (index.has_word(word(n, 'z')) ? 1u : 0u) +
                 (index.has_hyphenated(word(n, 'z') + "-" + word(n)) ? 1u : 0u);
    EXPECT_EQ(found, 0u);
}

TEST(WhichjoinWords, ABudgetTooSmallForTheWordsIsSaid) {
    const whichjoin::Letters letters(kCp866);
    whichjoin::WordIndex index(letters, true, std::size_t{1} << 20, std::size_t{1} << 20);
    for (unsigned n = 0; n < 200000; ++n)
        index.add_line(word(n), false, false);
    EXPECT_TRUE(index.full());
    EXPECT_TRUE(index.has_word(word(0)));
}

TEST(WhichjoinWords, KeepsThePlainWordsTheCheckAsksAbout) {
    const whichjoin::Letters letters(kCp866);
    whichjoin::WordIndex index(letters);
    auto cp = [](const char* utf8) { return whichjoin::from_utf8(utf8, kCp866); };
    // Each word twice in the text, once where it is kept; the line's first
    // word is left out after a split hyphen, its last one before one.
    index.add_line(cp("(Какойто) сидел, КОЕКАК ПиксельВоксель! ВОПЕРВЫХ стол"), false, false);
    index.add_line(cp("ктонибудь из-за, во-первых дом-"), false, true);
    index.add_line(cp("вопервых, давайка изза таки нибудь"), true, false);
    const struct {
        const char* word;
        bool kept;
    } cases[] = {
        {"какойто", true},   {"КОЕКАК", true}, {"пиксельвоксель", true}, {"ктонибудь", true},
        {"давайка", true},   {"изза", false},  {"таки", true},           {"нибудь", true},
        {"сидел", false},    {"стол", false},  {"ПИКСЕЛЬ", false},       {"дом", false},
        {"вопервых", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.has_word(cp(c.word)), c.kept) << c.word;
    EXPECT_TRUE(index.has_hyphenated(cp("Из-за")));
    EXPECT_TRUE(index.has_hyphenated(cp("во-первых")));
    EXPECT_FALSE(index.has_hyphenated(cp("дом-")));
}

TEST(WhichjoinWords, TheLanguageOfTheTextsStart) {
    const whichjoin::Letters letters(kCp866);
    auto cp = [](const std::string& utf8) { return whichjoin::from_utf8(utf8, kCp866); };
    std::string russian, english, made_up;
    for (int i = 0; i < 20; ++i) {
        russian += "Когда он пришёл домой, было уже поздно, и никто не ждал его на крыльце. ";
        english += "When he came home it was late, and nobody waited for him at the door. ";
        made_up += "втсйы дфдби рцсп ъфзвп лры асбъищекй мчжршхджп жухфпммю гъй пвй ";
    }
    EXPECT_TRUE(whichjoin::looks_russian(cp(russian), letters));
    EXPECT_FALSE(whichjoin::looks_russian(english, letters));
    EXPECT_FALSE(whichjoin::looks_russian(cp(made_up), letters));
    // Too few words to tell: taken for Russian.
    EXPECT_TRUE(whichjoin::looks_russian(cp("втсйы дфдби рцсп"), letters));
}

TEST(WhichjoinWords, OfAnotherLanguageOnlyTheHyphenatedWordsAreKept) {
    const whichjoin::Letters letters(kCp866);
    whichjoin::WordIndex index(letters, false);
    auto cp = [](const char* utf8) { return whichjoin::from_utf8(utf8, kCp866); };
    index.add_line(cp("какойто из-за, Во-первых кое-как дом-"), false, true);
    index.add_line(cp("изза вопервых"), false, false);
    EXPECT_FALSE(index.russian());
    EXPECT_TRUE(index.has_hyphenated(cp("из-за")));
    EXPECT_TRUE(index.has_hyphenated(cp("во-первых")));
    EXPECT_TRUE(index.has_hyphenated(cp("кое-как")));
    EXPECT_FALSE(index.has_hyphenated(cp("дом-")));
    EXPECT_FALSE(index.has_word(cp("какойто"))) << "a particle's word is not kept";
}
