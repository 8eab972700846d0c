// The layouts and values of the position, auxiliary input, homing, motor
// feedback, brake, access, capture, PWM-and-direction and programmable
// limit switch blocks, as the firmware feature table chooses the layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "BlockLevels.h"
#include "CanLinkLevels.h"
#include "server/blocks/AccessControl.h"
#include "server/blocks/ApplyBrakeParameters.h"
#include "server/blocks/AuxiliaryInputValues.h"
#include "server/blocks/AuxiliaryInputs.h"
#include "server/blocks/CaptureConfigurationParameters.h"
#include "server/blocks/CaptureValues.h"
#include "server/blocks/HomingConfigurationParameters.h"
#include "server/blocks/MotorFeedbackParameters.h"
#include "server/blocks/PositionIndicationData.h"
#include "server/blocks/PositionValues.h"
#include "server/blocks/ProgrammableLimitSwitchConfig.h"
#include "server/blocks/ProgrammableLimitSwitchValues.h"
#include "server/blocks/PwmAndDirectionInputParameters.h"
#include "server/blocks/PwmAndDirectionInputValues.h"

namespace {
namespace position_capture_and_switch_blocks_test {

// Holds no unit factors, so what the tests see is the fixed scaling of each field alone.
const UnitScalingTable kNoUnits;

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// Gives each case a way to make its own block. The layout test calls it twice per case, once for
// the serial link and once for CAN.
template <class Block>
Factory Make()
{
    return [] { return std::make_unique<Block>(); };
}

// Lists full ids with both ends included. It gives ascending ids, so a wire order that departs
// from them has to be joined from pieces.
std::vector<uint32_t> Ids(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Works on a copy of the first list, so a shared list such as feedback29 can be extended for one
// level without changing it for the others.
std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One block at one firmware level, with the addresses, sizes and ids its layout should then have.
struct LevelCase {
    const char* block;
    Factory make;
    uint32_t firmwareLevel;
    uint32_t registeredLevel;  // the layout the feature table picks; 0 none
    uint32_t address;          // serial index of every addressed id
    uint32_t access;
    uint32_t imageBytes;
    // Where several ids share a sub-index, the lowest one stands for the field and the rest belong
    // in bitFields.
    std::vector<uint32_t> fields;  // the id of each field, in wire order
    // Nearly all layouts start at 1. The auxiliary values at level 48 start at 2, so their two
    // fields stand at sub-indices 2 and 3.
    uint32_t firstSubIndex = 1;
    std::vector<uint32_t> bitFields = {};  // further addressed ids sharing a field
};

// Most blocks have rows on both sides of a level where their layout changes, such as 28 and 29 for
// the brake. An off-by-one in the choice of layout then shows up.
const std::vector<LevelCase>& Cases()
{
    using PV = CPositionValues;
    using PI = CPositionIndicationData;
    using AI = CAuxiliaryInputs;
    using AV = CAuxiliaryInputValues;
    using HC = CHomingConfigurationParameters;
    using MF = CMotorFeedbackParameters;
    using BR = CApplyBrakeParameters;
    using AC = CAccessControl;
    using CC = CCaptureConfigurationParameters;
    using CV = CCaptureValues;
    using PP = CPwmAndDirectionInputParameters;
    using PW = CPwmAndDirectionInputValues;
    using LC = CProgrammableLimitSwitchConfig;
    using LV = CProgrammableLimitSwitchValues;
    // Twelve fields, used at level 14 and again from 24. Level 23 has a thirteenth, 0x42000C,
    // which level 24 drops before 29 brings it back.
    const std::vector<uint32_t> feedback12 = Ids(0x420000, 0x42000B);
    // 0x42000F goes on the wire before 0x42000E, so the last field, and with it the id that
    // requests the whole image, is 0x42000E.
    const std::vector<uint32_t> feedback29 = Join(Ids(0x420000, 0x42000D), {0x42000F, 0x42000E});
    const std::vector<uint32_t> aux29 = Ids(0x3D0000, 0x3D0010);
    // Level 45 keeps nine of the seventeen ids of level 29. The ids left out stay in the entries
    // without an address.
    const std::vector<uint32_t> aux45 = {0x3D0000, 0x3D0001, 0x3D0002, 0x3D0005, 0x3D0006,
                                         0x3D0009, 0x3D000A, 0x3D000D, 0x3D000E};
    // The whole words of the limit switch block, one per sub-index. The gaps between these ids are
    // the bit fields listed next.
    const std::vector<uint32_t> switchWords = {0x7A0000, 0x7A0004, 0x7A0005, 0x7A000D, 0x7A000E, 0x7A000F,
                                               0x7A0010, 0x7A0011, 0x7A0019, 0x7A001A, 0x7A001B, 0x7A001C};
    // Bit ranges inside some of those words. They add nothing to the 38 image bytes, and they are
    // listed in ascending order because AddressedIds sorts them that way.
    const std::vector<uint32_t> switchFields =
        Join(Join(Ids(0x7A0001, 0x7A0003), Ids(0x7A0006, 0x7A000C)), Ids(0x7A0012, 0x7A0018));
    // Registered level 0 means that no layout applies yet. The rows with a registered level but
    // address 0 differ from that: the layout exists, as for the PWM settings at 25, yet addresses
    // no field.
    static const std::vector<LevelCase> cases = {
        // block, make, firmware level, registered level, address, access, bytes, fields
        {"position values", Make<PV>(), 1, 1, 0x12, 1, 16, Ids(0x3B0000, 0x3B0003)},
        {"position values", Make<PV>(), 49, 1, 0x12, 1, 16, Ids(0x3B0000, 0x3B0003)},
        {"position values", Make<PV>(), 50, 50, 0x12, 1, 28, Ids(0x3B0000, 0x3B0006)},
        {"position indication", Make<PI>(), 30, 1, 0x39, 3, 38, Ids(0x3C0000, 0x3C0009)},
        {"position indication", Make<PI>(), 31, 31, 0x39, 3, 42, Ids(0x3C0000, 0x3C000A)},
        {"auxiliary inputs", Make<AI>(), 28, 1, 0x46, 3, 12, Ids(0x3D0000, 0x3D0004)},
        {"auxiliary inputs", Make<AI>(), 29, 29, 0x46, 3, 42, aux29},
        {"auxiliary inputs", Make<AI>(), 44, 29, 0x46, 3, 42, aux29},
        {"auxiliary inputs", Make<AI>(), 45, 45, 0x46, 3, 18, aux45},
        {"auxiliary inputs", Make<AI>(), 47, 45, 0x46, 3, 18, aux45},
        {"auxiliary inputs", Make<AI>(), 48, 48, 0x46, 3, 10, Join(Ids(0x3D0000, 0x3D0002), {0x3D0005, 0x3D0006})},
        {"auxiliary inputs", Make<AI>(), 49, 49, 0x46, 3, 8, {0x3D0000, 0x3D0011, 0x3D0005, 0x3D0012}},
        {"auxiliary inputs", Make<AI>(), 54, 49, 0x46, 3, 8, {0x3D0000, 0x3D0011, 0x3D0005, 0x3D0012}},
        {"auxiliary values", Make<AV>(), 47, 1, 0x1C, 1, 4, {0x3E0000}},
        {"auxiliary values", Make<AV>(), 48, 48, 0x1C, 1, 4, {0x3E0001, 0x3E0002}, 2},
        {"homing", Make<HC>(), 1, 1, 0x3A, 3, 14, Ids(0x3F0000, 0x3F0003)},
        {"homing", Make<HC>(), 54, 1, 0x3A, 3, 14, Ids(0x3F0000, 0x3F0003)},
        {"motor feedback", Make<MF>(), 13, 1, 0x32, 3, 30, Ids(0x420000, 0x42000A)},
        {"motor feedback", Make<MF>(), 14, 14, 0x32, 3, 32, feedback12},
        {"motor feedback", Make<MF>(), 23, 23, 0x32, 3, 34, Ids(0x420000, 0x42000C)},
        {"motor feedback", Make<MF>(), 24, 24, 0x32, 3, 32, feedback12},
        {"motor feedback", Make<MF>(), 28, 24, 0x32, 3, 32, feedback12},
        {"motor feedback", Make<MF>(), 29, 29, 0x32, 3, 44, feedback29},
        {"motor feedback", Make<MF>(), 51, 29, 0x32, 3, 44, feedback29},
        {"motor feedback", Make<MF>(), 52, 52, 0x32, 3, 48, Join(feedback29, {0x420010, 0x420015}), 1,
         Join(Ids(0x420011, 0x420014), Ids(0x420016, 0x420019))},
        {"motor feedback", Make<MF>(), 54, 54, 0x32, 3, 48, Join(feedback29, {0x420010, 0x420015}), 1,
         Join(Ids(0x420011, 0x420014), Ids(0x420016, 0x420019))},
        {"brake", Make<BR>(), 3, 1, 0x62, 3, 4, {0x440000, 0x440001}},
        {"brake", Make<BR>(), 4, 4, 0x62, 3, 8, Ids(0x440000, 0x440002)},
        {"brake", Make<BR>(), 28, 4, 0x62, 3, 8, Ids(0x440000, 0x440002)},
        {"brake", Make<BR>(), 29, 29, 0x62, 3, 12, Ids(0x440000, 0x440003)},
        {"brake", Make<BR>(), 49, 29, 0x62, 3, 12, Ids(0x440000, 0x440003)},
        {"brake", Make<BR>(), 50, 50, 0x62, 3, 16, Ids(0x440000, 0x440004)},
        {"access", Make<AC>(), 1, 1, 0, 0, 0, {}},
        {"access", Make<AC>(), 2, 1, 0, 0, 0, {}},
        {"access", Make<AC>(), 3, 3, 0x07, 3, 2, {0x450000}},
        {"access", Make<AC>(), 51, 3, 0x07, 3, 2, {0x450000}},
        {"access", Make<AC>(), 52, 52, 0x07, 3, 4, {0x450000, 0x450001}},
        {"capture configuration", Make<CC>(), 9, 0, 0, 0, 0, {}},
        {"capture configuration", Make<CC>(), 10, 10, 0x43, 3, 8, Ids(0x4F0000, 0x4F0003)},
        {"capture configuration", Make<CC>(), 11, 10, 0x43, 3, 8, Ids(0x4F0000, 0x4F0003)},
        {"capture configuration", Make<CC>(), 12, 12, 0x43, 3, 24, Ids(0x4F0000, 0x4F000B)},
        {"capture values", Make<CV>(), 9, 0, 0, 0, 0, {}},
        {"capture values", Make<CV>(), 10, 10, 0x19, 1, 12, Ids(0x500000, 0x500002)},
        {"capture values", Make<CV>(), 54, 10, 0x19, 1, 12, Ids(0x500000, 0x500002)},
        {"PWM settings", Make<PP>(), 24, 0, 0, 0, 0, {}},
        {"PWM settings", Make<PP>(), 25, 25, 0, 0, 0, {}},
        {"PWM settings", Make<PP>(), 30, 25, 0, 0, 0, {}},
        {"PWM settings", Make<PP>(), 31, 31, 0x42, 3, 26, Ids(0x570000, 0x570008)},
        {"PWM settings", Make<PP>(), 47, 31, 0x42, 3, 26, Ids(0x570000, 0x570008)},
        {"PWM settings", Make<PP>(), 48, 48, 0x42, 3, 14, Join({0x570000}, Ids(0x570009, 0x57000C))},
        {"PWM values", Make<PW>(), 30, 25, 0, 0, 0, {}},
        {"PWM values", Make<PW>(), 31, 31, 0x1B, 1, 4, {0x580000, 0x580001}},
        {"PWM values", Make<PW>(), 54, 31, 0x1B, 1, 4, {0x580000, 0x580001}},
        {"limit switches", Make<LC>(), 52, 0, 0, 0, 0, {}},
        {"limit switches", Make<LC>(), 53, 53, 0x40, 3, 38, switchWords, 1, switchFields},
        {"limit switch values", Make<LV>(), 52, 0, 0, 0, 0, {}},
        {"limit switch values",
         Make<LV>(),
         53,
         53,
         0x18,
         1,
         8,
         {0x7B0000, 0x7B0001, 0x7B0007},
         1,
         Join(Ids(0x7B0002, 0x7B0006), Ids(0x7B0008, 0x7B000C))},
    };
    return cases;
}

// A recognisable image; each byte differs from its neighbours.
ByteList PatternImage(std::size_t size)
{
    ByteList image(size);
    // The values run from 1 to 250 and start 12, 49, 86. None is 0, so bytes that were dropped or
    // never filled stand out.
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>((i * 37 + 11) % 250 + 1);
    return image;
}

// The addressed ids of a block: per sub-index the lowest (the field), and
// the others.
void AddressedIds(const CParameterData& block, std::vector<std::pair<uint32_t, uint32_t>>& fields,
                  std::vector<uint32_t>& others)
{
    // Being keyed by sub-index, the map later hands out the fields in wire order, whatever the
    // order of their ids.
    std::map<uint32_t, uint32_t> lowestBySub;
    for (const auto& [id, entry] : block.Entries()) {
        if (entry.address == 0)
            continue;
        // emplace keeps the id that is already there, so the first id met for a sub-index becomes
        // the field. That is the lowest one only because the entries come in ascending id order.
        // In the limit switch values, 0x7B0001 is kept and 0x7B0002 to 0x7B0006 go to the others.
        auto [at, inserted] = lowestBySub.emplace(entry.subIndex, id);
        if (!inserted)
            others.push_back(id);
    }
    for (const auto& [sub, id] : lowestBySub)
        fields.emplace_back(sub, id);
    // The others were gathered across all sub-indices; sorting makes them comparable with the
    // ascending lists in the cases.
    std::sort(others.begin(), others.end());
}

TEST(PositionCaptureAndSwitchBlocks, AddressedIdsAndImagesPerFirmwareLevel)
{
    for (const LevelCase& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.block << " at firmware level " << c.firmwareLevel);
        const std::unique_ptr<CParameterData> block = c.make();
        // The return value is the registered level whose layout was applied, or 0 when the
        // firmware is older than the first one.
        EXPECT_EQ(ApplyFirmwareLevel(*block, c.firmwareLevel), c.registeredLevel);

        for (const auto& [id, entry] : block->Entries()) {
            // An id outside the layout must also lose its project text binding, or it would be
            // tied to text for a value that the drive does not have.
            if (entry.address == 0) {
                EXPECT_TRUE(entry.binding.section.empty()) << std::hex << id;
                continue;
            }
            EXPECT_EQ(entry.address, c.address) << std::hex << id;
            EXPECT_EQ(entry.access, c.access) << std::hex << id;
        }
        std::vector<std::pair<uint32_t, uint32_t>> fields;
        std::vector<uint32_t> others;
        AddressedIds(*block, fields, others);
        std::vector<uint32_t> ids;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Checks that the sub-indices follow each other without a gap, starting from the first
            // one of the case.
            EXPECT_EQ(fields[i].first, c.firstSubIndex + i);
            ids.push_back(fields[i].second);
        }
        EXPECT_EQ(ids, c.fields);
        EXPECT_EQ(others, c.bitFields);
        // The field list has one item per sub-index. Bit fields must not appear in it, since their
        // word would otherwise be counted and sent more than once.
        EXPECT_EQ(block->FieldList().size(), c.fields.size());
        // With no fields there is no last field to ask for: back() on the empty list would be
        // undefined, so the case ends here.
        if (c.fields.empty()) {
            // Packing is tried only when the block has an id; the result must then be an empty
            // image.
            if (block->BlockId() != 0) {
                EXPECT_TRUE(block->PackValues(block->BlockId(), kNoUnits).empty());
            }
            continue;
        }
        // The request ids of the block are ids of its last field.
        const uint32_t lastSub = c.firstSubIndex + static_cast<uint32_t>(c.fields.size()) - 1;
        // Asserted before the lookup, because at() throws for an id that is not in the entries.
        ASSERT_NE(block->ReadEntryId(), 0u);
        // The sub-index is compared and not the id, as the request id may be any id of the last
        // field. In the limit switch values that can be 0x7B0007 or one of its bit fields up to
        // 0x7B000C.
        EXPECT_EQ(block->Entries().at(block->ReadEntryId()).subIndex, lastSub);
        // Access 3 goes with a write id, and access 1 with a write id of 0, so a block of readings
        // has nothing that can be written.
        if (c.access == 3) {
            ASSERT_NE(block->WriteEntryId(), 0u);
            EXPECT_EQ(block->Entries().at(block->WriteEntryId()).subIndex, lastSub);
        } else {
            EXPECT_EQ(block->WriteEntryId(), 0u);
        }
        // The size up to the last field is the size of the whole image.
        EXPECT_EQ(block->GetDataSize(c.fields.back()), c.imageBytes);

        // The whole image from the drive packs back byte for byte.
        const ByteList image = PatternImage(c.imageBytes);
        // Fills the members from the pattern, so it must run before the packing that reads them. A
        // field with a wrong width or place would spoil the bytes after it.
        EXPECT_EQ(block->UnpackValues(image, c.fields.back(), 0, kNoUnits), kBlockOk);
        // Whole words come back unchanged even where bit fields share them, because each word is
        // packed once.
        EXPECT_EQ(block->PackValues(c.fields.back(), kNoUnits), image);

        // A CAN link addresses the same fields by object and sub-index; the
        // access words have no object and are never addressed there.
        const std::unique_ptr<CParameterData> overCan = c.make();
        // A second block is used, so nothing from the serial layout can pass for a CAN address.
        // The level chosen must be the same on both links.
        EXPECT_EQ(ApplyFirmwareLevelOverCan(*overCan, c.firmwareLevel), c.registeredLevel);
        // 0x07 is the serial index of the access words and of no other block in the table.
        if (c.address == 0x07) {
            for (const auto& [id, entry] : overCan->Entries())
                EXPECT_EQ(entry.address, 0u) << std::hex << id;
            EXPECT_TRUE(overCan->FieldList().empty());
            continue;
        }
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            const ParameterEntry& e = overCan->Entries().at(c.fields[i]);
            // The object is 0x2000 with the serial index in its low bits: 0x12 becomes 0x2012, and
            // 0x7 would have become 0x2007.
            EXPECT_EQ(e.address, 0x2000 | c.address) << std::hex << c.fields[i];
            EXPECT_EQ(e.subIndex, c.firstSubIndex + i) << std::hex << c.fields[i];
        }
        EXPECT_EQ(overCan->FieldList().size(), c.fields.size());
    }
}

