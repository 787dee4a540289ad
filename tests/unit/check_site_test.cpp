// The code addresses of the check sites: a report tells which check failed
// only while no two sites share an address.

#include <gtest/gtest.h>

#include <set>

#include "line_console/check_site.hpp"
#include "screen/screen_check_site.hpp"

TEST(CheckSites, EachHasAnAddressOfItsOwn) {
    std::set<std::uint32_t> addresses;
    for (const auto& row : join::kCheckSiteAddresses) {
        EXPECT_TRUE(addresses.insert(row.address).second)
            << "line console site " << static_cast<int>(row.site) << " shares " << std::hex
            << row.address;
    }
    std::set<std::uint16_t> offsets;
    for (const auto& row : join::kScreenSiteOffsets) {
        EXPECT_TRUE(offsets.insert(row.offset).second)
            << "screen site " << static_cast<int>(row.site) << " shares " << std::hex << row.offset;
    }
}
