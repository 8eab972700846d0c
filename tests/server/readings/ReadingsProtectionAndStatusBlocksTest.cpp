// The live reading blocks (power bridge, feedback, internal current-loop and
// commutation values, analog outputs and inputs, temperatures), the voltage
// and temperature protection settings and the status, checksum and
// programming blocks: their wire layouts at the feature levels where they
// change, the project text of the settings, and that the others never
// reach a project.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/blocks/AmplifierTemperature.h"
#include "server/blocks/AmplifierTemperatureData.h"
#include "server/blocks/AnalogInputs.h"
#include "server/blocks/AnalogOutValue.h"
#include "server/blocks/DriveStatusHistoryData.h"
#include "server/blocks/DriveStatusReset.h"
#include "server/blocks/FeedbackSensors.h"
#include "server/blocks/FirmwareProgrammingModeData.h"
#include "server/blocks/InternalCLValues.h"
#include "server/blocks/InternalCommutationValues.h"
#include "server/blocks/PowerBridge.h"
#include "server/blocks/ProgramCheckSumData.h"
#include "server/blocks/VoltageProtectionData.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {

using Maker = std::function<std::unique_ptr<CParameterData>()>;

// Drives the reading, protection, status and programming blocks through their common base class. A
// table of expected layouts feeds one test, which applies a firmware level to a new block and
// compares sizes, entries and addresses. The other tests look at single rules: which object the
// reset words go to, which blocks have project keys, which texts are accepted, the constructor
// values, and unpacking with a factor of zero. Make turns a block class into a factory, so that
// tables can hold classes as data and each case starts with an untouched block.
template <class Block>
Maker Make()
{
    // The lambda returns a pointer to the concrete class, and std::function converts it to the
    // base class pointer that Maker promises.
    return [] { return std::make_unique<Block>(); };
}

// One block class at one feature level. A class has several rows where its layout differs between
// levels, and the tests name the row by `name` and `level` in their trace.
struct LayoutCase {
    const char* name;
    Maker make;
    uint32_t level;
    uint32_t bytes;                           // whole block
    uint32_t address;                         // serial index byte
    // The two entry ids also settle the expected access: no write entry means 1 (read), no read
    // entry means 2 (write), both present means 3.
    uint32_t readEntry;                       // 0: none
    uint32_t writeEntry;                      // 0: none
    std::map<uint32_t, uint32_t> subIndices;  // every laid-out id; the others have no address
};

