// The simulator lays out its identity blocks from its own tables; the server
// from its block declarations. Both must agree at every feature level, or a
// connection against the simulator proves nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "server/blocks/AmplifierEnableData.h"
#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/OperationalModeData.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/DriveProfile.h"

namespace {

// The size of the whole image the server sends or receives for the block.
std::size_t ServerImageSize(CParameterData& block)
{
    const UnitScalingTable units;
    // Fields keep their defaults here, since only the length of the packed bytes counts. A block
    // with no write entry cannot be packed for sending, so its declared data size stands for the
    // image the server receives.
    if (block.WriteEntryId() != 0)
        return block.PackValues(block.WriteEntryId(), units).size();
    return block.GetDataSize(block.BlockId());
}

// Pairs a server block with the profile's image of it. The block comes from a maker, not a shared
// instance, so a layout applied at one level cannot carry over to the next.
struct BlockCase {
    const char* name;
    std::function<std::unique_ptr<CParameterData>()> make;
    std::function<ByteList(const drivesim::DriveProfile&)> image;
};

}  // namespace

TEST(DriveProfile, IdentityImagesMatchTheServerLayoutsAtEveryLevel)
{
    const BlockCase cases[] = {
        {"amplifier enable", [] { return std::make_unique<CAmplifierEnableData>(); },
         [](const drivesim::DriveProfile& p) { return p.AmplifierEnableImage(); }},
        {"operational mode", [] { return std::make_unique<COperationalModeData>(); },
         [](const drivesim::DriveProfile& p) { return p.OperationalModeImage(); }},
        {"control board", [] { return std::make_unique<CControlBoardValues>(); },
         [](const drivesim::DriveProfile& p) { return p.ControlBoardImage(); }},
        {"firmware", [] { return std::make_unique<CControlBoardFirmwareValues>(); },
         [](const drivesim::DriveProfile& p) { return p.FirmwareImage(); }},
        {"power board", [] { return std::make_unique<CPowerBoardValues>(); },
         [](const drivesim::DriveProfile& p) { return p.PowerBoardImage(); }},
    };
    for (std::uint32_t level = 1; level <= 54; ++level) {
        drivesim::DriveProfile profile;
        profile.featureLevel = level;
        for (const BlockCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
            auto block = c.make();
            // Zero means the block has no layout at this level, as the gearing test below reads
            // it. These five must exist from level 1 on, and stopping here keeps the size check
            // from running on a block without a layout.
            ASSERT_NE(ApplyFirmwareLevel(*block, level), 0u);
            // Only lengths are compared, which catches a field added or dropped at the wrong
            // level. What the fields hold is checked by the next test.
            EXPECT_EQ(c.image(profile).size(), ServerImageSize(*block));
        }
    }
}

