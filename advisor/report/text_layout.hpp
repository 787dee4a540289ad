#pragma once
// Lines of the report that fit the terminal: prose wrapped at blanks under a
// hanging indent, and shell commands broken where the shell joins them
// again (a blank and a backslash at the end of the line), so that a command
// pasted from several lines is the same command.

#include <cstddef>
#include <string>
#include <string_view>

namespace whichjoin {

struct Layout {
    std::size_t width = 80; // columns
    bool utf8 = true;       // text in UTF-8 (else one byte is one column)
};

// Columns that `s` takes on the screen.
std::size_t columns(std::string_view s, bool utf8);

// `head` (of `indent` columns or fewer, padded to them) and then `text`,
// wrapped at its blanks; the lines after the first start with `indent`
// blanks. A word wider than the room is broken where the line ends.
std::string wrap_text(std::string_view head, std::string_view text, std::size_t indent,
                      const Layout& layout);

// `head` from the first column, never broken, then `text` wrapped; the
// lines after the first start with `indent` blanks (FILE:LINE: lines, which
// editors and grep read from the start of the line).
std::string wrap_hanging(std::string_view head, std::string_view text, std::size_t indent,
                         const Layout& layout);

// The same for a shell command: it is broken at blanks outside quotes, with
// " \" ending each broken line, the rest indented two columns further. A word
// wider than the room is broken inside, closing and reopening its quotes
// around the backslash; its next part starts at the first column, since a
// blank there would be part of the word.
std::string wrap_command(std::string_view head, std::string_view command, std::size_t indent,
                         const Layout& layout);

} // namespace whichjoin
