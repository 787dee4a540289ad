// What the first look over a text finds: which lines look like a table's
// row, and the wrap width and body that the lines proven wrapped give.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "advisor/model/edge_model.hpp"
#include "advisor/model/line_shape.hpp"
#include "advisor/model/wrap_plan.hpp"
#include "text/utf8.hpp"

using namespace whichjoin;

TEST(WhichjoinPlan, RowsOfTables) {
    struct Case {
        const char* line;
        bool utf8;
        bool row;
    } cases[] = {
        {"Он шёл по дороге и думал о том, что дом стоял у реки.", true, false},
        {"Ширина поля   Высота   Глубина", true, true},
        // A justified line spreads its blanks evenly.
        {"Для       того,       чтобы        разные        сценарии", true, false},
        {"Имена  узлов   (hostnames)  представляют  собой  домены", true, false},
        {"Имя|Значение", true, true},
        {"│ ячейка", true, true},
        {"ячейка ─", true, true},
        {"слово  и два пробела", true, false},
        {"в конце три пробела   ", true, false},
        {"в конце пробелы и знак   |", true, true},
        {"abcde f     g", true, true},
        // Blanks after a list entry's mark are no gap between cells.
        {"-   пункт списка", true, false},
        {"12.  пункт списка", true, false},
        {"ab", true, false},
        {"|", true, true},
        // A long line, with the row's mark in the middle, at the end, in none.
        {"очень длинная строка текста, в которой нет ни одной ячейки таблицы", true, false},
        {"очень длинная строка текста, в которой   есть промежуток между ячейками", true, true},
        {"очень длинная строка текста, в которой есть черта в самом конце |", true, true},
        {"очень длинная строка текста, в которой есть пробелы в самом конце    ", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row_like(c.line, c.utf8), c.row) << c.line;
    // CP866 draws boxes with B0 to DF; its letters stand around them.
    const std::string cp866_box = from_utf8("│ ячейка │", Encoding::Cp866);
    const std::string cp866_text =
        from_utf8("Обычная строка текста, буквы А-Я и а-я ё", Encoding::Cp866);
    EXPECT_TRUE(row_like(cp866_box, false));
    EXPECT_FALSE(row_like(cp866_text, false));
    // A mark at every place of lines of every length up to 70 bytes.
    for (std::size_t n = 1; n <= 70; ++n)
        for (std::size_t at = 0; at < n; ++at) {
            std::string line(n, 'x');
            line[at] = '|';
            ASSERT_TRUE(row_like(line, true)) << n << " " << at;
            // A word apart by one blank, and a gap of three anywhere after.
            std::string gap = "xxxx x" + std::string(n + 4, 'x');
            gap.replace(6 + at, 3, "   ");
            ASSERT_TRUE(row_like(gap, true)) << n << " " << at;
            // The continuation bytes of a two-byte letter anywhere, in a
            // line of any length.
            std::string letters(n, 'x');
            letters.replace(at, 1, "я");
            EXPECT_EQ(line_facts(letters, true).continuation, 1u) << n << " " << at;
            EXPECT_FALSE(line_facts(letters, true).row) << n << " " << at;
        }
    EXPECT_EQ(line_facts(std::string(300, '\x80'), true).continuation, 300u);
    EXPECT_EQ(line_facts(std::string(5000, '\xBF'), true).continuation, 5000u);
}

namespace {

// The plan of `lines` (UTF-8), read from a file as whichjoin reads one.
WrapPlan plan_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    char name[] = "/tmp/whichjoin-plan-XXXXXX";
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The descriptor stands where the pass left it, and stays there.
    EXPECT_EQ(::lseek(fd, 3, SEEK_SET), 3);
    const Letters letters(Encoding::Utf8);
    WrapPlan p = plan_text(fd, join::LineEnds::LineConsole, letters);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
    ::close(fd);
    ::unlink(name);
    return p;
}

} // namespace

