/*
 * Builds repeatable test texts: paragraphs() draws sentences from a fixed list with a fixed seed
 * and returns them unwrapped in CP866, and wrapped() breaks such paragraphs into lines. Since
 * CP866 has one byte per character, the byte counts in wrapped() are also columns on the screen. A
 * test can keep the unwrapped paragraphs as the known answer for the wrapped text.
 */
#include "tests/support/whichjoin_texts.hpp"

#include <sstream>

#include "advisor/scan/encoding.hpp"

namespace whichjoin_texts {
namespace {

// A leading '-' marks dialogue, which paragraphs() tests by the first byte. Sentences are drawn by
// index, so adding, removing or moving one changes the generated texts.
const char* const kSentences[] = {
    "Старый дом стоял на краю деревни, у самой реки.",
    "Летом его окна были открыты настежь, и по вечерам оттуда доносилась музыка.",
    "Кто-то играл на скрипке, а соседи слушали, сидя на крыльце.",
    "Никто не знал, откуда пришёл этот человек и куда он уйдёт.",
    "Говорили, что он был учителем в городе, но потерял работу.",
    "Дети бегали к нему за яблоками, и он никогда не отказывал.",
    "Осенью река разливалась, и дорога к дому становилась непроходимой.",
    "Тогда он сидел у окна и писал длинные письма, которые никому не отправлял.",
    "Однажды зимой в доме погас свет.",
    "Утром соседи увидели, что дверь открыта, а хозяина нет.",
    "Его искали весь день, но так и не нашли.",
    "Весной на крыльце появилась коробка с письмами.",
    "- Это вам, - сказала почтальонша и ушла не оглядываясь.",
    "- Что же там написано? - спросил мальчик.",
};

} // namespace

std::string cp866(const std::string& utf8) {
    return whichjoin::from_utf8(utf8, whichjoin::Encoding::Cp866);
}

std::vector<std::string> paragraphs(int count) {
    std::vector<std::string> out;
    // The seed restarts at each call, so equal counts give equal texts and a smaller count gives
    // the opening paragraphs of a larger one.
    unsigned seed = 7;
    const int n = static_cast<int>(sizeof kSentences / sizeof kSentences[0]);
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // One to four draws, taken from the high bits because the low bits of such a generator
        // repeat quickly. From seed 7 the first step gives 52332, so one sentence; the next gives
        // 9806, and 9806 % 14 = 6 picks the one about the river in autumn.
        const int sentences = 1 + static_cast<int>((seed >> 16) % 4);
        std::string p;
        for (int s = 0; s < sentences; ++s) {
            seed = seed * 1103515245u + 12345u;
            const char* sentence = kSentences[(seed >> 16) % static_cast<unsigned>(n)];
            // A skipped draw is not replaced, so the paragraph gets shorter, but never empty: the
            // first draw is always kept.
            if (sentence[0] == '-' && s > 0) continue; // dialogue stands alone
            if (!p.empty()) p += " ";
            p += sentence;
            if (sentence[0] == '-') break;
        }
        out.push_back(cp866(p));
    }
    return out;
}

// Every wrapping style's choices in one loop over the words, so that the
// styles differ only where they must.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::string wrapped(const std::vector<std::string>& paragraphs, Style style, Ends ends, int width) {
    const std::string eol = ends == Ends::CrLf ? "\r\n" : ends == Ends::Lf ? "\n" : "\r";
    const bool gaps = style == Style::EmptyLines || style == Style::Both;
    const bool indent = style == Style::Indented || style == Style::Both;
    std::string out;
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        if (gaps && k > 0) out += eol;
        std::istringstream words(paragraphs[k]);
        std::vector<std::string> lines;
        // Only the first line of a paragraph gets the three blanks, since line.clear() drops them
        // for the rest. They count towards the width.
        std::string line = indent ? "   " : "", w;
        bool fresh = true;
        while (words >> w) {
            // The 1 is the blank before the word. At width 10 a line of 7 bytes takes a word of 2
            // but not of 3. A fresh line takes its word whatever the length, so a word longer than
            // width stays whole and overruns.
            if (!fresh && static_cast<int>(line.size() + 1 + w.size()) > width) {
                lines.push_back(line);
                line.clear();
                fresh = true;
            }
            line += (fresh ? "" : " ") + w;
            fresh = false;
        }
        lines.push_back(line);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string l = lines[i];
            // The last line of a paragraph keeps its natural length, as in justified print.
            if (style == Style::Justified && i + 1 < lines.size()) {
                // Blanks spread between the words up to the full width.
                for (std::size_t at = 1; static_cast<int>(l.size()) < width;) {
                    at = l.find(' ', at);
                    if (at == std::string::npos) {
                        // A line of one word has no gap to widen, and without this break the loop
                        // would never end.
                        if (l.find(' ') == std::string::npos) break;
                        // Past the last gap the next round starts from the left, one blank per
                        // gap. "a b c" at width 8 needs three: the first gap gets two and the
                        // second one, giving "a   b  c".
                        at = 1;
                        continue;
                    }
                    l.insert(at, " ");
                    // Steps over the whole widened gap, or the next search would find the same gap
                    // again and put every blank there.
                    at = l.find_first_not_of(' ', at);
                }
            }
            out += l + eol;
        }
    }
    return out;
}

} // namespace whichjoin_texts
