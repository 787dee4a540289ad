#pragma once
// An LF text read as indjoin-screen reads its CR LF form: every LF line,
// without the CRs right before its LF, is a line that ends with CR LF. So a
// CR inside it ends a line too, as on the screen, and a Ctrl-Z ends the
// input. The Indent rule then sees exactly the lines that the screen tool
// would see in a copy made with `sed 's/\r*$/\r/'`, and no copy is made.

#include <string_view>

#include "core/error_slot.hpp"
#include "core/line.hpp"
#include "core/read_cursor.hpp"
#include "io/held_line.hpp"

namespace whichjoin {

class LfScreenSource : private join::ErrorSlot {
  public:
    using ErrorSlot::take_error;

    // Reads the open descriptor `fd` from where it stands; it is not closed.
    explicit LfScreenSource(int fd, std::size_t buffer_size);

    bool at_end();
    // Valid until the next call on this source.
    join::Line read_line();
    void close() {}

  private:
    bool fill();
    // The next LF line, its trailing CRs dropped, into rest_; false at the
    // end of the input or on an error.
    bool next_lf_line();

    int fd_;
    bool eof_ = false;
    bool ended_ = false;   // a Ctrl-Z, the end of the input or an error was met
    bool in_line_ = false; // rest_ holds at least one more screen line (perhaps empty)
    std::string_view rest_;
    join::ReadCursor cursor_;
    join::HeldLine held_;
};

} // namespace whichjoin
