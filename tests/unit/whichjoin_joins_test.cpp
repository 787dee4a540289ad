// Which hyphen joins whichjoin calls doubtful: a word whose hyphenated form
// stands inside a line elsewhere, a particle written with a hyphen, and not
// a plain word split at its syllables.

#include <gtest/gtest.h>

#include "advisor/hyphens/join_ledger.hpp"
#include "advisor/report/examine.hpp"
#include "advisor/report/report.hpp"
#include "tests/support/run_process.hpp"

using namespace testing_support;

namespace {

// Lines in UTF-8; the test writes them in the encoding under test.
const char* const kLines[] = {
    "Кто-то пришёл сегодня утром, во-первых, рано, и ушёл.", // 1
    "",                                                      // 2
    "Вчера опять кто-",                                      // 3: the form stands in line 1
    "то стучал в окно, и какой-",                            // 4: a particle
    "нибудь сосед это слышал. Большая стол-",                // 5: a plain word
    "ица стоит на площади, а во-",                           // 6: both forms stand: doubtful
    "первых она красива. Мы кое-",                           // 7: a particle before the hyphen
    "как дошли. Вопервых, писали тогда и так.",              // 8
};

std::string text_in(whichjoin::Encoding e) {
    std::string t;
    for (const char* l : kLines)
        t += whichjoin::from_utf8(l, e) + "\r\n";
    return t;
}

} // namespace

TEST(WhichjoinJoins, DoubtfulAndPlainJoins) {
    for (const auto e : {whichjoin::Encoding::Cp866, whichjoin::Encoding::Utf8,
                         whichjoin::Encoding::Windows1251, whichjoin::Encoding::Koi8r}) {
        SCOPED_TRACE(whichjoin::encoding_name(e));
        TempDir dir;
        write_file(dir.file("t.txt"), text_in(e));
        whichjoin::FileReport r;
        {
            join::ErrorSlot failure;
            whichjoin::examine(dir.file("t.txt"), r, failure);
            ASSERT_EQ(failure.take_error(), 0);
        }
        ASSERT_EQ(r.encoding, e);
        EXPECT_EQ(r.joins.joins, 5u);
        ASSERT_EQ(r.joins.doubtful, 4u);
        ASSERT_EQ(r.joins.listed.size(), 4u);
        const struct {
            std::uint64_t line;
            const char *before, *after, *joined;
            whichjoin::JoinDoubt reason;
        } expected[] = {
            {3, "кто", "то", "ктото", whichjoin::JoinDoubt::HyphenatedElsewhere},
            {4, "какой", "нибудь", "какойнибудь", whichjoin::JoinDoubt::Particle},
            {6, "во", "первых", "вопервых", whichjoin::JoinDoubt::HyphenatedElsewhere},
            {7, "кое", "как", "коекак", whichjoin::JoinDoubt::Particle},
        };
        for (std::size_t i = 0; i < 4; ++i) {
            const whichjoin::DoubtfulJoin& j = r.joins.listed[i];
            EXPECT_EQ(j.line, expected[i].line);
            EXPECT_EQ(whichjoin::to_utf8(j.before, e), expected[i].before);
            EXPECT_EQ(whichjoin::to_utf8(j.after, e), expected[i].after);
            EXPECT_EQ(whichjoin::to_utf8(j.joined, e), expected[i].joined);
            EXPECT_EQ(j.reason, expected[i].reason);
        }
    }
}

TEST(WhichjoinJoins, CaseDoesNotHideTheHyphenatedForm) {
    TempDir dir;
    const std::string t = whichjoin::from_utf8("КТО-ТО был здесь утром, говорят.\r\n\r\n"
                                               "Говорят, что Кто-\r\nто был здесь.\r\n",
                                               whichjoin::Encoding::Cp866);
    write_file(dir.file("t.txt"), t);
    whichjoin::FileReport r;
    {
        join::ErrorSlot failure;
        whichjoin::examine(dir.file("t.txt"), r, failure);
        ASSERT_EQ(failure.take_error(), 0);
    }
    ASSERT_EQ(r.joins.listed.size(), 1u);
    EXPECT_EQ(r.joins.listed[0].reason, whichjoin::JoinDoubt::HyphenatedElsewhere);
    EXPECT_EQ(r.joins.listed[0].line, 3u);
}