// In each row the read or write entry is the id with the highest sub-index, so a transfer up to it
// covers the whole block. Sub-indices need not follow the ids: the feedback block runs 0x80000,
// 0x80003, 0x80002, 0x80001, and the temperature settings at level 34 put 0x1B0005 before
// 0x1B0004. Neighbouring levels of one class show what changes between them: the power bridge
// grows from 8 to 10 bytes at level 53 with a fifth entry, while the fifth analog input is there
// at levels 44 and 51 but not at 42, 47 and 52.
const LayoutCase kLayouts[] = {
    {"power bridge",
     Make<CPowerBridge>(),
     52,
     8,
     0x0F,
     0x70003,
     0,
     {{0x70000, 1}, {0x70001, 2}, {0x70002, 3}, {0x70003, 4}}},
    {"power bridge",
     Make<CPowerBridge>(),
     53,
     10,
     0x0F,
     0x70004,
     0,
     {{0x70000, 1}, {0x70001, 2}, {0x70002, 3}, {0x70003, 4}, {0x70004, 5}}},
    {"feedback",
     Make<CFeedbackSensors>(),
     1,
     14,
     0x0E,
     0x80001,
     0,
     {{0x80000, 1}, {0x80003, 2}, {0x80002, 3}, {0x80001, 4}}},
    {"internal current loop",
     Make<CInternalCLValues>(),
     54,
     16,
     0xFA,
     0x90007,
     0,
     {{0x90000, 1}, {0x90001, 2}, {0x90002, 3}, {0x90003, 4}, {0x90004, 5}, {0x90005, 6}, {0x90006, 7}, {0x90007, 8}}},
    {"internal commutation",
     Make<CInternalCommutationValues>(),
     1,
     16,
     0xFB,
     0xA0003,
     0,
     {{0xA0000, 1}, {0xA0001, 2}, {0xA0002, 3}, {0xA0003, 4}}},
    {"analog outputs", Make<CAnalogOutValue>(), 1, 4, 0x25, 0x50001, 0, {{0x50000, 1}, {0x50001, 2}}},
    {"analog inputs",
     Make<CAnalogInputs>(),
     42,
     8,
     0x1A,
     0xC0003,
     0,
     {{0xC0000, 1}, {0xC0001, 2}, {0xC0002, 3}, {0xC0003, 4}}},
    {"analog inputs",
     Make<CAnalogInputs>(),
     44,
     10,
     0x1A,
     0xC0004,
     0,
     {{0xC0000, 1}, {0xC0001, 2}, {0xC0002, 3}, {0xC0003, 4}, {0xC0004, 5}}},
    {"analog inputs",
     Make<CAnalogInputs>(),
     47,
     8,
     0x1A,
     0xC0003,
     0,
     {{0xC0000, 1}, {0xC0001, 2}, {0xC0002, 3}, {0xC0003, 4}}},
    {"analog inputs",
     Make<CAnalogInputs>(),
     51,
     10,
     0x1A,
     0xC0004,
     0,
     {{0xC0000, 1}, {0xC0001, 2}, {0xC0002, 3}, {0xC0003, 4}, {0xC0004, 5}}},
    {"analog inputs",
     Make<CAnalogInputs>(),
     52,
     8,
     0x1A,
     0xC0003,
     0,
     {{0xC0000, 1}, {0xC0001, 2}, {0xC0002, 3}, {0xC0003, 4}}},
    {"voltage protection",
     Make<CVoltageProtectionData>(),
     1,
     14,
     0x33,
     0x1A0006,
     0x1A0006,
     {{0x1A0000, 1}, {0x1A0001, 2}, {0x1A0002, 3}, {0x1A0003, 4}, {0x1A0004, 5}, {0x1A0005, 6}, {0x1A0006, 7}}},
    {"temperature settings",
     Make<CAmplifierTemperatureData>(),
     16,
     12,
     0x54,
     0x1B0003,
     0x1B0003,
     {{0x1B0000, 1}, {0x1B0001, 2}, {0x1B0002, 3}, {0x1B0003, 4}}},
    {"temperature settings",
     Make<CAmplifierTemperatureData>(),
     17,
     8,
     0x54,
     0x1B0003,
     0x1B0003,
     {{0x1B0002, 1}, {0x1B0003, 2}}},
    {"temperature settings",
     Make<CAmplifierTemperatureData>(),
     34,
     14,
     0x54,
     0x1B0006,
     0x1B0006,
     {{0x1B0002, 1}, {0x1B0003, 2}, {0x1B0005, 3}, {0x1B0004, 4}, {0x1B0006, 5}}},
    {"temperature readings", Make<CAmplifierTemperature>(), 18, 6, 0x21, 0x260001, 0, {{0x260000, 1}, {0x260001, 2}}},
    {"temperature readings", Make<CAmplifierTemperature>(), 19, 4, 0x21, 0x260001, 0, {{0x260001, 1}}},
    {"temperature readings", Make<CAmplifierTemperature>(), 34, 6, 0x21, 0x260002, 0, {{0x260001, 1}, {0x260002, 2}}},
    {"status reset",
     Make<CDriveStatusReset>(),
     7,
     12,
     0x02,
     0,
     0x1C0005,
     {{0x1C0000, 1}, {0x1C0001, 2}, {0x1C0002, 3}, {0x1C0003, 4}, {0x1C0004, 5}, {0x1C0005, 6}}},
    {"status reset",
     Make<CDriveStatusReset>(),
     8,
     12,
     0x03,
     0,
     0x1C0005,
     {{0x1C0000, 1}, {0x1C0001, 2}, {0x1C0002, 3}, {0x1C0003, 4}, {0x1C0004, 5}, {0x1C0005, 6}}},
    {"status history",
     Make<CDriveStatusHistoryData>(),
     54,
     12,
     0x03,
     0x270005,
     0,
     {{0x270000, 1}, {0x270001, 2}, {0x270002, 3}, {0x270003, 4}, {0x270004, 5}, {0x270005, 6}}},
    {"program checksums",
     Make<CProgramCheckSumData>(),
     1,
     6,
     0x86,
     0x210002,
     0,
     {{0x210000, 1}, {0x210001, 2}, {0x210002, 3}}},
    {"programming mode", Make<CFirmwareProgrammingModeData>(), 1, 2, 0x84, 0, 0x220000, {{0x220000, 1}}},
};

