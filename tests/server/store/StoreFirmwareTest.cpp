/*
 * Checks how a firmware text given to ApplyFirmwareVersion decides the layout of the store's
 * blocks, and what happens when the text is not recognised. A known text is resolved through the
 * feature table alone. An unknown one first puts the identification text's layouts in force, then
 * queues reads of four version words on the link, waits, and tries the numeric text built from the
 * replies. A fake link stands in for the drive: it records the queued reads and the wait, and can
 * run a handler that writes replies into the store. The last tests cover the identification text
 * itself and the loading of factory values.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/blocks/FirmwareFeatureTable.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/store/FakeStoreLink.h"

namespace {
namespace store_firmware_test {

using namespace std::chrono_literals;

// The member order matters: members are built in declaration order, and link takes *store, so
// store must come first. The store is handed the address of the link member, so the object has to
// stay where it was built.
struct LinkedStore {
    LinkedStore() : store(std::make_unique<CDriveParameterStore>()), link(*store) { store->AttachLink(&link); }
    std::unique_ptr<CDriveParameterStore> store;
    FakeStoreLink link;
};

// Callers read a sub-index of 0 as "the present layout does not hold this id".
uint32_t SubIndexOf(CDriveParameterStore& store, uint32_t id)
{
    return store.GetRequestDescriptor(1, id).subIndex;
}

// Layouts chosen from firmware texts of several feature levels: the encoder
// data (levels 1, 3, 7, 30, 51, 52, 53), the gear ratio (26, 49), the
// signature block (30) and the second port, which follows family levels.
TEST(StoreFirmware, TextsChooseTheLayoutOfEveryBlock)
{
    // The ids differ per row because an entry moves to another id at a higher level. Level 36 lies
    // between 26 and 49, so its gear output is looked up at 0x5F0001; level 50 is past 49 and uses
    // 0x5F0002. Level 6 is below both, hence the expected sub-index 0.
    struct Case {
        const char* text;
        std::size_t encoderFields;
        uint32_t gearOutputSubIndex;  // 0x5F0001 (level 26) or 0x5F0002 (level 49)
        uint32_t gearOutputId;
        bool signatures;
        uint32_t secondPortAddress;  // of 0x460000 (family layout A) or 0x460002 (layout D)
        uint32_t secondPortId;
        uint8_t floatResolution;
    };
    const Case cases[] = {
        {"SL 2.6.3", 21, 0, 0x5F0001, false, 0, 0x460000, 0},         // level 6, family level 17: layout C
        {"sn 2.6.1", 21, 0, 0x5F0001, false, 6, 0x460000, 0},         // family selector 1: level 2, layout A
        {"X 43.0", 21, 2, 0x5F0001, true, 0, 0x460000, 0},            // level 36
        {"X 1536.0", 21, 2, 0x5F0002, true, 0, 0x460002, 0},          // level 50
        {"X 1536.0 3", 21, 2, 0x5F0002, true, 6, 0x460002, 0},        // family selector 3: layout D
        {"X 2304.0\xFF\xFF", 33, 2, 0x5F0002, true, 0, 0x460000, 1},  // level 54; 0xFF ends the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LinkedStore s;
        CDriveParameterStore& store = *s.store;
        ASSERT_EQ(store.ApplyFirmwareVersion(c.text, false), 1);
        EXPECT_EQ(store.encoderData.FieldList().size(), c.encoderFields);
        EXPECT_EQ(SubIndexOf(store, c.gearOutputId), c.gearOutputSubIndex);
        EXPECT_EQ(SubIndexOf(store, 0x660004) != 0, c.signatures);
        EXPECT_EQ(store.GetRequestDescriptor(1, c.secondPortId).address, c.secondPortAddress);
        EXPECT_EQ(store.unitScaling.FloatResolutionFlag(), c.floatResolution);
        EXPECT_EQ(store.GetDriveModeFlags(), 4u);  // position mode
        // A text the table knows needs no answer from the drive, so nothing may have been queued
        // on the link.
        EXPECT_TRUE(s.link.queuedReads.empty());
    }

    LinkedStore s;
    ASSERT_EQ(s.store->ApplyFirmwareVersion("x 2304.0\xFF\xFF", false), 1);
    // The lower-case x comes back as X, and the two 0xFF bytes become NULs while still counting in
    // the length: 8 characters plus 2 make 10. The explicit length is needed because a plain
    // literal would end at the first NUL.
    EXPECT_EQ(s.store->GetDriveVersionText(), std::string("X 2304.0\0\0", 10));
    // Until a project text is set, the project version answers the drive's text; afterwards the
    // two are separate.
    EXPECT_EQ(s.store->GetProjectVersionText(), s.store->GetDriveVersionText());
    s.store->SetProjectVersionText("PROJECT 1.0");
    EXPECT_EQ(s.store->GetProjectVersionText(), "PROJECT 1.0");
}

// Every block takes the largest of its levels that the feature table allows
// the firmware text in the block's level mode, for every text the table
// knows (plain and dotted, under each family layout), one after another in
// one store: its entries are those of the layout the table's level lookup
// picks for it.
TEST(StoreFirmware, EveryBlockTakesTheLevelTheFeatureTableGivesItsMode)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    std::vector<std::string> texts;
    for (const auto& [key, row] : table) {
        // A row is keyed either by one version number or by a major and minor pair, with
        // versionNumber 0 marking the second kind. A plain number yields four texts, for example
        // "X 2304.0" alone and with the selectors 1, 3 and 5; a dotted one yields two.
        if (key.versionNumber != 0) {
            const std::string plain = "X " + std::to_string(key.versionNumber) + ".0";
            for (const char* selector : {"", " 1", " 3", " 5"})
                texts.push_back(plain + selector);
        } else {
            const std::string version = std::to_string(key.major) + "." + std::to_string(key.minor) + ".0";
            for (const char* family : {"TK ", "SN "})
                texts.push_back(family + version);
        }
    }
    LinkedStore s;
    CDriveParameterStore& store = *s.store;
    // This store never receives a firmware text. Its blocks are laid out one at a time from the
    // level looked up below, which gives a reference that does not go through
    // ApplyFirmwareVersion.
    CDriveParameterStore expected;
    std::size_t laidOut = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(store.ApplyFirmwareVersion(text, false), 1);
        for (uint32_t index = 0; index < CDriveParameterStore::kBlockTableSize; ++index) {
            const CParameterData* block = store.BlockAt(index);
            CParameterData* reference = expected.BlockAt(index);
            if (block == nullptr || reference == nullptr)
                continue;
            std::vector<uint32_t> levels;
            // One call delivers both inputs of the lookup: it fills levels and returns the mode in
            // which they are to be read.
            const uint32_t mode = reference->ListSectionTables(levels);
            const uint32_t level = GetFirmwareFeatureLevel(table, levels, static_cast<int32_t>(mode), text);
            // Level 0 means the text allows none of the block's levels. The reference store is
            // reused for every text, so without clearing, the layout of the previous text would
            // remain and be compared.
            if (level == 0) {
                reference->ClearLayout();
            } else {
                reference->ApplySectionLayout(level, false);
                ++laidOut;
            }
            ASSERT_EQ(block->FieldList().size(), reference->FieldList().size()) << "block " << index;
            for (const auto& [id, entry] : reference->Entries()) {
                // at() throws for an id the block lacks, so a missing entry fails the test instead
                // of being passed over.
                const ParameterEntry& got = block->Entries().at(id);
                EXPECT_EQ(got.inLayout, entry.inLayout) << "block " << index << " id " << id;
                EXPECT_EQ(got.address, entry.address) << "block " << index << " id " << id;
                EXPECT_EQ(got.subIndex, entry.subIndex) << "block " << index << " id " << id;
                EXPECT_EQ(got.firstBit, entry.firstBit) << "block " << index << " id " << id;
                EXPECT_EQ(got.lastBit, entry.lastBit) << "block " << index << " id " << id;
            }
        }
    }
    // Guards against an empty success: if the lookup gave 0 everywhere, both stores would be
    // cleared and would agree. More layouts than texts must have been applied.
    EXPECT_GT(laidOut, texts.size());
}

TEST(StoreFirmware, UnknownTextFallsBackToTheDrivesNumericVersion)
{
    LinkedStore s;
    CDriveParameterStore& store = *s.store;
    std::size_t encoderFieldsWhileWaiting = 0;
    s.link.replies = [&](CDriveParameterStore& answered) {
        // The identification text ("2304 2304 0 0", level 54) is in force
        // while the replies arrive.
        encoderFieldsWhileWaiting = answered.encoderData.FieldList().size();
        // The words are given in another order than they appear in the text. 0x2C000A supplies the
        // first number and 0x2C0009 the second, followed by 0x2C000B and 0x2C000C, which gives "5
        // 1536 0 0".
        answered.SetParameterValueInt(0x2C000A, 5);
        answered.SetParameterValueInt(0x2C0009, 1536);
        answered.SetParameterValueInt(0x2C000B, 0);
        answered.SetParameterValueInt(0x2C000C, 0);
    };
    EXPECT_EQ(store.ApplyFirmwareVersion("Torque Mode 2", true), 1);  // no "." at all
    EXPECT_EQ(s.link.queuedReads, (std::vector<uint32_t>{0x2C000C, 0x2C0009, 0x2C000B, 0x2C000A}));
    EXPECT_EQ(s.link.waitedFor, 2000ms);
    // 33 fields during the wait and 21 afterwards show that the layouts were applied twice: first
    // for level 54, then for level 50 from the drive's numbers.
    EXPECT_EQ(encoderFieldsWhileWaiting, 33u);
    EXPECT_EQ(store.GetDriveVersionText(), "5 1536 0 0");
    EXPECT_EQ(store.encoderData.FieldList().size(), 21u);  // level 50
    EXPECT_EQ(store.GetDriveModeFlags(), 4u);
    // The reply handler calls back into the store, so the link has to be called with the store
    // lock released.
    EXPECT_FALSE(s.link.calledUnderStoreLock);
}

TEST(StoreFirmware, UnrecognisedNumericVersionLeavesTheIdentificationLayouts)
{
    // Two ways to fail with the same outcome: the drive answers a number the table does not know,
    // or no handler is set and no reply arrives.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        LinkedStore s;
        CDriveParameterStore& store = *s.store;
        if (answered)
            s.link.replies = [](CDriveParameterStore& drive) { drive.SetParameterValueInt(0x2C0009, 7777); };
        EXPECT_EQ(store.ApplyFirmwareVersion("Torque Mode 2.0.0", false), -1);
        // No version text is kept after the failure, yet the layouts are not rolled back: the
        // encoder data stays at the level 54 layout applied before the wait.
        EXPECT_EQ(store.GetDriveVersionText(), "");
        EXPECT_EQ(store.GetDriveModeFlags(), 1u);
        EXPECT_EQ(store.encoderData.FieldList().size(), 33u);  // the identification text's level 54
        EXPECT_EQ(s.link.queuedReads.size(), 4u);
    }
}

TEST(StoreFirmware, IdentificationTextFollowsTheVariantOrTheBoardName)
{
    LinkedStore s;
    CDriveParameterStore& store = *s.store;
    EXPECT_EQ(store.GetLatestVersionText(), "2304 2304 0 0");
    EXPECT_EQ(store.GetLatestVariantVersionText(), "2304 2304 1 0");

    // No layout holds 0x2C000B yet: the board name decides.
    EXPECT_EQ(store.GetDriveIdentification(), "2304 2304 0 0");
    store.controlBoardValues.boardName = "QX-SS-200";
    EXPECT_EQ(store.GetDriveIdentification(), "2304 2304 1 0");
    store.controlBoardValues.boardName = "TKSL 10";
    EXPECT_EQ(store.GetDriveIdentification(), "2304 2304 1 0");

    // With 0x2C000B laid out, its value decides.
    ASSERT_EQ(store.ApplyFirmwareVersion("X 2304.0", false), 1);
    // Without this entry in the layout, the checks below would exercise the board name rule a
    // second time.
    ASSERT_NE(SubIndexOf(store, 0x2C000B), 0u);
    // Value and name are set against each other on purpose. Variant 0 is paired with "QX-SS-200",
    // a name that led to the variant text above, so the result is right only if the value takes
    // precedence.
    store.controlBoardFirmwareValues.variant = 1;
    store.controlBoardValues.boardName = "Control Board";
    EXPECT_EQ(store.GetDriveIdentification(), "2304 2304 1 0");
    store.controlBoardFirmwareValues.variant = 0;
    store.controlBoardValues.boardName = "QX-SS-200";
    EXPECT_EQ(store.GetDriveIdentification(), "2304 2304 0 0");
}

TEST(StoreFirmware, FactoryValuesReachExactlyTheStoredSets)
{
    LinkedStore s;
    CDriveParameterStore& store = *s.store;
    // Each field gets a value other than its factory one, so a match afterwards proves a write and
    // an unchanged value proves the field was left alone. The encoder resolution goes from 1 to
    // 5000, while firmwareName, the input mask and the brake jerk limit keep what is set here.
    store.storedUserParameters.driveName = "x";
    store.storedUserParameters.firmwareName = "kept";
    store.encoderData.encoderResolution = 1;
    store.storedUserUnits.motorPageVelocityDistanceAndTime = 5;
    store.storedMotorData.motorMaximumSpeed = 9.0f;
    store.storedSetupSoftwareData.nominalBusVoltage = 1.0f;
    store.storedMotorData2.motorCommutationType = 4;
    store.digitalInputData.masks[0x12] = 1;
    store.applyBrakeParameters.stopJerkLimitTorqueMode = 0.1;
    store.controlBoardFirmwareValues.word0C = 0x1234;
    store.LoadEpromParametersDefaults();
    EXPECT_EQ(store.storedUserParameters.driveName, "Axis 0");
    EXPECT_EQ(store.storedUserParameters.firmwareName, "kept");
    EXPECT_EQ(store.encoderData.encoderResolution, 5000);
    EXPECT_EQ(store.storedUserUnits.motorPageVelocityDistanceAndTime, 0x201);
    EXPECT_EQ(store.storedMotorData.motorMaximumSpeed, 1.0f);
    EXPECT_EQ(store.storedSetupSoftwareData.nominalBusVoltage, 350.5f);
    EXPECT_EQ(store.storedMotorData2.motorCommutationType, 1u);
    EXPECT_EQ(store.digitalInputData.masks[0x12], 1u);
    EXPECT_EQ(store.applyBrakeParameters.stopJerkLimitTorqueMode, 0.1);
    // This word is no fixed default: it is taken from word0C of the control board values, so it
    // reflects what that field held when the defaults were loaded.
    EXPECT_EQ(store.projectConfigurationWord, 0x1234u);
    EXPECT_TRUE(IsBootloaderFirmware(""));
}

}  // namespace store_firmware_test
}  // namespace
