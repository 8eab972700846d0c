/*
 * Checks how field writes land in two shared request words and how those words are packed. A
 * firmware level must be applied first, because it gives the fields their place. The second test
 * covers the level threshold and CAN addressing.
 */
#include "server/blocks/ActiveModeSelectionRequest.h"

#include <gtest/gtest.h>

#include "CanLinkLevels.h"

namespace {
namespace active_mode_selection_request_test {

TEST(ActiveModeSelectionRequest, FieldsOfTheRequestWords)
{
    CActiveModeSelectionRequest block;
    const UnitScalingTable units;
    // Before a layout places them, the fields have no bits to read.
    uint32_t value = 7;
    for (uint32_t id = 0x700000; id <= 0x700007; ++id) {
        EXPECT_EQ(block.GetRawValue(id, value), kBlockUnsuitable);
        EXPECT_EQ(value, 7u);
    }

    ApplyFirmwareLevel(block, 48);
    EXPECT_EQ(block.SetRawValue(0x700004, 5, units), kBlockOk);  // source modifier
    EXPECT_EQ(block.requestWord1, 0x500u);
    block.GetRawValue(0x700000, value);
    EXPECT_EQ(value, 1280u);

    EXPECT_EQ(block.SetRawValue(0x700002, 9, units), kBlockOk);  // three bits: 9 keeps 1
    // The kept 1 sits at bit 1 and adds 2; the source modifier's 0x500 survives.
    EXPECT_EQ(block.requestWord1, 0x502u);

    EXPECT_EQ(block.SetRawValue(0x700000, 0x12345, units), kBlockOk);
    EXPECT_EQ(block.requestWord1, 0x12345u);
    block.GetRawValue(0x700005, value);
    EXPECT_EQ(value, 1u);
    block.GetRawValue(0x700001, value);
    EXPECT_EQ(value, 1u);

    EXPECT_EQ(block.SetRawValue(0x700007, 0x111, units), kBlockOk);  // command source: bits 0-7
    EXPECT_EQ(block.requestWord2, 0x11u);
    // The first word still holds 0x12345, too big for 16 bits, so it packs as 0xFFFF, not cut to
    // 0x2345.
    EXPECT_EQ(block.PackValues(CActiveModeSelectionRequest::kBlockId, units), (ByteList{0xFF, 0xFF, 0x11, 0x00}));
}

TEST(ActiveModeSelectionRequest, AddressedFromLevel48)
{
    CActiveModeSelectionRequest block;
    const UnitScalingTable units;
    // Set before any level is applied; the last check relies on it surviving both level changes.
    block.requestWord1 = 0x0102;
    ApplyFirmwareLevel(block, 47);
    EXPECT_EQ(block.GetRequestInfo(0x700000, false).address, 0u);
    EXPECT_TRUE(block.PackValues(CActiveModeSelectionRequest::kBlockId, units).empty());

    ApplyFirmwareLevelOverCan(block, 54);
    EXPECT_EQ(block.GetRequestInfo(0x700003, false).address, 0x20D1u);
    EXPECT_EQ(block.GetRequestInfo(0x700003, false).subIndex, 1u);
    EXPECT_EQ(block.GetRequestInfo(0x700007, false).subIndex, 2u);
    // A field's id sends its whole word, low byte first, without the second word.
    EXPECT_EQ(block.PackBlockParts(0x700001, units), (ByteList{0x02, 0x01}));
}

}  // namespace active_mode_selection_request_test
}  // namespace
