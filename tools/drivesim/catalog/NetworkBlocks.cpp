// The drive's own network blocks: the second port's settings (the fieldbus
// address and bit rate, or on an Ethernet-based firmware its IP settings and
// node id) and the CANopen protocol settings (targets, control word, initial
// mode, node id, node guarding, options, cyclic period). Both change with the
// firmware's family, not with its feature level.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace network_blocks {

using Widths = std::vector<std::uint8_t>;

CatalogLayout FamilyLayout(std::uint32_t from, std::uint32_t to, Widths widths, std::uint8_t firstSubIndex = 1)
{
    CatalogLayout layout(from, to, std::move(widths));
    layout.firstSubIndex = firstSubIndex;
    return layout;
}

std::vector<CatalogBlock> MakeTable()
{
    std::vector<CatalogBlock> table;

    // Second port: node address and bit rate code (16 bits each) on the
    // serial and CAN firmware of families 1 to 13; IP address, net mask and
    // gateway (32 bits each), node id (16), cycle length (32) and multiple
    // cycle count (16) on the Ethernet firmware of families 19, 20 and from
    // 23. The other families carry no second port.
    const Widths port = {2, 2};
    const Widths ethernet = {4, 4, 4, 2, 4, 2};
    CatalogBlock secondPort{
        0x06, 0, true, {FamilyLayout(1, 13, port), FamilyLayout(19, 20, ethernet), FamilyLayout(23, 54, ethernet)}};
    secondPort.byFamilyLevel = true;
    table.push_back(secondPort);

    // CANopen settings, every field but the targets in one 16-bit word.
    // Families 2 to 5: target position and velocity (32 bits each), target
    // torque, control word, two more words, initial mode, node id, guard
    // time, lifetime factor and a vendor word; family 8 adds the options word. Families 6
    // and 7: the options word alone, at sub-index 12. Family 9: control
    // word, mode, node id, guard time, lifetime factor, vendor word and
    // options. Families 10, 11, 14, 19 and 20: the same without the control
    // word; 12 and 13 add the cyclic period's mantissa and exponent.
    // Families 15 and 21: mode and options. Families 16 and from 22: mode,
    // options and the cyclic period. Family 17 and 18: none.
    const Widths targets = {4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    Widths targetsWithOptions = targets;
    targetsWithOptions.push_back(2);
    const Widths guarding = {2, 2, 2, 2, 2, 2};
    Widths guardingWithPeriod = guarding;
    guardingWithPeriod.insert(guardingWithPeriod.end(), {2, 2});
    CatalogBlock canOpen{0xE6,
                         0,
                         true,
                         {FamilyLayout(2, 5, targets), FamilyLayout(6, 7, {2}, 12),
                          FamilyLayout(8, 8, targetsWithOptions), FamilyLayout(9, 9, {2, 2, 2, 2, 2, 2, 2}),
                          FamilyLayout(10, 11, guarding), FamilyLayout(12, 13, guardingWithPeriod),
                          FamilyLayout(14, 14, guarding), FamilyLayout(15, 15, {2, 2}),
                          FamilyLayout(16, 16, {2, 2, 2, 2}), FamilyLayout(19, 20, guarding),
                          FamilyLayout(21, 21, {2, 2}), FamilyLayout(22, 54, {2, 2, 2, 2})}};
    canOpen.byFamilyLevel = true;
    table.push_back(canOpen);
    return table;
}

}  // namespace network_blocks
}  // namespace

const std::vector<CatalogBlock>& NetworkBlocks()
{
    static const std::vector<CatalogBlock> table = network_blocks::MakeTable();
    return table;
}

}  // namespace drivesim
