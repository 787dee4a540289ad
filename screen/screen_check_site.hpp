#pragma once
// The places where the screen run checks an operation, each with its own
// code position in the run-time error report.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace join {

enum class ScreenSite : std::uint8_t {
    LimitRead,
    NameRead,
    OpenSource,
    CreateTarget,
    EndTest,
    ReadLine,
    WritePiece,
    CloseTarget,
    CloseSource,
    HoldLine,
    Count, // not a site: the number of sites
};

constexpr std::uint16_t code_offset(ScreenSite site) {
    constexpr std::uint16_t table[] = {
        0x0061, 0x00B8, 0x0104, 0x0131, 0x016E, 0x01A3, 0x01C9, 0x0207, 0x0225, 0x0279,
    };
    static_assert(std::size(table) == static_cast<std::size_t>(ScreenSite::Count),
                  "one code offset for each check site");
    return table[static_cast<std::uint8_t>(site)];
}

} // namespace join