// Returns an empty list when the range does not fit, so a request that came out too short fails
// the comparison.
ByteList Slice(const ByteList& image, std::size_t offset, std::size_t size)
{
    if (offset + size > image.size())
        return {};
    return ByteList(image.begin() + static_cast<std::ptrdiff_t>(offset),
                    image.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// A value set by id and the bytes it takes in the packed image.
TEST(PositionCaptureAndSwitchBlocks, ValuesSetByIdOnTheWire)
{
    // The value is set through one id and packed through another, which shows where the first one
    // ends up in the image.
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        uint32_t id;
        // Chooses SetDoubleValue, which applies the scaling of the field, or SetRawValue, which
        // takes the number as it is.
        bool asDouble;
        // Also holds the raw integers; a double represents each 32-bit integer exactly.
        double value;
        // Must be an id that the layout addresses, and the field must lie at or before it. It
        // differs from id where that one has no address at the level, as with 0x570009 at level
        // 31.
        uint32_t packedId;   // the id whose request is packed
        std::size_t offset;  // of the field in that image
        ByteList bytes;
    };
    // With 14 fraction bits, 0.5 is 0x2000 and 1.5 is 0x6000. The homing speed has 16 fraction
    // bits, so 2.5 is 0x00028000. The counts exceed int16 and saturate: -65535 goes out as -32768
    // (00 80) and 65535 as 32767 (FF 7F). The torque-mode factor 1.0 goes out as 0x3FFFF, one less
    // than 2^18.
    const Case cases[] = {
        {"sine-cosine window 0.5",
         Make<CMotorFeedbackParameters>(),
         23,
         0x42000C,
         true,
         0.5,
         0x42000C,
         32,
         {0x00, 0x20}},
        {"sine-cosine window 1.0",
         Make<CMotorFeedbackParameters>(),
         23,
         0x42000C,
         true,
         1.0,
         0x42000C,
         32,
         {0x00, 0x40}},
        {"signed output count -65535",
         Make<CAuxiliaryInputs>(),
         49,
         0x3D0011,
         false,
         -65535,
         0x3D0012,
         2,
         {0x00, 0x80}},
        {"signed mode-1 output count 65535",
         Make<CAuxiliaryInputs>(),
         49,
         0x3D0012,
         false,
         65535,
         0x3D0012,
         6,
         {0xFF, 0x7F}},
        {"configuration 0 offset through the custom-mode id",
         Make<CPwmAndDirectionInputParameters>(),
         31,
         0x570009,
         true,
         1.5,
         0x570001,
         2,
         {0x00, 0x60}},
        {"PWM offset 1.0", Make<CPwmAndDirectionInputParameters>(), 48, 0x57000B, true, 1.0, 0x57000B, 8, {0x00, 0x40}},
        {"torque-mode factor 1.0",
         Make<CPwmAndDirectionInputParameters>(),
         31,
         0x570004,
         true,
         1.0,
         0x570004,
         10,
         {0xFF, 0xFF, 0x03, 0x00}},
        {"homing speed",
         Make<CHomingConfigurationParameters>(),
         1,
         0x3F0001,
         true,
         2.5,
         0x3F0003,
         4,
         {0x00, 0x80, 0x02, 0x00}},
        {"limit switch rollover",
         Make<CProgrammableLimitSwitchConfig>(),
         53,
         0x7A0004,
         false,
         -3,
         0x7A001C,
         2,
         {0xFD, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = c.make();
        // Fails at once when no layout applies, instead of later with an empty slice that says
        // little about the cause.
        ASSERT_NE(ApplyFirmwareLevel(*block, c.level), 0u);
        // The raw value goes through int32_t first, because converting a negative double straight
        // to an unsigned type is undefined. So -3 arrives as 0xFFFFFFFD.
        const int32_t result =
            c.asDouble ? block->SetDoubleValue(c.id, c.value, kNoUnits)
                       : block->SetRawValue(c.id, static_cast<uint32_t>(static_cast<int32_t>(c.value)), kNoUnits);
        ASSERT_EQ(result, kBlockOk);
        const ByteList image = block->PackValues(c.packedId, kNoUnits);
        EXPECT_EQ(Slice(image, c.offset, c.bytes.size()), c.bytes);
    }
}

// The custom-mode pair and the configuration-0 pair are one pair of
// values; whichever layout applies addresses its own ids only.
TEST(PositionCaptureAndSwitchBlocks, ConfigurationZeroIsTheCustomModePair)
{
    CPwmAndDirectionInputParameters pwm;
    ASSERT_EQ(ApplyFirmwareLevel(pwm, 31), 31u);
    // 0x570009 has no address at level 31, yet setting it succeeds, because it names the same
    // value as 0x570001.
    ASSERT_EQ(pwm.SetDoubleValue(0x570009, 1.5, kNoUnits), kBlockOk);
    double offset = 0;
    ASSERT_EQ(pwm.GetDoubleValue(0x570001, offset), kBlockOk);
    EXPECT_EQ(offset, 1.5);
    // The same check for the scale factor, this time written through the older id and read through
    // the newer one.
    ASSERT_EQ(pwm.SetRawValue(0x570002, 77, kNoUnits), kBlockOk);
    uint32_t factor = 0;
    ASSERT_EQ(pwm.GetRawValue(0x57000A, factor), kBlockOk);
    EXPECT_EQ(factor, 77u);
    // Sharing a value must not make the newer ids part of the level 31 layout, or the pair would
    // be sent twice.
    for (const uint32_t id : Ids(0x570009, 0x57000C))
        EXPECT_EQ(pwm.Entries().at(id).address, 0u) << std::hex << id;

    // The same block moves on to level 48, so the 1.5 and the 77 set above must survive the change
    // of layout.
    ASSERT_EQ(ApplyFirmwareLevel(pwm, 48), 48u);
    for (const uint32_t id : Ids(0x570001, 0x570008))
        EXPECT_EQ(pwm.Entries().at(id).address, 0u) << std::hex << id;
    // What a level-31 image brought is the configuration 0 pair now.
    EXPECT_EQ(Slice(pwm.PackValues(0x57000A, kNoUnits), 2, 6), (ByteList{0x00, 0x60, 77, 0, 0, 0}));
}

TEST(PositionCaptureAndSwitchBlocks, LiveValuesFromTheDrive)
{
    CCaptureValues capture;
    ASSERT_EQ(ApplyFirmwareLevel(capture, 10), 10u);
    ASSERT_EQ(
        capture.UnpackValues({0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0x80, 0, 0, 0, 0}, capture.BlockId(), 0, kNoUnits),
        kBlockOk);
    uint32_t raw = 0;
    // GetRawValue gives the bits as unsigned, so a negative position has to be cast back before it
    // is compared.
    ASSERT_EQ(capture.GetRawValue(0x500000, raw), kBlockOk);
    EXPECT_EQ(static_cast<int32_t>(raw), -1);
    // The bytes 02 00 00 80 are 0x80000002 with the low byte first, a negative number once read as
    // int32.
    EXPECT_EQ(capture.captureB, static_cast<int32_t>(0x80000002u));

    // Through unit class 17 with the store's initial factor 0.005: raw x
    // 2^-14 / 0.005.
    static const double kPulseInputFactor = 0.005;
    UnitScalingTable units;
    UnitScalingTable::UnitEntry pulseInput;
    // The entry keeps the address of the factor, so the constant has to live as long as the table
    // is used.
    pulseInput.pairs[0] = {&kPulseInputFactor, nullptr};
    units.SetUnit(17, pulseInput);
    CPwmAndDirectionInputValues pwm;
    ASSERT_EQ(ApplyFirmwareLevel(pwm, 31), 31u);
    // 00 20 is 8192, or 0.5 after the 14 fraction bits, and 0.5 / 0.005 = 100. 00 E0 is -8192 and
    // gives -100.
    ASSERT_EQ(pwm.UnpackValues({0x00, 0x20, 0x00, 0xE0}, pwm.BlockId(), 0, units), kBlockOk);
    double value = 0;
    ASSERT_EQ(pwm.GetDoubleValue(0x580000, value), kBlockOk);
    // 0.005 has no exact binary form, so the quotient is compared with a tolerance of a few units
    // in the last place.
    EXPECT_DOUBLE_EQ(value, 100.0);
    ASSERT_EQ(pwm.GetDoubleValue(0x580001, value), kBlockOk);
    EXPECT_DOUBLE_EQ(value, -100.0);

    // Below level 50 the drive sends four position signals; the other three
    // keep what they held.
    CPositionValues position;
    // Three different values, none of them 0, so a member that was cleared or mixed up with
    // another would be noticed.
    position.positionReference = 11;
    position.positionOffset = -12;
    position.positionCaptureValue = 13;
    // Firmware 49 is the last one below the level 50 layout and still gets the one registered at
    // 1.
    ASSERT_EQ(ApplyFirmwareLevel(position, 49), 1u);
    // Sixteen bytes are four positions of 32 bits each.
    ASSERT_EQ(position.UnpackValues(PatternImage(16), position.BlockId(), 0, kNoUnits), kBlockOk);
    // The pattern has no zero byte, so a position decoded from it cannot be 0.
    EXPECT_NE(position.positionError, 0);
    EXPECT_EQ(position.positionReference, 11);
    EXPECT_EQ(position.positionOffset, -12);
    EXPECT_EQ(position.positionCaptureValue, 13);
    EXPECT_EQ(position.Entries().at(0x3B0000).pdoMappable, 1u);
    EXPECT_EQ(position.Entries().at(0x3B0000).description, "Position Measured");
    EXPECT_EQ(position.Entries().at(0x3B0001).pdoMappable, 0u);

    // From level 48 the auxiliary input image holds the two 16-bit values.
    CAuxiliaryInputValues aux;
    ASSERT_EQ(ApplyFirmwareLevel(aux, 48), 48u);
    ASSERT_EQ(aux.UnpackValues({0xFE, 0xFF, 0x05, 0x00}, aux.BlockId(), 0, kNoUnits), kBlockOk);
    // FE FF is 0xFFFE with the low byte first, which is -2 as a signed 16-bit value.
    EXPECT_EQ(aux.firstInputWord, -2);
    EXPECT_EQ(aux.secondInputWord, 5);
    // The single 32-bit value of the earlier layout has no field at level 48. The image leaves it
    // alone, and it still holds 1.
    EXPECT_EQ(aux.auxiliaryInputValue, 1);
}

// A bit field id changes only its bits of the shared word; below the level
// that lists it, it answers 1 and changes nothing.
TEST(PositionCaptureAndSwitchBlocks, BitFieldsOfSharedWords)
{
    using Word = std::function<uint32_t&(CParameterData&)>;
    // The return type is spelled out because a lambda would otherwise return a copy, and writing
    // the starting value would not reach the block. The cast requires that the factory of the case
    // makes this very class.
    const Word pulseOne = [](CParameterData& b) -> uint32_t& {
        return static_cast<CProgrammableLimitSwitchConfig&>(b).pulseOneConfig;
    };
    const Word pulseTwo = [](CParameterData& b) -> uint32_t& {
        return static_cast<CProgrammableLimitSwitchConfig&>(b).pulseTwoConfig;
    };
    const Word configuration = [](CParameterData& b) -> uint32_t& {
        return static_cast<CProgrammableLimitSwitchConfig&>(b).configuration;
    };
    // Goes with the motor feedback factory, just as the three accessors above go with the limit
    // switch one.
    const Word resolution = [](CParameterData& b) -> uint32_t& {
        return static_cast<CMotorFeedbackParameters&>(b).serialEncoderResolution;
    };
    const Word format = [](CParameterData& b) -> uint32_t& {
        return static_cast<CMotorFeedbackParameters&>(b).serialEncoderFormat;
    };
    // Pairs a shared word with one of its bit fields, and gives the word before and after that
    // field is set.
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        Word word;
        uint32_t fieldId;
        // Chosen with bits set outside the field, so that a write which clears its neighbours is
        // caught.
        uint32_t before;
        uint32_t set;
        uint32_t after;  // the word; `before` when the field is not addressed
    };
    // Setting 0x55 in bits 8 to 14 of 0x8010 adds 0x5500 and keeps bit 15, which gives 0xD510. The
    // pulse trigger starts at bit 4, so 2 adds 0x20 to 0xFF03. For the repeats, 0x1FF is wider
    // than the eight bits of the field; these become 0xFF and the low byte 0x35 stays.
    const Case cases[] = {
        {"pulse one trigger", Make<CProgrammableLimitSwitchConfig>(), 53, pulseOne, 0x7A0008, 0xFF03, 2, 0xFF23},
        {"pulse two repeats", Make<CProgrammableLimitSwitchConfig>(), 53, pulseTwo, 0x7A0018, 0x0035, 0x1FF, 0xFF35},
        {"configuration mode", Make<CProgrammableLimitSwitchConfig>(), 53, configuration, 0x7A0003, 0x0002, 1, 0x8002},
        {"pulse one trigger below 53", Make<CProgrammableLimitSwitchConfig>(), 52, pulseOne, 0x7A0008, 0xFF03, 2,
         0xFF03},
        {"resolution bits 8 to 14", Make<CMotorFeedbackParameters>(), 52, resolution, 0x420011, 0x8010, 0x55, 0xD510},
        {"format bit 7", Make<CMotorFeedbackParameters>(), 54, format, 0x420019, 0x00FE, 0, 0x007E},
        {"resolution field below 52", Make<CMotorFeedbackParameters>(), 51, resolution, 0x420014, 0x0010, 0x7F, 0x0010},
        {"format field below 52", Make<CMotorFeedbackParameters>(), 29, format, 0x420016, 0x00FE, 0, 0x00FE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = c.make();
        ApplyFirmwareLevel(*block, c.level);
        // Written straight to the member after the layout is applied, so the starting word does
        // not depend on the setter under test.
        c.word(*block) = c.before;
        // Taken from the entry itself, so cases below the listing level need no flag of their own;
        // the expected result codes follow from it.
        const bool addressed = block->Entries().at(c.fieldId).address != 0;
        EXPECT_EQ(block->SetRawValue(c.fieldId, c.set, kNoUnits), addressed ? kBlockOk : kBlockUnsuitable);
        EXPECT_EQ(c.word(*block), c.after);
        uint32_t field = 0;
        EXPECT_EQ(block->GetRawValue(c.fieldId, field), addressed ? kBlockOk : kBlockUnsuitable);
        if (addressed) {
            const ParameterEntry& e = block->Entries().at(c.fieldId);
            // Works out the field from the word: shift down to its first bit, then mask to its
            // width. Bits 8 to 14 are seven bits wide, so the mask is 0x7F and 0xD510 gives 0xD5 &
            // 0x7F = 0x55.
            EXPECT_EQ(field, (c.after >> e.firstBit) & ((1u << (e.lastBit - e.firstBit + 1)) - 1));
        }
    }
}

TEST(PositionCaptureAndSwitchBlocks, InitialValuesAndReset)
{
    CProgrammableLimitSwitchConfig switches;
    ASSERT_EQ(ApplyFirmwareLevel(switches, 53), 53u);
    // Lists the twelve whole words. The bit fields are left out, since their values are part of
    // these.
    const std::map<uint32_t, uint32_t> expected = {
        {0x7A0000, 0},  {0x7A0004, 20000}, {0x7A0005, 0},    {0x7A000D, 1000}, {0x7A000E, 1750}, {0x7A000F, 3000},
        {0x7A0010, 10}, {0x7A0011, 0},     {0x7A0019, 2000}, {0x7A001A, 2500}, {0x7A001B, 2000}, {0x7A001C, 10},
    };
    for (const auto& [id, value] : expected) {
        // 99 is none of the expected values, so a getter that reports success without writing is
        // caught.
        uint32_t raw = 99;
        ASSERT_EQ(switches.GetRawValue(id, raw), kBlockOk) << std::hex << id;
        EXPECT_EQ(raw, value) << std::hex << id;
    }

    // Reset 0 brings back the stop jerk limit alone.
    CApplyBrakeParameters brake;
    ASSERT_EQ(ApplyFirmwareLevel(brake, 50), 50u);
    // The members are first moved off their initial values; otherwise a reset that touched too
    // many of them would go unnoticed.
    for (const uint32_t id : {0x440000u, 0x440001u})
        ASSERT_EQ(brake.SetRawValue(id, 77, kNoUnits), kBlockOk);
    // 0.125 is a power of two and so exact in binary, which allows the plain equality checks
    // below.
    for (const uint32_t id : {0x440002u, 0x440003u, 0x440004u})
        ASSERT_EQ(brake.SetDoubleValue(id, 0.125, kNoUnits), kBlockOk);
    // All five members have been changed by now. Four must keep their new values, and the jerk
    // limit alone returns to 0.499999.
    brake.ResetValues(0);
    EXPECT_EQ(brake.delayAfterApplyingBrakes, 77u);
    EXPECT_EQ(brake.delayBeforeDisengagingBrakes, 77u);
    EXPECT_EQ(brake.quickStopDecelerationLimit, 0.125);
    EXPECT_EQ(brake.quickStopDecelerationLimitVelocityMode, 0.125);
    EXPECT_EQ(brake.stopJerkLimitTorqueMode, 0.499999);

    // The access words keep what is set below level 3, with no address.
    CAccessControl access;
    // Level 2 still uses the layout registered at 1, which gives the access words no address.
    ASSERT_EQ(ApplyFirmwareLevel(access, 2), 1u);
    // Setting succeeds even without an address, unlike a bit field id, which is refused while its
    // layout is not in force.
    ASSERT_EQ(access.SetRawValue(0x450000, 0xA5, kNoUnits), kBlockOk);
    EXPECT_EQ(access.accessValue, 0xA5u);
    EXPECT_EQ(access.Entries().at(0x450000).address, 0u);
}

}  // namespace position_capture_and_switch_blocks_test
}  // namespace
