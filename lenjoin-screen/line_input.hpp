#pragma once
// The screen line input: a typed line of at most 126 bytes, echoed at the
// cursor, with the editing keys of the text screen.

#include <functional>
#include <string>
#include <string_view>

#include "key.hpp"

namespace join {

class LineInput {
  public:
    static constexpr std::size_t kMaxLength = 126;

    using NextKey = std::function<Key()>;
    using Echo = std::function<void(std::string_view)>;

    // Reads one line; Enter (or the end of input) writes CR LF and ends it.
    std::string read(const NextKey& next_key, const Echo& echo);

  private:
    // What earlier typing left: the current line is always its prefix, and
    // Ctrl-D and Ctrl-F take back the bytes that lie beyond it.
    std::string left_;
};

} // namespace join
