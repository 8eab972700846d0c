#include "server/blocks/OperationalModeData.h"

#include <gtest/gtest.h>

#include "CanLinkLevels.h"
#include "server/guard/GuardValues.h"

namespace {
namespace operational_mode_data_test {

TEST(OperationalModeData, ImagesAtEveryLevel)
{
    COperationalModeData block;
    const UnitScalingTable units;
    for (uint32_t level = 1; level <= 54; ++level) {
        ApplyFirmwareLevel(block, level);
        ASSERT_EQ(block.GetRequestInfo(0x200000, true).address, 0x81u) << level;
    }
    EXPECT_EQ(block.ReadEntryId(), 0x200000u);
    EXPECT_EQ(block.WriteEntryId(), 0x200001u);

    // A mode above 16 bits goes out as 65535; the command word unchanged.
    block.operationalMode = 70000;
    block.modeCommandWord = 0x80000001u;
    EXPECT_EQ(block.PackValues(0x200000, units), (ByteList{0xFF, 0xFF}));
    EXPECT_EQ(block.PackValues(0x200001, units), (ByteList{0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80}));

    // The probe's read of the mode.
    EXPECT_EQ(block.UnpackValues({0x04, 0x00}, 0x200000, 0, units), kBlockOk);
    EXPECT_EQ(block.operationalMode, 4u);
}

TEST(OperationalModeData, RebootRequestOverCan)
{
    COperationalModeData block;
    const UnitScalingTable units;
    ApplyFirmwareLevelOverCan(block, 30);
    EXPECT_EQ(block.GetRequestInfo(0x200001, false).address, 0x2081u);

    // A reboot: mode 0 with its command word; the request is built field by
    // field, so it carries both.
    ASSERT_NE(qvx::guard::kRebootModeCommand, qvx::guard::kBootloaderModeCommand);
    block.SetRawValue(0x200000, 0, units);
    block.SetRawValue(0x200001, qvx::guard::kRebootModeCommand, units);
    const uint32_t g = qvx::guard::kRebootModeCommand;
    EXPECT_EQ(block.PackBlockParts(COperationalModeData::kBlockId, units),
              (ByteList{0x00, 0x00, static_cast<uint8_t>(g), static_cast<uint8_t>(g >> 8),
                        static_cast<uint8_t>(g >> 16), static_cast<uint8_t>(g >> 24)}));
}

}  // namespace operational_mode_data_test
}  // namespace
