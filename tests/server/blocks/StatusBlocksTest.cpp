/*
 * Checks how two status blocks decode a reply and how their layout changes with the firmware
 * level. Each test picks a level with ApplySectionLayout, feeds words through UnpackValues and
 * then reads the fields, or the ids through GetRawValue. The layout has to be applied first,
 * because it decides which fields the words go to. A change of level moves addresses but keeps the
 * values received before.
 */
#include <gtest/gtest.h>

#include <utility>

#include "server/blocks/ActiveModeStatus.h"
#include "server/blocks/StatusData.h"

namespace {
namespace status_blocks_test {

const UnitScalingTable kNoUnits;

// Builds a reply image with the low byte of each word first, so 0x1234 becomes 0x34, 0x12.
ByteList Words(std::initializer_list<uint16_t> words)
{
    ByteList image;
    for (uint16_t w : words) {
        image.push_back(static_cast<uint8_t>(w));
        image.push_back(static_cast<uint8_t>(w >> 8));
    }
    return image;
}

TEST(ActiveModeStatus, DecodesTheFourWordsAtLevel50)
{
    CActiveModeStatus block;
    block.ApplySectionLayout(50, true);
    ASSERT_EQ(block.UnpackValues(Words({0x1234, 0x00FF, 0x0003, 0x002A}), block.BlockId(), 0, kNoUnits), kBlockOk);

    // Whole words and parts of them have ids of their own. The high byte of 0x1234 gives 18 and
    // the upper half of its low byte 3. 0x2A is 42, or 101010 in binary, which read from bit 0 up
    // gives the 0, 1, 0, 1, 0, 1 of the last six ids.
    const std::pair<uint32_t, uint32_t> expected[] = {
        {0x710000, 0x1234}, {0x710001, 0},   {0x710002, 2}, {0x710003, 3},  {0x710004, 18}, {0x710005, 0},
        {0x710006, 0x00FF}, {0x710007, 255}, {0x710008, 3}, {0x710009, 42}, {0x71000A, 0},  {0x71000B, 1},
        {0x71000C, 0},      {0x71000D, 1},   {0x71000E, 0}, {0x71000F, 1},
    };
    for (const auto& [id, value] : expected) {
        // No expected value equals this marker, so an id that leaves the output unwritten fails.
        uint32_t read = 0xDEAD;
        EXPECT_EQ(block.GetRawValue(id, read), kBlockOk) << std::hex << id;
        EXPECT_EQ(read, value) << std::hex << id;
        EXPECT_EQ(block.Entries().at(id).binding.validation, 1u);
        EXPECT_EQ(block.Entries().at(id).binding.maximum.AsUint32(), 65535u);
    }
}

TEST(ActiveModeStatus, LevelsBefore50TransferTwoWordsAndKeepTheOthers)
{
    CActiveModeStatus block;
    block.ApplySectionLayout(50, true);
    ASSERT_EQ(block.UnpackValues(Words({1, 2, 3, 4}), block.BlockId(), 0, kNoUnits), kBlockOk);

    block.ApplySectionLayout(48, true);
    EXPECT_EQ(block.GetDataSize(block.BlockId()), 4u);
    EXPECT_EQ(block.Entries().at(0x710008).address, 0u);
    ASSERT_EQ(block.UnpackValues(Words({0x0011, 0x0022}), block.BlockId(), 0, kNoUnits), kBlockOk);
    EXPECT_EQ(block.activeModeWord, 0x11u);
    EXPECT_EQ(block.commandSourceWord, 0x22u);
    // The two-word reply does not reach these fields, so they still hold 3 and 4 from the level 50
    // reply.
    EXPECT_EQ(block.activeModeStatusWord, 3u);
    EXPECT_EQ(block.parameterSetWord, 4u);

    block.ClearLayout();
    for (uint32_t id = 0x710000; id <= 0x71000F; ++id)
        EXPECT_EQ(block.Entries().at(id).address, 0u);
}

TEST(StatusData, SeventhWordMovesWithLevel50)
{
    CStatusData block;
    block.ApplySectionLayout(48, true);
    EXPECT_EQ(block.Entries().at(0x0D0006).subIndex, 7u);
    EXPECT_EQ(block.Entries().at(0x0D0007).address, 0u);
    ASSERT_EQ(block.UnpackValues(Words({1, 2, 3, 4, 5, 6, 0x77}), block.BlockId(), 0, kNoUnits), kBlockOk);
    EXPECT_EQ(block.seventhStatusWordOld, 0x77u);

    block.ApplySectionLayout(50, true);
    EXPECT_EQ(block.Entries().at(0x0D0006).address, 0u);
    EXPECT_EQ(block.Entries().at(0x0D0007).subIndex, 7u);
    ASSERT_EQ(block.UnpackValues(Words({1, 2, 3, 4, 5, 6, 0x99}), block.BlockId(), 0, kNoUnits), kBlockOk);
    EXPECT_EQ(block.seventhStatusWord, 0x99u);
    // The seventh word has a separate id and field on each side of level 50, so the new reply
    // leaves the old field at 0x77.
    EXPECT_EQ(block.seventhStatusWordOld, 0x77u);
    uint32_t value = 0;
    EXPECT_EQ(block.GetRawValue(0x0D0005, value), kBlockOk);
    EXPECT_EQ(value, 6u);
}

}  // namespace status_blocks_test
}  // namespace