// Lets the server's blocks decode the images the profile builds and compares the fields with the
// profile's own members. A wrong offset, width or order shows up here even where the sizes agree.
TEST(DriveProfile, ServerReadsTheProfileValues)
{
    const UnitScalingTable units;
    // Levels 10, 36 and 47 are the first at which the guarded checks below apply, and 2 lies under
    // all of them.
    for (const std::uint32_t level : {2u, 10u, 36u, 47u, 53u, 54u}) {
        SCOPED_TRACE(level);
        drivesim::DriveProfile profile;
        profile.featureLevel = level;
        profile.operationalMode = 3;
        // The four firmware words get different values, so two swapped fields cannot pass for each
        // other.
        profile.releaseNumber = 0x0903;
        profile.versionWord = 0x0900;
        profile.variantWord = 1;
        profile.configurationWord = 7;

        COperationalModeData mode;
        // The level must be applied before unpacking, because the bytes are read by the layout it
        // selects. The result is not tested here, as the test above already requires it to be
        // nonzero at every level.
        ApplyFirmwareLevel(mode, level);
        // UnpackValues returns 0 on success. The assertion ends the test otherwise, since the
        // field checks after it would only compare what the block held before.
        ASSERT_EQ(mode.UnpackValues(profile.OperationalModeImage(), mode.BlockId(), 0, units), 0);
        EXPECT_EQ(mode.operationalMode, 3u);

        CControlBoardValues board;
        ApplyFirmwareLevel(board, level);
        ASSERT_EQ(board.UnpackValues(profile.ControlBoardImage(), board.BlockId(), 0, units), 0);
        EXPECT_EQ(board.GetName(), profile.controlBoardName);
        EXPECT_EQ(board.digitalInputs, profile.digitalInputs);
        EXPECT_EQ(board.analogOutputs, profile.analogOutputs);
        if (level >= 36) {
            EXPECT_EQ(board.fileStorageAreaSize, profile.fileStorageAreaSize);
        }
        if (level >= 47) {
            EXPECT_EQ(board.motionEngineScriptStorageAreaSize, profile.motionEngineStorageAreaSize);
        }

        CControlBoardFirmwareValues firmware;
        ApplyFirmwareLevel(firmware, level);
        ASSERT_EQ(firmware.UnpackValues(profile.FirmwareImage(), firmware.BlockId(), 0, units), 0);
        // Going through c_str() ends the comparison at the first NUL, so nothing after the
        // terminator takes part.
        EXPECT_EQ(std::string(firmware.GetFirmwareVersion().c_str()), profile.firmwareText);
        EXPECT_EQ(std::string(firmware.GetBootLoaderVersion().c_str()), profile.bootLoaderText);
        if (level >= 10) {
            EXPECT_EQ(firmware.releaseNumber, 0x0903u);
            EXPECT_EQ(firmware.word0A, 0x0900u);
            EXPECT_EQ(firmware.variant, 1u);
            EXPECT_EQ(firmware.word0C, 7u);
        }

        CPowerBoardValues power;
        ApplyFirmwareLevel(power, level);
        ASSERT_EQ(power.UnpackValues(profile.PowerBoardImage(), power.BlockId(), 0, units), 0);
        EXPECT_EQ(power.GetName(), profile.powerBoardName);
        EXPECT_EQ(power.ratedPeakCurrent, profile.ratedPeakCurrent);
        EXPECT_EQ(power.busOverVoltage, profile.busOverVoltage);
        // The test does not set this value, so 20.0 is what an untouched profile must yield after
        // the server's scaling. The comparison allows for rounding in that scaling.
        EXPECT_DOUBLE_EQ(power.outputSwitchingFrequency, 20.0);
    }
}

TEST(DriveProfile, GearingRatioIsLaidOutAsTheDriveOfEachLevelHasIt)
{
    const UnitScalingTable units;
    for (std::uint32_t level = 1; level <= 54; ++level) {
        SCOPED_TRACE(level);
        drivesim::DriveProfile profile;
        profile.featureLevel = level;
        profile.gearInputCount = 3;
        // Each count fits only one reading of its 16 bits: 40000 is above 32767 and would turn
        // into -25536 if taken as signed, while -2 would turn into 65534 if taken as unsigned. A
        // wrong signedness on either side of level 49 therefore fails.
        profile.gearOutputCount = level >= 49 ? -2 : 40000;
        CNextGearRatio block;
        const bool present = ApplyFirmwareLevel(block, level) != 0;
        // The block begins at level 26. Below it both sides must agree on its absence: the server
        // finds no layout and the profile returns an empty image.
        ASSERT_EQ(present, level >= 26);
        if (!present) {
            EXPECT_TRUE(profile.NextGearRatioImage().empty());
            continue;
        }
        // Two 16-bit fields, little-endian.
        const ByteList expected = level >= 49 ? ByteList{0x03, 0x00, 0xFE, 0xFF} : ByteList{0x03, 0x00, 0x40, 0x9C};
        // 40000 is 0x9C40 and travels as 40 9C; -2 is 0xFFFE and travels as FE FF. Comparing with
        // literal bytes keeps the check independent of the server's own packing.
        EXPECT_EQ(profile.NextGearRatioImage(), expected);
        EXPECT_EQ(ServerImageSize(block), expected.size());
        ASSERT_EQ(block.UnpackValues(profile.NextGearRatioImage(), block.BlockId(), 0, units), 0);
        EXPECT_EQ(block.inputCount, 3u);
        // The server decodes the output count into a different member from level 49 on, so only
        // the one that belongs to the level is looked at.
        if (level >= 49) {
            EXPECT_EQ(block.signedOutputCount, -2);
        } else {
            EXPECT_EQ(block.outputCount, 40000u);
        }
    }
}
