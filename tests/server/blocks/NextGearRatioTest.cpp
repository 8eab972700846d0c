/*
 * Checks how the layout levels 26 and 49 decide which output count a block puts on the wire. A
 * test builds a block, applies a layout, sets members and compares the packed bytes and the
 * entries. A new block has no fields, so a layout must come before packing. Members outlive a
 * change of layout, which lets one block be packed under both levels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/blocks/NextGearRatio.h"

namespace {
namespace next_gear_ratio_test {

const UnitScalingTable kNoUnits;

TEST(NextGearRatio, StartsWithoutLayoutAndRegistersTwoLevels)
{
    CNextGearRatio block;
    EXPECT_EQ(block.BlockId(), 0x405F0000u);
    EXPECT_EQ(block.inputCount, 1u);
    EXPECT_EQ(block.outputCount, 1u);
    EXPECT_EQ(block.signedOutputCount, 1);
    std::vector<uint32_t> levels;
    EXPECT_EQ(block.ListSectionTables(levels), 0u);
    EXPECT_EQ(levels, (std::vector<uint32_t>{26, 49}));
    EXPECT_TRUE(block.FieldList().empty());
}

TEST(NextGearRatio, LevelFortyNineCarriesTheSignedOutputCount)
{
    CNextGearRatio block;
    block.ApplySectionLayout(49, false);
    block.inputCount = 3;
    block.signedOutputCount = -2;
    const ByteList image = block.PackValues(0x405F0000, kNoUnits);
    // Each count takes two bytes, low byte first: 3 becomes 03 00 and -2 becomes FE FF.
    EXPECT_EQ(image, (ByteList{0x03, 0x00, 0xFE, 0xFF}));
    EXPECT_EQ(block.GetDataSize(0x405F0000), 4u);
    EXPECT_EQ(block.GetDataSize(0x5F0000), 2u);
    EXPECT_EQ(block.Entries().at(0x5F0001).address, 0u);
    EXPECT_EQ(block.ReadEntryId(), 0x5F0002u);
    EXPECT_EQ(block.WriteEntryId(), 0x5F0002u);

    CNextGearRatio other;
    other.ApplySectionLayout(49, false);
    EXPECT_EQ(other.UnpackValues(image, 0x405F0000, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(other.inputCount, 3u);
    EXPECT_EQ(other.signedOutputCount, -2);

    const ParameterEntry& output = other.Entries().at(0x5F0002);
    EXPECT_EQ(output.address, 0x41u);
    EXPECT_EQ(output.subIndex, 2u);
    EXPECT_EQ(output.binding.keyNames.front(), "Output_Count");
    EXPECT_EQ(output.binding.section, "Next Gear Ratio");
    EXPECT_EQ(output.binding.minimum.AsInt32(), -65535);
    EXPECT_EQ(output.binding.maximum.AsInt32(), 65535);
}

TEST(NextGearRatio, LevelTwentySixToFortyNineChangesTheFieldList)
{
    CNextGearRatio block;
    block.ApplySectionLayout(26, false);
    block.inputCount = 3;
    block.outputCount = 70000;  // above the wire range
    block.signedOutputCount = -2;
    EXPECT_EQ(block.ReadEntryId(), 0x5F0001u);
    EXPECT_EQ(block.WriteEntryId(), 0x5F0001u);
    // 70000 saturates to 65535 (FF FF); cutting it to 16 bits would have sent 0x1170 instead.
    EXPECT_EQ(block.PackValues(0x405F0000, kNoUnits), (ByteList{0x03, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(block.Entries().at(0x5F0001).binding.minimum.AsInt32(), 0);

    block.ApplySectionLayout(49, false);
    EXPECT_EQ(block.ReadEntryId(), 0x5F0002u);
    EXPECT_EQ(block.PackValues(0x405F0000, kNoUnits), (ByteList{0x03, 0x00, 0xFE, 0xFF}));
    EXPECT_EQ(block.Entries().at(0x5F0001).address, 0u);
}

TEST(NextGearRatio, CanColumnAddressesTheManufacturerObject)
{
    struct Can : ILinkTypeSource {
        PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return CAN_KVASER; }
    } can;
    CNextGearRatio block;
    block.ApplySectionLayout(49, false, &can);
    EXPECT_EQ(block.Entries().at(0x5F0000).address, 0x2041u);
    EXPECT_EQ(block.Entries().at(0x5F0002).subIndex, 2u);
    // This counts the two bytes of the named field itself, while the whole image of both fields
    // takes four.
    EXPECT_EQ(block.SumFieldSizes(0x5F0002), 2u);
}

}  // namespace next_gear_ratio_test
}  // namespace