TEST(WhichjoinJoins, ATextInAnotherLanguageGetsNoRussianTests) {
    // Made-up words: the particle is no particle there, and the dictionary
    // is not asked; a hyphenated form that stands elsewhere still counts.
    std::string t;
    for (int i = 0; i < 12; ++i)
        t += "втсйы дфдби рцсп ъфзвп лры асбъищекй мчжршхджп жухфпммю гъй пвй\r\n";
    t += "дфдби какой-\r\nнибудь рцсп жух-\r\nфп лры, а жух-фп.\r\n";
    TempDir dir;
    write_file(dir.file("t.txt"), whichjoin::from_utf8(t, whichjoin::Encoding::Cp866));
    whichjoin::FileReport r;
    {
        join::ErrorSlot failure;
        whichjoin::examine(dir.file("t.txt"), r, failure);
        ASSERT_EQ(failure.take_error(), 0);
    }
    EXPECT_EQ(r.joins.joins, 2u);
    ASSERT_EQ(r.joins.listed.size(), 1u);
    EXPECT_EQ(r.joins.listed[0].reason, whichjoin::JoinDoubt::HyphenatedElsewhere);
    EXPECT_EQ(r.joins.listed[0].line, 14u);
    EXPECT_FALSE(r.joins.dictionary_used);
}

TEST(WhichjoinJoins, JoinsPastWhatIsKeptAreCountedNotChecked) {
    // The memory stays bounded: past kKeptJoins a join is only counted, and
    // the report says how many went unchecked.
    const whichjoin::Letters letters(whichjoin::Encoding::Cp866);
    whichjoin::WordIndex words(letters);
    whichjoin::JoinLedger ledger;
    const std::size_t extra = 1000;
    const unsigned length = 1u << static_cast<unsigned>(whichjoin::JoinFamily::Length);
    for (std::size_t n = 0; n < whichjoin::kKeptJoins + extra; ++n)
        ledger.add("abc", "def", n + 1, length);
    const whichjoin::JoinReport r = ledger.report(whichjoin::JoinFamily::Length, &words, letters);
    EXPECT_EQ(r.joins, whichjoin::kKeptJoins + extra);
    EXPECT_EQ(r.unchecked, extra);
    const whichjoin::JoinReport gap = ledger.report(whichjoin::JoinFamily::Gap, &words, letters);
    EXPECT_EQ(gap.joins, 0u);
    EXPECT_EQ(gap.unchecked, 0u);
}

TEST(WhichjoinJoins, EveryDashAfterASignOrADigitIsDoubtful) {
    // The tools remove a line-end hyphen after any byte but a blank; after a
    // sign or a digit that glues two words, or a number and a word. Each
    // such join is doubtful, whatever the words say; one after a letter is
    // judged as ever.
    const char* const lines[] = {
        "Он стоял у самого окна и сказал нам: живите дурно,-",       // 1
        "живите, как хотите, - и ушёл. Она ответила: \"Знаю\",-",    // 2
        "сказал он тогда, и было это в далёком уже году 1990-",      // 3
        "х годах, когда всё ещё только начиналось. Конец.-",         // 4
        "Вот и всё, что было сказано в тот вечер на площади у окна", // 5
        "старого дома, и никто не знал, откуда пришла эта тиши-",    // 6: a plain split
        "на, стоявшая над рекой всю ночь до самого утра у воды.",    // 7
    };
    const struct {
        std::uint64_t line;
        const char *before, *after;
    } expected[] = {
        {1, "дурно,", "живите,"},
        {2, "\"Знаю\",", "сказал"},
        {3, "1990", "х"},
        {4, "Конец.", "Вот"},
    };
    for (const auto e : {whichjoin::Encoding::Cp866, whichjoin::Encoding::Utf8,
                         whichjoin::Encoding::Windows1251, whichjoin::Encoding::Koi8r}) {
        SCOPED_TRACE(whichjoin::encoding_name(e));
        std::string t;
        for (const char* l : lines)
            t += whichjoin::from_utf8(l, e) + "\n";
        TempDir dir;
        write_file(dir.file("t.txt"), t);
        whichjoin::FileReport r;
        {
            join::ErrorSlot failure;
            whichjoin::examine(dir.file("t.txt"), r, failure);
            ASSERT_EQ(failure.take_error(), 0);
        }
        EXPECT_EQ(r.joins.joins, 5u);
        ASSERT_EQ(r.joins.listed.size(), 4u);
        EXPECT_EQ(r.joins.doubtful, 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const whichjoin::DoubtfulJoin& j = r.joins.listed[i];
            EXPECT_EQ(j.line, expected[i].line);
            EXPECT_EQ(whichjoin::to_utf8(j.before, e), expected[i].before);
            EXPECT_EQ(whichjoin::to_utf8(j.after, e), expected[i].after);
            EXPECT_EQ(whichjoin::to_utf8(j.joined, e),
                      std::string(expected[i].before) + expected[i].after);
            EXPECT_EQ(j.reason, whichjoin::JoinDoubt::AfterSign);
            EXPECT_EQ(std::string(whichjoin::reason_text(j.reason)),
                      "a dash after punctuation or a digit");
        }
    }
}
