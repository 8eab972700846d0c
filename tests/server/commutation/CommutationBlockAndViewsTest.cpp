// The commutation block of the oldest firmware (its image, its empty layout
// from level 3, its start values) and the store's commutation,
// operational-mode and user-inhibit views, reached through the store's
// typed accessors as a client reaches them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "server/blocks/CommutationParameters.h"
#include "server/guard/GuardValues.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {

const UnitScalingTable kUnits;

// Assembles a little-endian value, lowest byte first: the bytes 78 56 34 12 at offset 12 with
// width 4 give 0x12345678. The cast comes before the shift so that a byte moved up by 24 bits does
// not run into the sign bit of an int.
uint32_t Field(const ByteList& image, std::size_t offset, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(image.at(offset + i)) << (8 * i);
    return value;
}

// The 52 bytes are six 16-bit fields (12), the 32-bit encoder counts (4), ten more 16-bit fields
// (20) and eight Hall angles (16). Values are set by id, packed, compared at fixed offsets and
// unpacked into a second block.
TEST(CommutationBlock, ImageOfTheOldestFirmware)
{
    for (uint32_t level : {1u, 2u}) {
        SCOPED_TRACE(level);
        CCommutationParameters block;
        // Levels 1 and 2 share one layout, and the call answers 1 for both; the levels of the next
        // test answer 3.
        ASSERT_EQ(ApplyFirmwareLevel(block, level), 1u);
        EXPECT_EQ(block.ReadEntryId(), 0xB0018u);
        EXPECT_EQ(block.WriteEntryId(), 0xB0018u);
        ASSERT_EQ(block.GetDataSize(CCommutationParameters::kBlockId), 52u);
        EXPECT_EQ(block.GetRequestInfo(CCommutationParameters::kBlockId, true).address, 0x35u);

        // Every field its own value: the id's low byte plus 0x100 (the
        // counts a 32-bit value).
        for (uint32_t n = 0; n <= 0x18; ++n)
            ASSERT_EQ(block.SetRawValue(0xB0000 + n, 0x100 + n, kUnits), kBlockOk);
        // Set after the loop, which gave this id 0x106. Four different bytes show that the field
        // is packed in its full width and in the right order.
        ASSERT_EQ(block.SetRawValue(0xB0006, 0x12345678, kUnits), kBlockOk);
        const ByteList image = block.PackValues(CCommutationParameters::kBlockId, kUnits);
        ASSERT_EQ(image.size(), 52u);
        struct At {
            std::size_t offset;
            uint32_t id;
        };
        // Id 0xB0006 is left out because it is four bytes wide and checked on its own; that is
        // also why the offsets jump from 10 to 16.
        const At offsets[] = {
            {0, 0xB0000},  {2, 0xB0001},  {4, 0xB0002},  {6, 0xB0003},  {8, 0xB0004},  {10, 0xB0005},
            {16, 0xB0007}, {18, 0xB0008}, {20, 0xB0009}, {22, 0xB000A}, {24, 0xB000B}, {26, 0xB000C},
            {28, 0xB000D}, {30, 0xB000E}, {32, 0xB000F}, {34, 0xB0010},
        };
        for (const At& at : offsets)
            EXPECT_EQ(Field(image, at.offset, 2), 0x100 + (at.id & 0xFF)) << at.offset;
        EXPECT_EQ(Field(image, 12, 4), 0x12345678u);
        // Ids 0xB0011 to 0xB0018 are the Hall angles: angle 0 holds 0x111 at offset 36, and angle
        // 7 holds 0x118 at offset 50.
        for (uint32_t n = 0; n < 8; ++n)
            EXPECT_EQ(Field(image, 36 + 2 * n, 2), 0x111 + n) << n;

        // And back.
        CCommutationParameters copy;
        ApplyFirmwareLevel(copy, level);
        ASSERT_EQ(copy.UnpackValues(image, CCommutationParameters::kBlockId, 0, kUnits), 0);
        EXPECT_EQ(copy.hallAngles[7], 0x118u);
        EXPECT_EQ(copy.encoderCountsPerElectricalCycle, 0x12345678);
        // The mask takes 0x110 here, although a project text of 127 is refused for the same field:
        // a raw set is not held to the project's rule.
        EXPECT_EQ(copy.validHallStateMask, 0x110u);
    }
}

