/*
 * Gathers the pieces of a line in one anonymous mapping: append() copies behind the bytes held,
 * and grow() first enlarges the mapping when they would not fit.
 */
#include "io/held_line.hpp"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace join {
namespace {

constexpr std::size_t kFirstCapacity = std::size_t{1} << 16;

void* map_pages(void* old, std::size_t old_size, std::size_t size) {
    void* p =
        old ? ::mremap(old, old_size, size, MREMAP_MAYMOVE)
            : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

} // namespace

HeldLine::~HeldLine() {
    if (data_) ::munmap(data_, capacity_);
}

void HeldLine::grow(std::size_t at_least) {
    std::size_t capacity = capacity_ ? capacity_ : kFirstCapacity;
    // Doubles from 65536: a need of 200000 bytes goes to 131072, then 262144.
    while (capacity < at_least) {
        if (capacity > ~std::size_t{0} / 2) throw std::bad_alloc();
        capacity *= 2;
    }
    for (;;) {
        // A failed mremap leaves the old pages and the members untouched, so the loop can retry
        // after the handler.
        if (void* p = map_pages(data_, capacity_, capacity)) {
            data_ = static_cast<char*>(p);
            capacity_ = capacity;
            return;
        }
        // As operator new: the new-handler frees memory or ends the run.
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void HeldLine::append(const char* from, const char* to) {
    const auto n = static_cast<std::size_t>(to - from);
    if (n == 0) return;
    // Subtracting cannot wrap, as size_ never exceeds capacity_.
    if (n > capacity_ - size_) grow(size_ + n);
    std::memcpy(data_ + size_, from, n);
    size_ += n;
}

} // namespace join
