#pragma once
// The places where the line-console run checks an operation. Each has its
// own code address in the exception report, so a report tells which check failed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace join {

enum class CheckSite : std::uint8_t {
    NamePrompt,
    NameRead,
    LimitPrompt,
    LimitRead,
    OpenSource,
    CreateTarget,
    EndTest,
    ReadLine,
    WritePiece,
    CloseTarget,
    CloseSource,
    ClosingLineEnd,
    Banner,
    OutOfMemory, // memory ran out, wherever it was asked for
    Count,       // not a site: the number of sites
};

struct CheckSiteAddress {
    CheckSite site;
    std::uint32_t address;
};

// Each site by name with its address: the order of the enum does not matter.
inline constexpr CheckSiteAddress kCheckSiteAddresses[] = {
    {CheckSite::NamePrompt, 0x0040A1C4},  {CheckSite::NameRead, 0x0040A1E9},
    {CheckSite::LimitPrompt, 0x0040A23B}, {CheckSite::LimitRead, 0x0040A26D},
    {CheckSite::OpenSource, 0x0040A2F0},  {CheckSite::CreateTarget, 0x0040A31A},
    {CheckSite::EndTest, 0x0040A3A2},     {CheckSite::ReadLine, 0x0040A3C7},
    {CheckSite::WritePiece, 0x0040A3F5},  {CheckSite::CloseTarget, 0x0040A44E},
    {CheckSite::CloseSource, 0x0040A479}, {CheckSite::ClosingLineEnd, 0x0040A4B3},
    {CheckSite::Banner, 0x0040A4DC},      {CheckSite::OutOfMemory, 0x0040A51F},
};

// Every site has exactly one row: as many rows as sites, each naming a site
// below Count that no other row names.
constexpr bool each_check_site_once() {
    return std::size(kCheckSiteAddresses) == static_cast<std::size_t>(CheckSite::Count) &&
           std::ranges::all_of(kCheckSiteAddresses, [](const CheckSiteAddress& row) {
               return row.site < CheckSite::Count &&
                      std::ranges::count(kCheckSiteAddresses, row.site, &CheckSiteAddress::site) ==
                          1;
           });
}
static_assert(each_check_site_once(), "one code address for each check site");

constexpr std::uint32_t code_address(CheckSite site) {
    for (const auto& row : kCheckSiteAddresses)
        if (row.site == site) return row.address;
    return 0; // not reached: every site has its row
}

} // namespace join
