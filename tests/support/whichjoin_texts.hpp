#pragma once
// Small hard-wrapped texts with known paragraphs, in each wrapping style,
// for the whichjoin tests.

#include <string>
#include <vector>

namespace whichjoin_texts {

enum class Style { EmptyLines, Indented, Both, Justified, Ragged };
enum class Ends { CrLf, Lf, Cr };

// Paragraphs of Russian prose, as CP866 bytes.
std::vector<std::string> paragraphs(int count);

// The paragraphs wrapped at `width` bytes in the given style and line ends.
std::string wrapped(const std::vector<std::string>& paragraphs, Style style, Ends ends, int width);

// UTF-8 text as CP866 bytes.
std::string cp866(const std::string& utf8);

} // namespace whichjoin_texts
