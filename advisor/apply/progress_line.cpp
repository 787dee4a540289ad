/*
 * Formats the state of a run as text for one terminal line, with the rate and time left once there
 * is enough to work them out from.
 */
#include "advisor/apply/progress_line.hpp"

#include <cmath>
#include <cstdio>

namespace whichjoin {

std::string human_bytes(std::uint64_t bytes) {
    const char* units[] = {"B", "kB", "MB", "GB", "TB"};
    double v = static_cast<double>(bytes);
    std::size_t u = 0;
    // Steps of 1000, not 1024: 1500000 becomes 1500, then 1.5, shown as "1.5 MB". Beyond the last
    // unit the number just grows.
    while (v >= 1000 && u + 1 < sizeof units / sizeof *units) {
        v /= 1000;
        ++u;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", v, units[u]);
    return buf;
}

std::string progress_line(const Progress& p) {
    std::string line = "\r\x1b[Kwhichjoin: " + std::to_string(p.files) + " of " +
                       std::to_string(p.files_total) + " files, " + human_bytes(p.bytes) + " of " +
                       human_bytes(p.bytes_total);
    // Without bytes done the rate would be zero and the division below meaningless. With 50 of 200
    // MB done in 10 s, the rate is 5 MB/s and "0:30" is left.
    if (p.seconds > 0.5 && p.bytes > 0) {
        const double rate = static_cast<double>(p.bytes) / p.seconds;
        const long left = std::lround(static_cast<double>(p.bytes_total - p.bytes) / rate);
        char buf[64];
        std::snprintf(buf, sizeof buf, ", %s/s, %ld:%02ld left",
                      human_bytes(static_cast<std::uint64_t>(rate)).c_str(), left / 60, left % 60);
        line += buf;
    }
    return line;
}

} // namespace whichjoin
