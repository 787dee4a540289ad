#pragma once
// How a line ends in each tool family, as searches over bytes in memory: the
// one place that says where a line stops, shared by every reader.

#include <cstddef>
#include <cstring>

#include "core/line.hpp"

namespace join {

enum class LineEnds {
    // Line console: LF ends a line, every CR is dropped, Ctrl-Z inside a line is data.
    LineConsole,
    // Text screen: CR or CR LF ends a line, a lone LF is data, Ctrl-Z ends the input.
    Screen,
};

// Where the line that starts at `begin` stops in the bytes [begin, end).
struct LineCut {
    const char* stop;     // the line's bytes end here (on the line console, CRs still in)
    std::size_t consumed; // bytes to take: the line and its end; a Ctrl-Z stays unread
    bool ended;           // the line, or at a Ctrl-Z the input, ends at `stop`
    bool lf_after_cr;     // a CR ended the line: an LF right behind it belongs to it
};

inline LineCut cut_line(LineEnds ends, const char* begin, const char* end) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (ends == LineEnds::LineConsole) {
        const auto* lf = static_cast<const char*>(std::memchr(begin, kLF, size));
        if (!lf) return {end, size, false, false};
        return {lf, static_cast<std::size_t>(lf + 1 - begin), true, false};
    }
    const auto* cr = static_cast<const char*>(std::memchr(begin, kCR, size));
    const char* limit = cr ? cr : end;
    const auto* cz = static_cast<const char*>(
        std::memchr(begin, kCtrlZ, static_cast<std::size_t>(limit - begin)));
    if (cz) return {cz, static_cast<std::size_t>(cz - begin), true, false};
    if (cr) return {cr, static_cast<std::size_t>(cr + 1 - begin), true, true};
    return {end, size, false, false};
}

inline constexpr std::size_t kNeedsCopy = static_cast<std::size_t>(-1);

// A whole line-console line [begin, stop) read in place: its length without
// the CR right before its LF, which belongs to the line end; or kNeedsCopy
// when any other CR is in it, since dropping that one takes a copy.
inline std::size_t console_length_in_place(const char* begin, const char* stop) {
    const auto size = static_cast<std::size_t>(stop - begin);
    const auto* cr = static_cast<const char*>(std::memchr(begin, kCR, size));
    if (!cr) return size;
    return cr == stop - 1 ? size - 1 : kNeedsCopy;
}

// Hands `add` each run of [from, to) between CRs: a line-console line with
// its CRs dropped.
template <class Add> void without_cr(const char* from, const char* to, Add&& add) {
    while (from < to) {
        const auto* cr =
            static_cast<const char*>(std::memchr(from, kCR, static_cast<std::size_t>(to - from)));
        const char* stop = cr ? cr : to;
        add(from, stop);
        from = cr ? stop + 1 : to;
    }
}

} // namespace join
