// The port word of the gas port switcher units and the byte each unit is sent,
// worked out by hand from the port numbering (port p of unit u is bit 8u + p).
#include "macros/GasSwitcherPorts.h"

#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace GasSwitcherPortsTestFile
{

TEST(GasSwitcherPortsTest, OnThenOffAndOneByteForEachUnit)
{
    std::vector<std::pair<int, int>> sent;   // (unit, byte)
    int lookups = 0;
    int units = 2;
    bool fail_next = false;
    CGasSwitcherPorts ports;
    ports.SetUnitFinder([&](CGasSwitcherPorts::UnitWriter& writer) {
        ++lookups;
        writer = [&](int unit, uint8_t bits) {
            sent.emplace_back(unit, bits);
            const bool ok = !fail_next;
            fail_next = false;
            return ok;
        };
        return units;
    });

    struct Case
    {
        int32_t on, off;
        uint32_t word;
        std::vector<std::pair<int, int>> bytes;
    } cases[] = {
        {0x0001, 0, 0x00000001u, {{0, 0x01}, {1, 0x00}}},                 // port 0 of unit 1
        {0x0300, 0, 0x00000301u, {{0, 0x01}, {1, 0x03}}},                 // ports 0 and 1 of unit 2 join
        {0x0005, 0x0100, 0x00000205u, {{0, 0x05}, {1, 0x02}}},            // on first, then off
        {0x0002, 0x0002, 0x00000205u, {{0, 0x05}, {1, 0x02}}},            // both: the port ends off
        {static_cast<int32_t>(0x80000000u), 0, 0x80000205u, {{0, 0x05}, {1, 0x02}}},   // units 3 and 4 absent
        {0, -1, 0x00000000u, {{0, 0x00}, {1, 0x00}}},
    };
    for (const Case& c : cases)
    {
        sent.clear();
        EXPECT_EQ(ports.SetPorts(c.on, c.off), vgf::RESULT_OK);
        EXPECT_EQ(ports.GetPortWord(), c.word) << std::hex << c.on << " " << c.off;
        EXPECT_EQ(sent, c.bytes) << std::hex << c.on << " " << c.off;
    }
    EXPECT_EQ(lookups, 1) << "units are looked up once while they answer";

    // A failed write looks the units up again and sends the word once more.
    units = 1;
    fail_next = true;
    sent.clear();
    EXPECT_EQ(ports.SetPorts(0x10, 0), vgf::RESULT_OK);
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0, 0x10}, {1, 0x00}, {0, 0x10}}));

    // No unit: said, nothing sent, and the word is still kept.
    units = 0;
    ports.SetUnitFinder(nullptr);
    sent.clear();
    EXPECT_EQ(ports.SetPorts(0x20, 0), vgf::ERR_NO_DEVICE);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(ports.GetPortWord(), 0x30u);
}

}  // namespace GasSwitcherPortsTestFile
