#pragma once
// Whether a text is in Russian, from a block of its start: in a Russian text
// a few words in a hundred are among the language's commonest (не, на, что,
// это ...); in a text in another language, or one of made-up words, next to
// none are. The Russian checks of a join (the particles, the spelling
// dictionary, whose loading alone takes a tenth of a second) are made on a
// Russian text only.

#include <string_view>

#include "advisor/scan/encoding.hpp"

namespace whichjoin {

// A block with fewer words than this tells nothing: it is taken for Russian.
inline constexpr std::size_t kLanguageWords = 50;
// The share of the commonest words at which a text is taken for Russian:
// the texts of bench/ have 5% and more, a text of random Cyrillic words 0.2%.
inline constexpr double kRussianShare = 0.01;

bool looks_russian(std::string_view block, const Letters& letters);

} // namespace whichjoin
