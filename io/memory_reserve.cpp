#include "io/memory_reserve.hpp"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace join {
namespace {

// Enough for a repaint of a large terminal window.
constexpr std::size_t kReserveSize = std::size_t{256} * 1024;
void* g_reserve = nullptr;

// Stack that the failure path may need beyond the deepest point of a run:
// unwinding an exception and a report take some tens of KB. Under an
// address-space limit (ulimit -v) the stack grows only while the heap has
// left room, and a stack that cannot grow is a crash, not an error; touched
// once at start, before the heap takes the room, it is there when needed.
constexpr std::size_t kStackReserve = std::size_t{256} * 1024;

[[gnu::noinline]] void grow_stack() {
    char depth[kStackReserve];
    volatile char* touch = depth;
    for (std::size_t i = 0; i < kStackReserve; i += 4096)
        touch[i] = 0;
}

// Whether the address space has room for the stack reserve and as much
// again: where it has not, growing the stack would be the crash itself.
bool room_for_stack() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm) return false;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    return read && used + 2 * kStackReserve <= limit.rlim_cur;
}

} // namespace

void reserve_failure_memory() {
    static const bool grown = room_for_stack() && (grow_stack(), true);
    (void)grown;
    if (!g_reserve) g_reserve = std::malloc(kReserveSize);
}

void release_failure_memory() {
    std::free(g_reserve);
    g_reserve = nullptr;
}

} // namespace join
