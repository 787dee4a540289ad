#pragma once
// The reader's copy of a line that did not lie whole in its buffer. A line
// can be of any length, so the copy lives in pages of its own that grow in
// place or move as pages (mremap), never by copying the bytes held so far:
// growing costs the same for the first megabyte as for the thousandth, and
// the reads between the growth steps keep their watch on the break key.
// The pages are kept for the next line; memory stays bounded by the longest.

#include <cstddef>
#include <string_view>

namespace join {

class HeldLine {
  public:
    HeldLine() = default;
    ~HeldLine();
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;

    void clear() { size_ = 0; }
    // Where memory runs out this acts as operator new does: the new-handler,
    // else std::bad_alloc.
    void append(const char* from, const char* to);
    std::string_view view() const { return {data_, size_}; }

  private:
    void grow(std::size_t at_least);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace join
