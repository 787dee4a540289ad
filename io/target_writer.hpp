#pragma once
// The writing side of the text-file facility: the target file, written
// through a 128-byte buffer that reaches the file only when it is full and
// at close. Every operation leaves an error number for the check after it.

#include <array>
#include <string>
#include <sys/stat.h>

#include "core/buffer_sizes.hpp"
#include "core/error_slot.hpp"
#include "core/piece.hpp"
#include "io/descriptor_io.hpp"
#include "io/read_observer.hpp"

namespace join {

class TargetWriter : private ErrorSlot {
  public:
    using ErrorSlot::take_error;

    TargetWriter() = default;
    TargetWriter(const TargetWriter&) = delete;
    TargetWriter& operator=(const TargetWriter&) = delete;
    // Deliberately no flush on destruction: a failed run loses the buffer.

    // Creates the target, emptying an older file of that name. When the name
    // turns out to be the file `source` itself, or a file that another run
    // holds, nothing changes and the error is EACCES.
    void create(const std::string& name, const struct stat& source);
    void write(const Piece& piece);
    void write(std::string_view bytes);
    // Writes out what the buffer holds, then releases the file.
    void close();
    // Told between the writes and during every wait of one; none by default.
    void set_observer(WriteObserver* observer) { observer_ = observer; }

  private:
    // Checks and locks a newly opened target, then empties it; an error number or 0.
    [[nodiscard]] static int prepare(int fd, const struct stat& source);
    void put(const char* p, std::size_t n);
    void flush_block(std::size_t n);
    // A FIFO's write that waits for room: the observer is told every slice.
    static int watch_slice(void*) { return kWaitSliceMs; }
    static void watch_waited(void* self) {
        static_cast<TargetWriter*>(self)->observer_->during_write();
    }

    int fd_ = -1;
    WriteObserver* observer_ = nullptr;
    std::size_t used_ = 0;
    std::array<char, kTargetBufferSize> buf_{};
};

} // namespace join