// Level 3 is the boundary, and 27 and 54 lie well past it. The layout is empty there, so the
// addresses and the read entry id are 0 and no text goes in or out.
TEST(CommutationBlock, NothingOfItReachesADriveOrAProjectFromLevel3)
{
    for (uint32_t level : {3u, 27u, 54u}) {
        SCOPED_TRACE(level);
        CCommutationParameters block;
        ASSERT_EQ(ApplyFirmwareLevel(block, level), 3u);
        EXPECT_EQ(block.GetRequestInfo(CCommutationParameters::kBlockId, true).address, 0u);
        EXPECT_EQ(block.GetRequestInfo(CCommutationParameters::kBlockId, false).address, 0u);
        EXPECT_EQ(block.ReadEntryId(), 0u);
        EXPECT_TRUE(block.FieldList().empty());

        CProjectIniFile written;
        ASSERT_TRUE(block.FormatTextEntries(written, kUnits));
        std::vector<std::string> lines;
        EXPECT_FALSE(written.HasSection("Commutation Section", lines));

        // Both texts differ from the start values, 0 against 16380 and 126 against 255, so a read
        // that took either would show. The section is passed over without a message.
        CProjectIniFile file;
        file.SetValue("Commutation Section", "Hall_Angle1", "0");
        file.SetValue("Commutation Section", "Valid_Hall_State_Mask", "126");
        std::string messages;
        EXPECT_TRUE(block.ReadTextEntries(file, messages, kUnits));
        EXPECT_EQ(messages, "");
        EXPECT_EQ(block.hallAngles[0], 16380u);
        EXPECT_EQ(block.validHallStateMask, 255u);
    }
}

TEST(CommutationBlock, HallMaskInAProjectOfLevel2)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Bits 1 to 6 (126) and bits 0 to 5 (63) are taken; seven set bits (127) and none (0) are
    // refused.
    for (const Case& c : {Case{"126", true}, Case{"63", true}, Case{"127", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.text);
        CCommutationParameters block;
        ApplyFirmwareLevel(block, 2);
        CProjectIniFile file;
        file.SetValue("Commutation Section", "Valid_Hall_State_Mask", c.text);
        std::string messages;
        block.ReadTextEntries(file, messages, kUnits);
        const bool refused = messages.find("\"Valid_Hall_State_Mask=" + std::string(c.text) +
                                           "\",Not an accepted value.") != std::string::npos;
        EXPECT_EQ(refused, !c.accepted) << messages;
        // One comparison serves both outcomes: after a refusal the mask still holds its start
        // value 255, which equals neither 127 nor 0.
        EXPECT_EQ(block.validHallStateMask == std::stoul(c.text), c.accepted);
    }
}

// Ids 0xB0019 to 0xB001C lie past 0xB0018, the last field of the image. The one tried here can be
// set and read back at old and new levels alike, while the write address of all four is 0.
TEST(CommutationBlock, ValuesForTheCurrentLoopBlockAreStoredNeverSent)
{
    for (uint32_t level : {1u, 2u, 3u, 50u}) {
        SCOPED_TRACE(level);
        CCommutationParameters block;
        ApplyFirmwareLevel(block, level);
        ASSERT_EQ(block.SetRawValue(0xB001B, 2, kUnits), kBlockOk);
        EXPECT_EQ(block.currentLoopEncoderDirection, 2u);
        uint32_t value = 0;
        ASSERT_EQ(block.GetRawValue(0xB001B, value), kBlockOk);
        EXPECT_EQ(value, 2u);
        for (uint32_t id = 0xB0019; id <= 0xB001C; ++id)
            EXPECT_EQ(block.GetRequestInfo(id, false).address, 0u) << std::hex << id;
        // Whatever a whole-block write carries, these are not in it.
        const ByteList image = block.PackValues(CCommutationParameters::kBlockId, kUnits);
        EXPECT_EQ(image.size(), level < 3 ? 52u : 0u);
    }
}

