#pragma once
// The source typed at the terminal, when standard input is the terminal
// itself: line by line with the screen line input, which echoes the keys
// and lets Backspace edit them. Enter stores the line without its line end,
// as a reader hands out a line (the rule's piece says where one goes); Ctrl-Z at the start of a
// line ends the source. A keyboard that fails (the terminal hung up) ends it too, with the error
// for the check after the end test: the unfinished line is never stored.

#include <string>

#include "core/error_slot.hpp"
#include "core/line.hpp"
#include "text_screen/line_input.hpp"
#include "text_screen/screen.hpp"

namespace join {

class TypedSource : private ErrorSlot {
  public:
    using ErrorSlot::take_error;

    TypedSource(Screen& screen, LineInput& input) : screen_(screen), input_(input) {}

    bool at_end();
    // The line that at_end() has typed, valid until the next call.
    Line read_line();
    void close() {}

  private:
    // The end test needs the next line typed: it holds it for read_line().
    void type_next();

    Screen& screen_;
    LineInput& input_;
    std::string line_;
    bool held_ = false;
    bool ended_ = false;
    bool input_ended_ = false; // the last line ended with the keyboard's input
};

} // namespace join
