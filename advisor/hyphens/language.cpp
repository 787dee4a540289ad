/*
 * Guesses whether a block of text is Russian by counting its words and how many of them are in a
 * short list of common ones. The list is converted to the text's encoding and each word is put in
 * small letters, so the two compare byte for byte.
 */
#include "advisor/hyphens/language.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "advisor/hyphens/word_index.hpp"

namespace whichjoin {
namespace {

// Words of two letters and more: one-letter ones (и, в, с) come up as often
// in any jumble of Cyrillic letters.
constexpr const char* kCommonest[] = {
    "не",    "на",   "по",   "что",  "это",     "как",     "из",   "за",    "то",     "от",  "для",
    "все",   "всё",  "так",  "но",   "он",      "она",     "они",  "оно",   "мы",     "вы",  "же",
    "его",   "её",   "ее",   "бы",   "уже",     "до",      "если", "когда", "только", "или", "при",
    "чтобы", "кто",  "там",  "где",  "есть",    "нет",     "да",   "ли",    "вот",    "их",  "мне",
    "был",   "была", "было", "были", "ещё",     "еще",     "даже", "со",    "во",     "под", "над",
    "без",   "этот", "эта",  "эти",  "который", "которые", "может"};

} // namespace

bool looks_russian(std::string_view block, const Letters& letters) {
    const WordHasher lower(letters.encoding());
    std::vector<std::string> common;
    for (const char* w : kCommonest)
        common.push_back(from_utf8(w, letters.encoding()));
    // The binary search below needs this order, which is that of the encoded bytes, not of the
    // alphabet.
    std::sort(common.begin(), common.end());
    std::size_t words = 0, hits = 0;
    std::string word;
    for (std::size_t i = 0; i < block.size();) {
        if (!letters.word_byte(static_cast<unsigned char>(block[i]))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < block.size() && letters.word_byte(static_cast<unsigned char>(block[i])))
            ++i;
        ++words;
        // The longest listed words, such as который, have 7 letters, 14 bytes in UTF-8. A longer
        // word still counts in the total.
        if (i - start > 14) continue; // longer than any of them in UTF-8
        word = lower.lower(block.substr(start, i - start));
        if (std::binary_search(common.begin(), common.end(), word)) ++hits;
    }
    if (words < kLanguageWords) return true;
    // With 200 words, 2 hits are enough; with 201 it takes 3.
    return static_cast<double>(hits) >= kRussianShare * static_cast<double>(words);
}

} // namespace whichjoin