// No layout is applied, so these are the values a new block is built with. Other tests lean on
// them: an untouched angle is recognised by 16380 and an untouched mask by 255.
TEST(CommutationBlock, StartValues)
{
    CCommutationParameters block;
    for (uint32_t angle : block.hallAngles)
        EXPECT_EQ(angle, 16380u);
    EXPECT_EQ(block.validHallStateMask, 255u);
    EXPECT_EQ(block.encoderCountsPerElectricalCycle, 1250);
    EXPECT_EQ(block.rotationDirection, 1u);
    EXPECT_EQ(block.currentLoopEncoderDirection, 3u);
    EXPECT_EQ(block.currentLoopSynchronizationMode, 6u);
    EXPECT_EQ(block.maxSynchronizationPhaseAngleError, 3640u);
    EXPECT_EQ(block.maxSynchronizationPhaseAngleAdjustment, 1820u);
}

// A store whose layouts are those of a firmware of `level`, named as the
// drive names it.
std::unique_ptr<CDriveParameterStore> StoreOfLevel(uint32_t level)
{
    // Turns a text such as "X 1.23 4" into "QVX300 1.23.0 0" by keeping the word between the first
    // and second space. Without a second space find returns npos, and substr then takes the rest
    // of the text.
    std::string text = FirmwareTextOfLevel(level);
    if (text.starts_with("X "))
        text = "QVX300 " + text.substr(2, text.find(' ', 2) - 2) + ".0 0";
    auto store = std::make_unique<CDriveParameterStore>();
    EXPECT_EQ(store->ApplyFirmwareVersion(text, true), 1) << text;
    // Asks a different block for its address, as evidence that the version text was understood and
    // the store's blocks were laid out.
    EXPECT_EQ(store->currentLoopControlData.GetRequestInfo(0x30000, true).address, level >= 1 ? 0x34u : 0u);
    return store;
}

int32_t Get(CDriveParameterStore& store, uint32_t id)
{
    // An unlikely start value, so that a read which reports success without writing shows in the
    // caller's comparison. The check is an EXPECT because the ASSERT macros cannot be used in a
    // function that returns a value.
    int32_t value = -12345;
    EXPECT_EQ(store.GetParameterValueInt(id, value), PARAMETER_OK) << std::hex << id;
    return value;
}

