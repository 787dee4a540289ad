#pragma once
// The buffer a reader reads its source into, and where it stands in it. How
// the next block arrives is the reader's own: it hands ensure_byte() a step
// that reads one into block() and reports it with refilled().

#include <cstddef>
#include <memory>

#include "core/line_ends.hpp"

namespace join {

class ReadCursor {
  public:
    explicit ReadCursor(std::size_t capacity)
        : capacity_(capacity == 0 ? 1 : capacity), buf_(std::make_unique<char[]>(capacity_)) {}

    // Where the next block is read to, and how much fits.
    char* block() { return buf_.get(); }
    std::size_t capacity() const { return capacity_; }
    // A block of `size` bytes was read into block(); 0 empties the buffer.
    void refilled(std::size_t size) {
        pos_ = 0;
        end_ = size;
    }

    const char* here() const { return buf_.get() + pos_; }
    const char* end() const { return buf_.get() + end_; }
    std::size_t offset() const { return pos_; } // of here() in the block
    std::size_t size() const { return end_; }   // of the block
    bool exhausted() const { return pos_ == end_; }
    char front() const { return buf_[pos_]; }
    void advance(std::size_t n) { pos_ += n; }
    void skip_to_end() { pos_ = end_; }

    // A CR was just taken as a line end: an LF right behind it belongs to it.
    void skip_lf_after_cr() { skip_lf_ = true; }

    // Cuts the line that starts here and takes it and its end.
    LineCut take_line(LineEnds ends) {
        const LineCut cut = cut_line(ends, here(), end());
        pos_ += cut.consumed;
        if (cut.lf_after_cr) skip_lf_ = true;
        return cut;
    }

    // Makes a byte ready at here(), reading blocks with `fill` (false at the
    // end of the input or on an error) as needed, and passing over an LF
    // that belongs to the CR before it.
    template <class Fill> bool ensure_byte(Fill&& fill) {
        for (;;) {
            if (pos_ == end_ && !fill()) return false;
            if (skip_lf_) {
                skip_lf_ = false;
                if (buf_[pos_] == kLF) {
                    ++pos_;
                    continue;
                }
            }
            return true;
        }
    }

  private:
    std::size_t capacity_;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool skip_lf_ = false;
};

} // namespace join
