// The neighbour table as the kernel writes it: only resolved entries count, and a hardware address
// that stands behind addresses of other hosts tells none of them apart.

#include "platform/neighbour_table.h"

#include <gtest/gtest.h>

namespace {

constexpr char kTable[] =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "10.88.0.100      0x1         0x2         02:00:00:00:00:64     *        veth0\n"
    "10.88.0.101      0x1         0x0         00:00:00:00:00:00     *        veth0\n"
    "10.88.0.102      0x1         0x6         02:00:00:00:00:66     *        veth0\n"
    "10.88.0.103      0x1         0x2         02:00:00:00:00:66     *        veth0\n"
    "10.88.0.1        0x1         0x2         02:00:00:00:00:01     *        veth0\n"
    "10.88.0.104      0x1         zz          02:00:00:00:00:68     *        veth0\n"
    "10.88.0.105\n"
    "10.88.0.106      0x1         0x2         02:00:00:00:00:6a     *        veth0";

TEST(NeighbourTable, ReadsTheResolvedEntriesOnly) {
    const NeighbourTable table = NeighbourTable::parse(kTable);
    const struct {
        const char* ip;
        const char* hardware;
    } cases[] = {
        {"10.88.0.100", "02:00:00:00:00:64"},
        {"10.88.0.101", ""},                   // incomplete: not resolved
        {"10.88.0.102", "02:00:00:00:00:66"},  // complete and permanent
        {"10.88.0.9", ""},                     // never spoken to
        {"10.88.0.104", ""},                   // flags unreadable
        {"10.88.0.105", ""},                   // a line cut short
        {"10.88.0.106", "02:00:00:00:00:6a"},  // the last line, without its end
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.hardwareOf(c.ip), c.hardware) << c.ip;
    EXPECT_EQ(NeighbourTable::parse("").hardwareOf("10.88.0.100"), "");
}

TEST(NeighbourTable, AHardwareAddressBehindOtherAddressesTellsNothing) {
    const NeighbourTable table = NeighbourTable::parse(kTable);
    EXPECT_FALSE(table.sharedBeyond("02:00:00:00:00:64", {"10.88.0.100"}));
    EXPECT_TRUE(table.sharedBeyond("02:00:00:00:00:66", {"10.88.0.102"}));
    EXPECT_FALSE(table.sharedBeyond("02:00:00:00:00:66", {"10.88.0.102", "10.88.0.103"}));
}

}  // namespace