TEST(WhichjoinPlan, RulesAndPicturesStandOnLinesOfTheirOwn) {
    // A rule is one sign three times or more with nothing but blanks; a
    // picture's place is one text in brackets.
    const struct {
        const char* line;
        bool rule, picture;
    } cases[] = {
        {"==========================================", true, false},
        {"------------- ---------------- ------", true, false},
        {"* * *", true, false},
        {"---", true, false},
        {"--", false, false},
        {"- пункт списка", false, false},
        {"-=-=-=-=", false, false},
        {"----- 5 -----", false, false},
        {"* Эта команда находится в меню", false, false},
        {"[Пример \"Низкого порога\"]", false, true},
        {"[Пред.]       [Наверх]       [След.]", false, false},
        {"[1] Примечание", false, false},
        {"[", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rule_like(c.line), c.rule) << c.line;
        EXPECT_EQ(picture_like(c.line), c.picture) << c.line;
    }
}

TEST(WhichjoinPlan, TheWidthOfTheLinesProvenWrapped) {
    // A title and links, then prose wrapped at 40 bytes with a wide table
    // row in its midst and a footer: the width is the prose's, and the body
    // runs from the first wrapped line to the last.
    std::vector<std::string> lines = {"Заголовок", "вперёд назад", ""};
    const std::string wrapped(40, 'a'), next = "продолжение строки";
    for (int i = 0; i < 20; ++i) {
        lines.push_back(wrapped);
        lines.push_back(next);
        lines.emplace_back("");
        if (i == 5) {
            lines.emplace_back("Ширина       Высота        Глубина            Вес          Цена");
            lines.emplace_back("продолжение строки таблицы");
        }
    }
    lines.emplace_back("Подвал страницы");
    const WrapPlan p = plan_of(lines);
    ASSERT_TRUE(p.known);
    EXPECT_EQ(p.width, 40);
    EXPECT_EQ(p.first_body, 4u);
    EXPECT_EQ(p.last_body, lines.size() - 3);
}

TEST(WhichjoinPlan, ALongTextIsPlannedFromItsStart) {
    // Past the bytes the plan reads, the end of the wrapped body is not
    // known, and no line is taken for one after it.
    std::vector<std::string> lines;
    const std::string wrapped(40, 'a'), next = "продолжение строки";
    while (lines.size() * 30 < kModel.plan_bytes * 2) {
        lines.push_back(wrapped);
        lines.push_back(next);
        lines.emplace_back("");
    }
    const WrapPlan p = plan_of(lines);
    ASSERT_TRUE(p.known);
    EXPECT_EQ(p.width, 40);
    EXPECT_EQ(p.first_body, 1u);
    EXPECT_GT(p.last_body, lines.size());
}

TEST(WhichjoinPlan, TooFewLinesOrAPipeLeaveItUnknown) {
    EXPECT_FALSE(plan_of({"Одна строка", "другая строка", "", "Третья."}).known);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const Letters letters(Encoding::Utf8);
    EXPECT_FALSE(plan_text(pipe_ends[0], join::LineEnds::LineConsole, letters).known);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

TEST(WhichjoinPlan, TheCoverageOfTheLinesThatCanEndAParagraph) {
    // Paragraphs wrapped at 42 bytes, each ending in a short line that ends
    // a sentence; between them an empty line or none; then a few lines of
    // links, each ending a sentence, with none between them.
    const auto text = [](int paragraphs, bool gaps, int links, bool room) {
        std::vector<std::string> lines;
        for (int i = 0; i < paragraphs; ++i) {
            if (gaps && i > 0) lines.emplace_back("");
            lines.push_back("Он " + std::string(37, 'a'));
            // A last line that leaves no room for the next paragraph's first word.
            lines.push_back(room ? "продолжение." : "продолжение " + std::string(16, 'a') + ".");
        }
        lines.emplace_back("");
        for (int i = 0; i < links; ++i)
            lines.emplace_back("Ссылка.");
        return lines;
    };
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::uint8_t coverage;
    } cases[] = {
        {"empty lines, two links", text(12, true, 2, true), 1},
        {"empty lines, six links", text(12, true, 6, true), 2},
        {"no empty lines", text(12, false, 0, true), 0},
        {"no line leaves room", text(12, true, 0, false), 0},
    };
    for (const auto& c : cases) {
        const WrapPlan p = plan_of(c.lines);
        ASSERT_TRUE(p.known) << c.what;
        EXPECT_EQ(p.width, 42) << c.what;
        EXPECT_EQ(p.markers.coverage(), c.coverage) << c.what;
    }
}

