#pragma once
// The source of a screen run as the join loop reads it: a file, or standard
// input, through the process's reader; or, when standard input is the
// terminal itself, the lines that the user types with the screen line
// input, which echoes them and lets Backspace edit them.

#include <functional>
#include <optional>
#include <string>

#include "core/line.hpp"
#include "io/source_reader.hpp"

namespace join {

class ScreenSource {
  public:
    // One line typed at the terminal; nothing once the user has ended the source.
    using TypeLine = std::function<std::optional<std::string>()>;

    void read_from(SourceReader& reader) { reader_ = &reader; }
    void type_with(TypeLine type_line) {
        reader_ = nullptr;
        type_line_ = std::move(type_line);
    }

    bool at_end() { return reader_ ? reader_->at_end() : typed_at_end(); }
    Line read_line() { return reader_ ? reader_->read_line() : typed_line(); }
    [[nodiscard]] int take_error() { return reader_ ? reader_->take_error() : 0; }
    void close() {
        if (reader_) reader_->close();
    }

  private:
    // The end test needs the next line typed: it holds it for read_line().
    bool typed_at_end();
    Line typed_line();

    SourceReader* reader_ = nullptr;
    TypeLine type_line_;
    std::string line_;
    bool held_ = false;
    bool ended_ = false;
};

} // namespace join
