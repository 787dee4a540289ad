#pragma once
// The places where the screen run checks an operation, each with its own
// code position in the run-time error report.

#include <cstddef>
#include <cstdint>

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

// Every site below Count has exactly one row, and no row names anything else.
constexpr bool each_screen_site_once() {
    for (std::size_t s = 0; s < static_cast<std::size_t>(ScreenSite::Count); ++s) {
        int rows = 0;
        for (const auto& row : kScreenSiteOffsets)
            if (static_cast<std::size_t>(row.site) == s) ++rows;
        if (rows != 1) return false;
    }
    for (const auto& row : kScreenSiteOffsets)
        if (row.site >= ScreenSite::Count) return false;
    return true;
}
static_assert(each_screen_site_once(), "one code offset for each check site");

constexpr std::uint16_t code_offset(ScreenSite site) {
    for (const auto& row : kScreenSiteOffsets)
        if (row.site == site) return row.offset;
    return 0; // not reached: every site has its row
}

} // namespace join
