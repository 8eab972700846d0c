/*
 * Checks the firmware text block and the board block of a control board with no drive behind them.
 * The tests put data in through setters, raw values or a packed image and read it back by another
 * route, so setters, entries and fields must agree on one storage. Tests that use addresses,
 * sub-indexes or images first apply a firmware layout; the text tests need none.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"

namespace {
namespace control_board_test {

const UnitScalingTable kNoUnits;

// Reads a text the way every NUL-terminated consumer does.
std::string UpToNul(const std::string& text)
{
    // Building from c_str() stops at the first NUL, while a plain copy of the string would keep
    // its full size and the NULs behind the text.
    return std::string(text.c_str());
}

TEST(ControlBoard, TextsBeforeAnyDriveIsRead)
{
    CControlBoardFirmwareValues firmware;
    EXPECT_EQ(firmware.GetFirmwareVersion(), "Torque Mode 2.0.0");
    EXPECT_EQ(firmware.GetBootLoaderVersion(), "BootLoader 1.11.11");
    EXPECT_EQ(firmware.GetFpgaVersion(), "Config 4.44.44");
    EXPECT_EQ(firmware.GetMicroBlazeVersion(), "");

    CControlBoardValues board;
    EXPECT_EQ(board.GetName(), "Control Board");
    EXPECT_EQ(board.GetSerialNumber(), "11111-22222");
    EXPECT_EQ(board.GetProductName(), "");
    uint32_t size = 0;
    // The output starts at 0, so the all-ones result must come from the block itself.
    EXPECT_EQ(board.GetRawValue(0x23001D, size), kBlockOk);
    EXPECT_EQ(size, 0xFFFFFFFFu);
}

TEST(ControlBoard, FillBytesEndTheThreeVersionTexts)
{
    // 17 characters plus 15 fill bytes make 32, the full width of one text field.
    const std::string filled = std::string("Torque Mode 2.0.0") + std::string(15, '\xFF');
    CControlBoardFirmwareValues firmware;
    firmware.SetFirmwareVersion(filled);
    firmware.SetBootLoaderVersion("BootLoader 2.1\xFF\xFF");
    firmware.SetFpgaVersion("\xFF");
    firmware.SetMicroBlazeVersion("MB 1.0\xFF\xFF");

    const std::string version = firmware.GetFirmwareVersion();
    EXPECT_EQ(version.size(), filled.size());
    // The getter turns 0xFF into NUL but does not shorten the string, so size() still counts 32
    // and a comparison with the bare text needs UpToNul first.
    EXPECT_EQ(version, std::string("Torque Mode 2.0.0") + std::string(15, '\0'));
    EXPECT_EQ(UpToNul(version), "Torque Mode 2.0.0");
    EXPECT_EQ(firmware.firmwareVersion, version);  // the stored text changed too
    EXPECT_EQ(UpToNul(firmware.GetBootLoaderVersion()), "BootLoader 2.1");
    EXPECT_EQ(UpToNul(firmware.GetFpgaVersion()), "");
    EXPECT_EQ(firmware.GetMicroBlazeVersion(), "MB 1.0\xFF\xFF");
}

TEST(ControlBoard, SharedWordReadsWholeAndAsItsBytesFromLevel53)
{
    CControlBoardFirmwareValues firmware;
    firmware.ApplySectionLayout(53, true);
    // Three ids share one sub-index: 0x2C0015 gives the whole word, 0x2C0017 its low byte and
    // 0x2C0016 its high byte.
    EXPECT_EQ(firmware.Entries().at(0x2C0015).subIndex, 18u);
    EXPECT_EQ(firmware.Entries().at(0x2C0016).subIndex, 18u);
    EXPECT_EQ(firmware.Entries().at(0x2C0017).subIndex, 18u);
    EXPECT_EQ(firmware.Entries().at(0x2C0013).address, 0u);

    ByteList image(firmware.GetDataSize(firmware.BlockId()), 0x20);
    // The offset is 3 x 32 text bytes plus 14 x 2 word bytes, 124. The low byte comes first, so
    // 0x34, 0x12 reads as 0x1234.
    image[124] = 0x34;  // sub-index 18 follows three texts and fourteen words
    image[125] = 0x12;
    ASSERT_EQ(firmware.UnpackValues(image, firmware.BlockId(), 0, kNoUnits), kBlockOk);
    uint32_t whole = 0, low = 0, high = 0;
    EXPECT_EQ(firmware.GetRawValue(0x2C0015, whole), kBlockOk);
    EXPECT_EQ(firmware.GetRawValue(0x2C0017, low), kBlockOk);
    EXPECT_EQ(firmware.GetRawValue(0x2C0016, high), kBlockOk);
    EXPECT_EQ(whole, 0x1234u);
    EXPECT_EQ(low, 0x34u);
    EXPECT_EQ(high, 0x12u);
}

TEST(ControlBoard, SavedFirmwareValuesRestoreTheBlockCompletely)
{
    CControlBoardFirmwareValues firmware;
    firmware.ApplySectionLayout(35, true);
    firmware.SetFirmwareVersion("A 2304 0 0");
    firmware.releaseNumber = 2304;
    firmware.word13 = 77;

    // The copy must carry the layout as well as the values, or the read entry would not return to
    // 0x2C0014 after layout 1 was applied.
    CControlBoardFirmwareValues saved = firmware;
    firmware.ApplySectionLayout(1, true);
    firmware.SetFirmwareVersion("TK 2.0");
    firmware.releaseNumber = 3;
    firmware.word13 = 0;
    EXPECT_EQ(saved.releaseNumber, 2304u);  // the copy holds its own values

    firmware = saved;
    EXPECT_EQ(firmware.GetFirmwareVersion(), "A 2304 0 0");
    EXPECT_EQ(firmware.ReadEntryId(), 0x2C0014u);
    uint32_t value = 0;
    EXPECT_EQ(firmware.GetRawValue(0x2C0009, value), kBlockOk);
    EXPECT_EQ(value, 2304u);
    EXPECT_EQ(firmware.GetRawValue(0x2C0013, value), kBlockOk);
    EXPECT_EQ(value, 77u);
    // Values set through the restored block land in the restored block.
    EXPECT_EQ(firmware.SetRawValue(0x2C0009, 1536, kNoUnits), kBlockOk);
    EXPECT_EQ(firmware.releaseNumber, 1536u);
    // If a copied entry were still bound to the other block's field, this 2304 would have become
    // 1536.
    EXPECT_EQ(saved.releaseNumber, 2304u);
}

}  // namespace control_board_test
}  // namespace