TEST(ReadingsProtectionAndStatusBlocks, LayoutsByFeatureLevel)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(c.level));
        std::unique_ptr<CParameterData> block = c.make();
        // A result of 0 would mean that no layout was applied, and the sizes and addresses below
        // would say nothing about this level.
        ASSERT_NE(ApplyFirmwareLevel(*block, c.level), 0u);
        // A write-only block is measured by its write entry.
        EXPECT_EQ(block->GetDataSize(c.readEntry != 0 ? block->BlockId() : c.writeEntry), c.bytes);
        EXPECT_EQ(block->ReadEntryId(), c.readEntry);
        EXPECT_EQ(block->WriteEntryId(), c.writeEntry);
        for (const auto& [id, entry] : block->Entries()) {
            const auto expected = c.subIndices.find(id);
            // An id that the row does not list must have lost its address at this level. At level
            // 17, for instance, 0x1B0000 and 0x1B0001 of the temperature settings have to show 0.
            if (expected == c.subIndices.end()) {
                EXPECT_EQ(entry.address, 0u) << std::hex << id;
                continue;
            }
            EXPECT_EQ(entry.address, c.address) << std::hex << id;
            EXPECT_EQ(entry.subIndex, expected->second) << std::hex << id;
            // Voltage protection has both entries and so expects 3, the status reset has no read
            // entry and expects 2, and the power bridge has no write entry and expects 1.
            EXPECT_EQ(entry.access, c.writeEntry == 0 ? 1u : c.readEntry == 0 ? 2u : 3u) << std::hex << id;
        }
        // The loop visits only ids the block has, so it would not notice an expected id that is
        // absent. The count catches a block with fewer entries than the row lists.
        EXPECT_EQ(block->Entries().size() >= c.subIndices.size(), true);
    }
}

TEST(ReadingsProtectionAndStatusBlocks, TheStatusResetWordsGoToTheHistoryObjectFromLevelEight)
{
    CDriveStatusReset reset;
    // Level 7 has no layout of its own: the result 1 is the key of the layout in force, the same
    // key used with Layouts() below.
    ASSERT_EQ(ApplyFirmwareLevel(reset, 7), 1u);
    EXPECT_EQ(reset.GetRequestInfo(reset.BlockId(), false).address, 0x02u);
    // The same object moves on from level 7 to level 8, so its address has to follow the newly
    // applied layout.
    ApplyFirmwareLevel(reset, 8);
    CDriveStatusHistoryData history;
    ApplyFirmwareLevel(history, 8);
    // The flag picks the direction: the write-only reset block is asked with false, the read-only
    // history block with true. Both must name the same address.
    EXPECT_EQ(reset.GetRequestInfo(reset.BlockId(), false).address,
              history.GetRequestInfo(history.BlockId(), true).address);
    // The CANopen column likewise.
    for (const auto& [level, object] : {std::pair{1u, 0x2002u}, std::pair{8u, 0x2003u}}) {
        const ParameterLayout& layout = reset.Layouts().at(level);
        // Checking the size first keeps an empty layout from passing the loop below without a
        // comparison.
        ASSERT_EQ(layout.size(), 6u);
        for (const LayoutEntry& row : layout)
            EXPECT_EQ(row.canObject, object) << std::hex << row.id;
    }
}

TEST(ReadingsProtectionAndStatusBlocks, TheProgrammingModeBlockAnswersToItsOwnBlockId)
{
    CFirmwareProgrammingModeData mode;
    // Read before a level is applied, so the block id does not depend on a layout. It is the entry
    // id 0x220000 with 0x40000000 added.
    EXPECT_EQ(mode.BlockId(), 0x40220000u);
    ApplyFirmwareLevel(mode, 54);
    ASSERT_EQ(mode.SetRawValue(0x220000, 0x5A5A, UnitScalingTable{}), kBlockOk);
    EXPECT_EQ(mode.GetRequestInfo(0x40220000, false).address, 0x84u);
    // Packing by block id has to give the block's single 16-bit word. Both of its bytes are equal,
    // so this says nothing about byte order.
    EXPECT_EQ(mode.PackValues(0x40220000, UnitScalingTable{}), (ByteList{0x5A, 0x5A}));
}

