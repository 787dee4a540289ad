#pragma once
// The source of a screen run as the join loop reads it: a file, or standard
// input, through the process's reader; or, when standard input is the
// terminal itself, the lines that the user types (TypedSource).

#include "core/line.hpp"
#include "io/source_reader.hpp"
#include "screen/typed_source.hpp"

namespace join {

class ScreenSource {
  public:
    void read_from(SourceReader& reader) {
        reader_ = &reader;
        typed_ = nullptr;
    }
    void type_with(TypedSource& typed) {
        reader_ = nullptr;
        typed_ = &typed;
    }

    bool at_end() { return reader_ ? reader_->at_end() : typed_->at_end(); }
    Line read_line() { return reader_ ? reader_->read_line() : typed_->read_line(); }
    [[nodiscard]] int take_error() {
        return reader_ ? reader_->take_error() : typed_->take_error();
    }
    void close() {
        if (reader_) reader_->close();
    }

  private:
    SourceReader* reader_ = nullptr;
    TypedSource* typed_ = nullptr;
};

} // namespace join
