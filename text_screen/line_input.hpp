#pragma once
// The screen line input: a typed line of at most 126 bytes, echoed at the
// cursor, with the editing keys of the text screen (control_key in key.hpp).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text_screen/key.hpp"

namespace join {

// A line as the line input gives it.
struct TypedLine {
    std::string text;
    // The keyboard had no more to give (Key::Kind::EndOfInput): that ended
    // the line, as Enter would have.
    bool input_ended = false;
};

class LineInput {
  public:
    static constexpr std::size_t kMaxLength = 126;

    using NextKey = std::function<Key()>;
    using Echo = std::function<void(std::string_view)>;

    // Reads one line; Enter (or the end of input) writes CR LF and ends it.
    TypedLine read(const NextKey& next_key, const Echo& echo);
    // A line of a source typed at the terminal: as read(), but Ctrl-Z at the
    // start of the line ends the source (it shows as "^Z" and a line end),
    // and then there is no line.
    std::optional<TypedLine> read_source_line(const NextKey& next_key, const Echo& echo);

  private:
    std::optional<TypedLine> read_line(const NextKey& next_key, const Echo& echo, bool ctrl_z_ends);

    // What earlier typing left: the current line is always its prefix, and
    // Ctrl-D and Ctrl-F take back the bytes that lie beyond it.
    std::string left_;
};

} // namespace join
