#pragma once
// Standard output as the line console: the tools' CP866 texts go out as
// those bytes to pipes and files, and converted to the locale's character
// set when standard output is a terminal.

#include <string_view>

#include "console/cp866_charset.hpp"
#include "core/error_slot.hpp"

namespace join {

class ConsoleOut : private ErrorSlot {
  public:
    using ErrorSlot::take_error;

    ConsoleOut();
    // Writes at once (nothing is held back); leaves an error number.
    void write(std::string_view cp866);

  private:
    bool terminal_ = false;
    Cp866Charset charset_;
};

} // namespace join