// Readings, status and programming words have no project text; the
// settings have theirs under their sections.
TEST(ReadingsProtectionAndStatusBlocks, OnlyTheProtectionSettingsHaveProjectKeys)
{
    // A null section stands for a block without project text, otherwise it is the section that all
    // fields of the block must carry.
    const std::pair<Maker, const char*> blocks[] = {
        {Make<CPowerBridge>(), nullptr},
        {Make<CFeedbackSensors>(), nullptr},
        {Make<CInternalCLValues>(), nullptr},
        {Make<CInternalCommutationValues>(), nullptr},
        {Make<CAnalogOutValue>(), nullptr},
        {Make<CAnalogInputs>(), nullptr},
        {Make<CAmplifierTemperature>(), nullptr},
        {Make<CDriveStatusReset>(), nullptr},
        {Make<CDriveStatusHistoryData>(), nullptr},
        {Make<CProgramCheckSumData>(), nullptr},
        {Make<CFirmwareProgrammingModeData>(), nullptr},
        {Make<CVoltageProtectionData>(), "Voltage Section"},
        {Make<CAmplifierTemperatureData>(), "Drive Parameters Section"},
    };
    for (const auto& [make, section] : blocks) {
        for (uint32_t level : {1u, 8u, 16u, 17u, 19u, 34u, 44u, 53u}) {
            std::unique_ptr<CParameterData> block = make();
            ApplyFirmwareLevel(*block, level);
            // The shift binds before the mask, so the trace shows the third byte of the block id
            // in decimal: 0x40220000 gives 0x22, printed as 34.
            SCOPED_TRACE(std::to_string(block->BlockId() >> 16 & 0xFF) + " at level " + std::to_string(level));
            // An empty field list would let the loop below pass without checking a field.
            ASSERT_FALSE(block->FieldList().empty());
            for (const ParameterBinding& field : block->FieldList()) {
                if (section == nullptr) {
                    EXPECT_TRUE(field.section.empty());
                    EXPECT_EQ(field.keyNames.count, 0u);
                } else {
                    EXPECT_EQ(field.section, section);
                    EXPECT_EQ(field.keyNames.count, 1u);
                }
            }
        }
    }
}

TEST(ReadingsProtectionAndStatusBlocks, TemperatureLevelTextsAreCheckedAgainstTheirWireRange)
{
    CAmplifierTemperatureData block;
    // Level 16 lays out all four ids used in the cases, the drive pair and the external pair.
    ApplyFirmwareLevel(block, 16);
    const UnitScalingTable units;
    struct TextCase {
        uint32_t id;
        const char* text;
        bool accepted;
    };
    // The drive levels take 2 bytes each: the block has 12 bytes at level 16 and 8 at level 17,
    // where only the external pair is left. Their largest accepted text, 1.99993896484375, is
    // 32767 / 16384, the top of a signed 16-bit word with 14 fraction bits, so 2.0 no longer fits.
    // The external levels are 16.16 in 4 bytes, where 32768 is just too large and -32767.9 still
    // fits.
    const TextCase cases[] = {
        {0x1B0000, "2.0", false},     {0x1B0000, "1.99993896484375", true},
        {0x1B0000, "-0.1", false},    {0x1B0001, "0.7", true},
        {0x1B0002, "-40", true},      {0x1B0002, "32768", false},
        {0x1B0003, "-32767.9", true},
    };
    for (const TextCase& c : cases) {
        std::string messages;
        // The check works on an entry's binding and a text alone, so the cases need no project
        // file and do not depend on each other.
        EXPECT_EQ(CParameterData::ValidateTextValue(block.Entries().at(c.id).binding, c.text, messages, units),
                  c.accepted)
            << std::hex << c.id << " " << c.text;
        EXPECT_EQ(messages.empty(), c.accepted) << messages;
    }
}

