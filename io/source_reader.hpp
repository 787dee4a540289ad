#pragma once
// The reading side of the text-file facility: one buffered reader over a
// descriptor, with the line terminator of the tool's family as a setting.
// Every operation leaves an error number (0 for none) that the check after
// it takes with take_error().

#include <string>
#include <sys/stat.h>

#include "core/buffer_sizes.hpp"
#include "core/error_slot.hpp"
#include "core/line.hpp"
#include "core/line_ends.hpp"
#include "core/read_cursor.hpp"
#include "io/held_line.hpp"
#include "io/read_observer.hpp"

namespace join {

class SourceReader : private ErrorSlot {
  public:
    using ErrorSlot::take_error;

    // The tools always read kInputBufferSize bytes at a time; a smaller buffer lets tests
    // put buffer boundaries anywhere in a line.
    explicit SourceReader(LineEnds ends, std::size_t buffer_size = kInputBufferSize);
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // Reads from an open descriptor (standard input); it is not closed.
    void attach(int fd);
    // Opens a named file for reading.
    void open(const std::string& name);
    void close();
    // Told about every wait of open() and of the reads; none by default.
    void set_observer(ReadObserver* observer) { observer_ = observer; }

    int descriptor() const { return fd_; }

    // End of the source: no byte left, or the next byte is Ctrl-Z.
    bool at_end();
    // Reads one line and consumes its line end. The view points into the
    // reader's buffer (or its held copy of a line that did not lie whole in
    // it): it stays valid until the next call on this reader, of any kind.
    Line read_line();

    // Byte access for the console dialogue; -1 at the end of the input.
    int peek();
    int get();
    // A CR was just taken as a line end: an LF right behind it belongs to it.
    void skip_lf_after_cr() { cursor_.skip_lf_after_cr(); }

  private:
    int open_descriptor(const std::string& name); // -1 and errno on failure
    bool fill();                                  // false at the end of the input or on an error
    void wait_for_bytes();
    bool ensure_byte() {
        return cursor_.ensure_byte([this] { return fill(); });
    }
    Line read_console_line();
    Line read_screen_line();

    LineEnds ends_;
    int fd_ = -1;
    bool owns_fd_ = false;
    bool eof_ = false;
    ReadObserver* observer_ = nullptr;
    ReadCursor cursor_;
    HeldLine line_; // holds a line that did not lie whole in the buffer
};

} // namespace join
