#pragma once
// The places where the line-console run checks an operation. Each has its
// own code address in the exception report, so a report tells which check failed.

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
    HoldLine,
    Count, // not a site: the number of sites
};

constexpr std::uint32_t code_address(CheckSite site) {
    constexpr std::uint32_t table[] = {
        0x0040A1C4, 0x0040A1E9, 0x0040A23B, 0x0040A26D, 0x0040A2F0, 0x0040A31A, 0x0040A3A2,
        0x0040A3C7, 0x0040A3F5, 0x0040A44E, 0x0040A479, 0x0040A4B3, 0x0040A4DC, 0x0040A51F,
    };
    static_assert(std::size(table) == static_cast<std::size_t>(CheckSite::Count),
                  "one code address for each check site");
    return table[static_cast<std::uint8_t>(site)];
}

} // namespace join