// No level is applied here: these are the values a block holds before it has a layout. The exact
// comparison of doubles works because the values are assigned, not calculated.
TEST(ReadingsProtectionAndStatusBlocks, ConstructorValues)
{
    CVoltageProtectionData voltage;
    EXPECT_EQ(voltage.overVoltageLimit, 380.0);
    EXPECT_EQ(voltage.underVoltageLimit, 90.0);
    EXPECT_EQ(voltage.shuntRegulatorEnableThreshold, 380.0);
    CAmplifierTemperatureData temperature;
    EXPECT_EQ(temperature.driveAnalogTemperatureDisableLevel, 0.8);
    EXPECT_EQ(temperature.externalAnalogTemperatureDisableLevel, 65.0);
    EXPECT_EQ(temperature.thermistorDisableResistance, 65535u);
    CInternalCLValues internal;
    for (double v : internal.testValues)
        EXPECT_EQ(v, 0.0);
    CInternalCommutationValues commutation;
    EXPECT_EQ(commutation.fourthCommutationValue, 0);
}

// Unpacking divides by the unit factor; a factor of 0 (unit class 3 before
// the first bus voltage, or after a bus of 0 V) gives 0, never an infinity
// or a value that is not a number.
TEST(ReadingsProtectionAndStatusBlocks, AFactorOfZeroUnpacksToZero)
{
    double factor = 0.0;
    double busFactor = 0.00221;
    UnitScalingTable units;
    // The table takes addresses, not values, so a later change of `factor` is seen by the next
    // conversion. Both variables have to outlive the table.
    units.SetUnit(2, {{{{&busFactor, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}}});
    units.SetUnit(3, {{{{&factor, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}}});
    CPowerBridge bridge;
    // Bound to the same variable that unit class 3 reads, so the bridge's own unpacking can change
    // the factor used for its phase voltages.
    bridge.BindScaleFactor(&factor);
    ApplyFirmwareLevel(bridge, 53);
    // Ten bytes, the size of the block at level 53. None of the five words is zero, so a voltage
    // of 0 below comes from the factor and not from the data.
    const ByteList answer = {0x10, 0x27, 0x00, 0x20, 0x00, 0xE0, 0xFF, 0x7F, 0x00, 0x80};
    ASSERT_EQ(bridge.UnpackValues(answer, CPowerBridge::kBlockId, 0, units), kBlockOk);
    EXPECT_EQ(bridge.phaseAVoltage, 0.0);
    EXPECT_EQ(bridge.phaseBVoltage, 0.0);
    EXPECT_EQ(bridge.phaseCVoltage, 0.0);
    EXPECT_EQ(bridge.fifthVoltage, 0.0);
    // The call that gave the zero voltages has also set the factor. The phase voltages were
    // therefore converted with the factor from before this answer, and a new one takes effect with
    // the next answer.
    EXPECT_NE(factor, 0.0);

    // A bus of 0 V sets the factor back to 0, and the next phase voltages
    // come out 0 again.
    ASSERT_EQ(bridge.UnpackValues(ByteList(10, 0), CPowerBridge::kBlockId, 0, units), kBlockOk);
    EXPECT_EQ(factor, 0.0);
    ASSERT_EQ(bridge.UnpackValues(answer, CPowerBridge::kBlockId, 0, units), kBlockOk);
    // Excludes both an infinity and NaN. The factor was 0 when this answer arrived, although the
    // answer carries a bus voltage again.
    EXPECT_TRUE(std::isfinite(bridge.phaseCVoltage));
    EXPECT_EQ(bridge.phaseCVoltage, 0.0);

    // Detached, the bridge changes no factor.
    CPowerBridge detached;
    ApplyFirmwareLevel(detached, 1);
    // A value other than 0 shows a write of either kind, a reset to 0 or a newly calculated
    // factor. The units still read this variable, but BindScaleFactor was not called for this
    // bridge.
    factor = 0.5;
    ASSERT_EQ(detached.UnpackValues(answer, CPowerBridge::kBlockId, 0, units), kBlockOk);
    EXPECT_EQ(factor, 0.5);
}

}  // namespace