TEST(WhichjoinPlan, TheBodyBeginsWithTheBlockOfItsFirstWrappedLine) {
    // A manual page's heading, then its first paragraph, whose second line
    // begins with a dash and so proves nothing of the first.
    std::vector<std::string> lines = {"ОПИСАНИЕ",
                                      "       Имена узлов представляют собой домены; домен",
                                      "       -  это иерархический список поддоменов,"};
    for (int i = 0; i < 10; ++i)
        lines.emplace_back("       перечисленных через точку; например, имя машины");
    const WrapPlan p = plan_of(lines);
    ASSERT_TRUE(p.known);
    EXPECT_EQ(p.first_body, 2u);
}

TEST(WhichjoinPlan, TheLinesThatStandTwiceOrMore) {
    // Two pages of a manual, each with its navigation and its footer; a
    // short line twice, a paragraph's line once, the same picture's place
    // (its text in brackets, with its caption under it) on both pages and
    // a page's title over its own heading are no furniture. Lines count
    // without their leading blanks, in characters.
    const std::string nav = "Пред.           Наверх           След.";
    const std::string links = "[Пред.]       [Наверх]       [След.]";
    const std::string picture = "[Пример \"Низкого порога\"]";
    const std::string footer = "Copyright 2010-2021, Ubuntu Developers.";
    std::vector<std::string> lines;
    const std::string titles[] = {"7.5. Создать копию слоя", "7.9. Удалить слой"};
    for (int page = 0; page < 2; ++page) {
        lines.push_back("      " + titles[page]);
        lines.push_back(page == 0 ? nav : "   " + nav);
        lines.push_back(links);
        lines.push_back(titles[page]);
        lines.emplace_back("");
        lines.push_back(picture);
        lines.emplace_back("Далее");
        for (int i = 0; i < 5; ++i)
            lines.push_back("Текст страницы " + std::to_string(page * 10 + i) +
                            " и слова, которые идут дальше");
        lines.emplace_back("");
        lines.push_back(footer);
    }
    const WrapPlan p = plan_of(lines);
    ASSERT_TRUE(p.repeats);
    const auto chars = [](const std::string& s) { return join::utf8_characters(s); };
    EXPECT_TRUE(p.repeats->repeated(nav, chars(nav)));
    EXPECT_TRUE(p.repeats->repeated(footer, chars(footer)));
    EXPECT_TRUE(p.repeats->repeated(links, chars(links)));
    EXPECT_FALSE(p.repeats->repeated(picture, chars(picture)));
    EXPECT_FALSE(p.repeats->repeated("Далее", 5));
    for (const std::string& title : titles)
        EXPECT_FALSE(p.repeats->repeated(title, chars(title))) << title;
    const std::string once = lines[7];
    EXPECT_FALSE(p.repeats->repeated(once, chars(once)));
}

TEST(WhichjoinPlan, TheRepeatsTableStopsCountingWhenFull) {
    // Its memory is fixed: past three-quarters of its slots, no line is
    // counted, and those counted before stay.
    LineRepeats r;
    const std::string early = "строка, что стоит дважды";
    r.add(early, 24, 1);
    r.add(early, 24, 100);
    // A line that comes up again close by counts once it comes up further off.
    const std::string title = "строка, что стоит над собой";
    r.add(title, 27, 2);
    r.add(title, 27, 2 + kModel.repeat_near);
    EXPECT_FALSE(r.repeated(title, 27));
    r.add(title, 27, 3 + 2 * kModel.repeat_near);
    EXPECT_TRUE(r.repeated(title, 27));
    for (std::size_t i = 0; i < LineRepeats::kSlots; ++i)
        r.add("строка номер " + std::to_string(i), 20, 200 + i);
    const std::string late = "строка, что пришла поздно";
    r.add(late, 25, 1);
    r.add(late, 25, 1 << 20);
    EXPECT_TRUE(r.repeated(early, 24));
    EXPECT_FALSE(r.repeated(late, 25));
    EXPECT_FALSE(r.repeated("строка номер 7", 20));
}
