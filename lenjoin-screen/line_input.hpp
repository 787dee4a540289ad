#pragma once
// The screen line input: a typed line of at most 126 bytes, echoed at the
// cursor, with the editing keys of the text screen.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "key.hpp"

namespace join {

class LineInput {
  public:
    static constexpr std::size_t kMaxLength = 126;
    static constexpr std::uint8_t kKeyCtrlZ = 26;

    using NextKey = std::function<Key()>;
    using Echo = std::function<void(std::string_view)>;

    // Reads one line; Enter (or the end of input) writes CR LF and ends it.
    std::string read(const NextKey& next_key, const Echo& echo);
    // A line of a source typed at the terminal: as read(), but Ctrl-Z at the
    // start of the line ends the source (it shows as "^Z" and a line end).
    std::optional<std::string> read_source_line(const NextKey& next_key, const Echo& echo);

  private:
    std::optional<std::string> read_line(const NextKey& next_key, const Echo& echo,
                                         bool ctrl_z_ends);

    // What earlier typing left: the current line is always its prefix, and
    // Ctrl-D and Ctrl-F take back the bytes that lie beyond it.
    std::string left_;
};

} // namespace join
