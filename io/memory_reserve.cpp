#include "io/memory_reserve.hpp"

#include <cstdlib>

namespace join {
namespace {

// Enough for a repaint of a large terminal window.
constexpr std::size_t kReserveSize = std::size_t{256} * 1024;
void* g_reserve = nullptr;

} // namespace

void reserve_failure_memory() {
    if (!g_reserve) g_reserve = std::malloc(kReserveSize);
}

void release_failure_memory() {
    std::free(g_reserve);
    g_reserve = nullptr;
}

} // namespace join
