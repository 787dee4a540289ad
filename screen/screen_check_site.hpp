#pragma once
// The places where the screen run checks an operation, each with its own
// code position in the run-time error report.

#include <algorithm>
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
    OutOfMemory, // memory ran out, wherever it was asked for
    Count,       // not a site: the number of sites
};

struct ScreenSiteOffset {
    ScreenSite site;
    std::uint16_t offset;
};

// Each site by name with its offset: the order of the enum does not matter.
inline constexpr ScreenSiteOffset kScreenSiteOffsets[] = {
    {ScreenSite::LimitRead, 0x0061},   {ScreenSite::NameRead, 0x00B8},
    {ScreenSite::OpenSource, 0x0104},  {ScreenSite::CreateTarget, 0x0131},
    {ScreenSite::EndTest, 0x016E},     {ScreenSite::ReadLine, 0x01A3},
    {ScreenSite::WritePiece, 0x01C9},  {ScreenSite::CloseTarget, 0x0207},
    {ScreenSite::CloseSource, 0x0225}, {ScreenSite::OutOfMemory, 0x0279},
};

// Every site has exactly one row: as many rows as sites, each naming a site
// below Count that no other row names.
constexpr bool each_screen_site_once() {
    return std::size(kScreenSiteOffsets) == static_cast<std::size_t>(ScreenSite::Count) &&
           std::ranges::all_of(kScreenSiteOffsets, [](const ScreenSiteOffset& row) {
               return row.site < ScreenSite::Count &&
                      std::ranges::count(kScreenSiteOffsets, row.site, &ScreenSiteOffset::site) ==
                          1;
           });
}
static_assert(each_screen_site_once(), "one code offset for each check site");

constexpr std::uint16_t code_offset(ScreenSite site) {
    for (const auto& row : kScreenSiteOffsets)
        if (row.site == site) return row.offset;
    return 0; // not reached: every site has its row
}

} // namespace join