// Sets one code through the store and reads it back before and after the derived-value step. At
// levels 1 and 2 the separate modes lead and the packed words follow; with an empty layout, or
// none, the packed words lead and the modes are taken from them.
TEST(CommutationViews, ConfigurationAndFlagByLevel)
{
    struct Case {
        uint32_t level;  // 0: no layout applied
        uint32_t code;
        int32_t value;
        int32_t readBack;
        uint32_t commutationMode;  // after the set (and the derived-value step)
        uint32_t synchronizationMode;
        uint32_t flag;
        uint32_t packedMode;
        uint32_t packedOptions;
    };
    // The modes start at 1 and 0, the packed words at 0.
    const Case cases[] = {
        {2, 0x80020000, 0x21, 0x21, 1, 2, 0, 0x21, 0},
        {2, 0x80020000, 0x25, 0x25, 5, 2, 0, 0x25, 0},
        {1, 0x80020001, 0x100, 0x100, 1, 0, 1, 0x01, 0x100},
        {3, 0x80020000, 0x21, 0x21, 1, 2, 0, 0x21, 0},
        {3, 0x80020001, 0x100, 0x100, 0, 0, 1, 0, 0x100},
        // The packed words unchanged, bits the modes do not use included.
        {3, 0x80020000, 0x1234, 0x1234, 4, 3, 0, 0x1234, 0},
        {0, 0x80020001, 0x7FF, 0x7FF, 0, 0, 1, 0, 0x7FF},
    };
    // Setting options 0x100 at level 1 gives the packed mode word 0x01, built from the start modes
    // 1 and 0. The same set at level 3 turns commutationMode to 0, because the packed word it
    // follows is still 0. In 0x1234 the low nibbles 4 and 3 become the modes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " code " << std::hex << c.code << " = " << c.value);
        // Level 0 uses a store that was never given a firmware version; the expected values are
        // those of the empty layout.
        auto store = c.level != 0 ? StoreOfLevel(c.level) : std::make_unique<CDriveParameterStore>();
        CCommutationParameters& block = store->commutationParameters;
        ASSERT_EQ(store->SetParameterValueInt(c.code, c.value), PARAMETER_OK);
        EXPECT_EQ(Get(*store, c.code), c.readBack);
        store->SyncDerivedMotorValues();
        EXPECT_EQ(Get(*store, c.code), c.readBack);
        EXPECT_EQ(block.commutationMode, c.commutationMode);
        EXPECT_EQ(block.synchronizationMode, c.synchronizationMode);
        EXPECT_EQ(block.commutationOptionFlag, c.flag);
        EXPECT_EQ(block.packedCommutationMode, c.packedMode);
        EXPECT_EQ(block.packedCommutationOptions, c.packedOptions);
    }
}

TEST(CommutationViews, CodesTheViewsDoNotKnow)
{
    auto store = StoreOfLevel(2);
    int32_t value = 77;
    EXPECT_EQ(store->GetParameterValueInt(0x80020002, value), 1);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(store->SetParameterValueInt(0x80020002, 5), 1);
    EXPECT_EQ(store->SetParameterValueInt(0x8002FFFF, 5), 1);
    EXPECT_EQ(store->SetParameterValueInt(0x80030001, 5), 1);
    // The refused neighbour of the reboot code must not have prepared a reboot, so the command
    // word is still 0.
    EXPECT_EQ(store->operationalModeData.modeCommandWord, 0u);
    // A read of the reboot code is the base's: success, nothing read.
    value = 77;
    EXPECT_EQ(store->GetParameterValueInt(0x80030000, value), PARAMETER_OK);
    EXPECT_EQ(value, 77);
}

TEST(CommutationViews, TheRebootRequestWhateverTheValue)
{
    for (int32_t v : {0, 1, 2, -1}) {
        SCOPED_TRACE(v);
        // A new store for each value, so that a command word left by an earlier request cannot
        // make a later one pass.
        auto store = StoreOfLevel(27);
        store->operationalModeData.operationalMode = 2;
        ASSERT_EQ(store->SetParameterValueInt(0x80030000, v), PARAMETER_OK);
        EXPECT_EQ(store->operationalModeData.operationalMode, 0u);
        EXPECT_EQ(store->operationalModeData.modeCommandWord, qvx::guard::kRebootModeCommand);
    }
}

TEST(CommutationViews, UserInhibitChangesTheAmplifierControlWord)
{
    auto store = StoreOfLevel(27);
    CAmplifierEnableData& amplifier = store->amplifierEnableData;
    // Bits 0, 1, 2, 6, 9 and 12 of the control word; the quick stop as the
    // saved inhibit word.
    ASSERT_EQ(amplifier.SetRawValue(0x130017, 0x1247, kUnits), kBlockOk);
    ASSERT_EQ(amplifier.GetControlWord(), 0x1247u);
    ASSERT_TRUE(amplifier.SetDisableBridgeOption(0x40));
    // The store's set also finishes the hand-over, so no completion call is needed here, unlike
    // with a view used alone. Bits 0 and 1 go, and bit 6, the saved 0x40, stays: 0x1247 becomes
    // 0x1244.
    ASSERT_EQ(store->SetParameterValueInt(0x80040000, 7), PARAMETER_OK);
    EXPECT_EQ(store->commandedUserInhibit.GetInhibitFlag(), 1u);
    EXPECT_EQ(Get(*store, 0x80040000), 1);
    EXPECT_EQ(amplifier.GetControlWord(), 0x1244u);
    EXPECT_TRUE(amplifier.GetUserInhibit());

    // Puts the full word back so that the release starts from the same bits. This time bit 6 goes
    // along with bits 0 and 1, which gives 0x1204; bits 2, 9 and 12 stay in both cases.
    ASSERT_EQ(amplifier.SetRawValue(0x130017, 0x1247, kUnits), kBlockOk);
    ASSERT_EQ(store->SetParameterValueInt(0x80040000, 0), PARAMETER_OK);
    EXPECT_EQ(Get(*store, 0x80040000), 0);
    EXPECT_EQ(amplifier.GetControlWord(), 0x1204u);
    EXPECT_FALSE(amplifier.GetUserInhibit());
}

// Covers the double, float, 64-bit and text accesses to the four codes, which work through the
// 32-bit integer access. Levels 2 and 3 stand for the layout with mode fields and the empty one.
TEST(CommutationViews, OtherTypedAccessesSucceedAndChangeNothing)
{
    for (uint32_t level : {2u, 3u}) {
        SCOPED_TRACE(level);
        auto store = StoreOfLevel(level);
        CCommutationParameters& c = store->commutationParameters;
        c.commutationMode = 3;
        c.synchronizationMode = 1;
        // Agrees with the two modes above, 1 * 16 + 3, so the separate and the packed form start
        // out consistent.
        c.packedCommutationMode = 0x13;
        store->operationalModeData.operationalMode = 2;
        for (uint32_t code : {0x80020000u, 0x80020001u, 0x80030000u, 0x80040000u}) {
            SCOPED_TRACE(code);
            double d = 2.5;
            EXPECT_EQ(store->GetParameterValueDouble(code, d), PARAMETER_OK);
            EXPECT_EQ(d, 2.5);
            // A 7 that got through would show: the reboot code would fill the command word, and
            // the inhibit code would set its flag.
            EXPECT_EQ(store->SetParameterValueDouble(code, 7.0), PARAMETER_OK);
            float f = 1.5f;
            EXPECT_EQ(store->GetParameterValueFloat(code, f), PARAMETER_OK);
            EXPECT_EQ(f, 1.5f);
            EXPECT_EQ(store->SetParameterValueFloat(code, 7.0f), PARAMETER_OK);
            int64_t wide = 9;
            EXPECT_EQ(store->GetParameterValueLongLong(code, wide), PARAMETER_OK);
            EXPECT_EQ(wide, 9);
            EXPECT_EQ(store->SetParameterValueLongLong(code, 7), PARAMETER_OK);
            std::string text = "x";
            EXPECT_EQ(store->GetParameterString(code, text), PARAMETER_OK);
            EXPECT_EQ(text, "");  // a view answers no text
            EXPECT_EQ(store->SetParameterString(code, "7"), PARAMETER_OK);
        }
        EXPECT_EQ(c.commutationMode, 3u);
        EXPECT_EQ(c.synchronizationMode, 1u);
        EXPECT_EQ(c.packedCommutationMode, 0x13u);
        EXPECT_EQ(c.commutationOptionFlag, 0u);
        EXPECT_EQ(store->operationalModeData.operationalMode, 2u);
        EXPECT_EQ(store->operationalModeData.modeCommandWord, 0u);
        EXPECT_EQ(store->commandedUserInhibit.GetInhibitFlag(), 0u);
        EXPECT_FALSE(store->amplifierEnableData.GetUserInhibit());
    }
}

}  // namespace
