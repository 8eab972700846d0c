// The layouts and values of the cam, bi-quad filter, trigger, time-stamp,
// auxiliary encoder, voltage mode and summation node blocks and the
// saturation of the gear ratio's signed output count, as the firmware
// feature table chooses the layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "BlockLevels.h"
#include "CanLinkLevels.h"
#include "server/blocks/AuxiliaryEncoderValue.h"
#include "server/blocks/BiQuadFilterOutputValues.h"
#include "server/blocks/BiquadFilterParameters.h"
#include "server/blocks/CamConfiguration.h"
#include "server/blocks/CamModuleInputValues.h"
#include "server/blocks/CamTableEntryCommandOne.h"
#include "server/blocks/CamTableEntryCommandTwo.h"
#include "server/blocks/CanTimeStampParameters.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/RealTimeTriggerConfiguration.h"
#include "server/blocks/SummationNodeInputValues.h"
#include "server/blocks/VoltageModeParameters.h"
#include "server/blocks/VoltageModeValues.h"

namespace {
namespace cam_filter_and_auxiliary_blocks_test {

// A default-constructed table handed to every call that takes unit scaling, so the tests share one
// set of units and the expected numbers are the block's own.
const UnitScalingTable kNoUnits;

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// Returns a recipe for a block instead of a block. The case tables can then be copied freely, and
// a test can build as many fresh blocks from one row as it needs, with no values or layout carried
// over from an earlier case.
template <class Block>
Factory Make()
{
    return [] { return std::make_unique<Block>(); };
}

// Both ends are included: Range(0x590000, 0x590002) gives three ids. A first id above the last
// gives an empty list.
std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t c = first; c <= last; ++c)
        ids.push_back(c);
    return ids;
}

// One block at one firmware level. Rows whose layout addresses nothing leave address, access and
// imageBytes at 0 and the id list empty, whether or not a layout is registered.
struct LevelCase {
    const char* block;
    Factory make;
    uint32_t firmwareLevel;
    uint32_t registeredLevel;  // the layout the feature table picks; 0 none
    uint32_t address;          // serial index of every addressed id
    uint32_t access;
    // Fields differ in width, so this is not a fixed multiple of the id count. The cam module's
    // three ids take 2 + 2 + 4 = 8 bytes, while the bi-quad's 36 ids take 4 bytes each, 144 in
    // all.
    uint32_t imageBytes;
    std::vector<uint32_t> idsBySubIndex;  // addressed ids, sub-indices 1, 2, ...
    // False for the blocks with scaled fractional values, for which the byte-for-byte round trip
    // at the end of the level test is skipped. A bi-quad coefficient shows why: it is sent and
    // received at slightly different scales.
    bool exactCounts = true;              // every raw count survives the member
};

const std::vector<LevelCase>& Cases()
{
    using Module = CCamModuleInputValues;
    using Config = CCamConfiguration;
    using One = CCamTableEntryCommandOne;
    using Two = CCamTableEntryCommandTwo;
    using Filter = CBiquadFilterParameters;
    using Outputs = CBiQuadFilterOutputValues;
    using Trigger = CRealTimeTriggerConfiguration;
    using Stamp = CCanTimeStampParameters;
    using Aux = CAuxiliaryEncoderValue;
    using Volts = CVoltageModeValues;
    using VoltSet = CVoltageModeParameters;
    using Sum = CSummationNodeInputValues;
    // Many rows sit on both sides of a level where the layout changes. The cam configuration has
    // no layout at 24, a registered one without any address from 25, and an addressed one from 37,
    // so level 36 still picks 25. A registered level of 0 and a registered layout without
    // addresses look alike in the entries; only the level returned by ApplyFirmwareLevel tells
    // them apart.
    static const std::vector<LevelCase> cases = {
        // block, make, firmware level, registered level, address, access, bytes, ids
        {"cam module", Make<Module>(), 24, 0, 0, 0, 0, {}},
        {"cam module", Make<Module>(), 25, 25, 0x26, 1, 8, Range(0x590000, 0x590002)},
        {"cam module", Make<Module>(), 54, 25, 0x26, 1, 8, Range(0x590000, 0x590002)},
        {"cam configuration", Make<Config>(), 24, 0, 0, 0, 0, {}},
        {"cam configuration", Make<Config>(), 25, 25, 0, 0, 0, {}},
        {"cam configuration", Make<Config>(), 36, 25, 0, 0, 0, {}},
        {"cam configuration", Make<Config>(), 37, 37, 0x4A, 3, 16, Range(0x5A0000, 0x5A0004)},
        {"cam configuration", Make<Config>(), 54, 37, 0x4A, 3, 16, Range(0x5A0000, 0x5A0004)},
        {"cam table one", Make<One>(), 24, 0, 0, 0, 0, {}},
        {"cam table one", Make<One>(), 25, 25, 0x4B, 3, 92, Range(0x5B0000, 0x5B0016)},
        {"cam table one", Make<One>(), 54, 25, 0x4B, 3, 92, Range(0x5B0000, 0x5B0016)},
        {"cam table two", Make<Two>(), 24, 0, 0, 0, 0, {}},
        {"cam table two", Make<Two>(), 25, 25, 0, 0, 0, {}},
        {"cam table two", Make<Two>(), 54, 25, 0, 0, 0, {}},
        {"bi-quad", Make<Filter>(), 24, 0, 0, 0, 0, {}},
        {"bi-quad", Make<Filter>(), 25, 25, 0x3B, 3, 144, Range(0x5E0000, 0x5E0023), false},
        {"bi-quad", Make<Filter>(), 54, 25, 0x3B, 3, 144, Range(0x5E0000, 0x5E0023), false},
        {"bi-quad outputs", Make<Outputs>(), 24, 0, 0, 0, 0, {}},
        {"bi-quad outputs", Make<Outputs>(), 25, 25, 0x13, 1, 24, Range(0x5D0000, 0x5D0005)},
        {"trigger", Make<Trigger>(), 26, 0, 0, 0, 0, {}},
        {"trigger", Make<Trigger>(), 27, 27, 0, 0, 0, {}},
        {"trigger", Make<Trigger>(), 54, 27, 0, 0, 0, {}},
        {"time stamp", Make<Stamp>(), 8, 0, 0, 0, 0, {}},
        {"time stamp", Make<Stamp>(), 9, 9, 0xEB, 3, 8, Range(0x620000, 0x620002)},
        {"time stamp", Make<Stamp>(), 13, 9, 0xEB, 3, 8, Range(0x620000, 0x620002)},
        {"time stamp", Make<Stamp>(), 14, 14, 0, 0, 0, {}},
        {"time stamp", Make<Stamp>(), 17, 17, 0, 0, 0, {}},
        {"time stamp", Make<Stamp>(), 54, 19, 0, 0, 0, {}},
        {"auxiliary encoder", Make<Aux>(), 27, 0, 0, 0, 0, {}},
        {"auxiliary encoder", Make<Aux>(), 28, 28, 0x1E, 1, 4, {0x630000}},
        {"auxiliary encoder", Make<Aux>(), 49, 28, 0x1E, 1, 4, {0x630000}},
        {"auxiliary encoder", Make<Aux>(), 50, 50, 0x1E, 1, 8, {0x630000, 0x630001}},
        {"voltage mode values", Make<Volts>(), 29, 0, 0, 0, 0, {}},
        {"voltage mode values", Make<Volts>(), 30, 30, 0x20, 1, 2, {0x640000}},
        {"voltage mode values", Make<Volts>(), 54, 30, 0x20, 1, 2, {0x640000}},
        {"voltage mode settings", Make<VoltSet>(), 29, 0, 0, 0, 0, {}},
        {"voltage mode settings", Make<VoltSet>(), 30, 30, 0, 0, 0, {}},
        {"voltage mode settings", Make<VoltSet>(), 31, 31, 0x31, 3, 6, {0x650000, 0x650001}, false},
        {"voltage mode settings", Make<VoltSet>(), 32, 32, 0x31, 3, 14, Range(0x650000, 0x650003), false},
        {"voltage mode settings", Make<VoltSet>(), 54, 32, 0x31, 3, 14, Range(0x650000, 0x650003), false},
        {"summation node", Make<Sum>(), 1, 1, 0x16, 1, 8, {0x720000, 0x720001}},
        {"summation node", Make<Sum>(), 25, 1, 0x16, 1, 8, {0x720000, 0x720001}},
        {"summation node", Make<Sum>(), 54, 1, 0x16, 1, 8, {0x720000, 0x720001}},
    };
    return cases;
}

// A recognisable image; each byte differs from its neighbours.
ByteList PatternImage(std::size_t size)
{
    ByteList image(size);
    // Bytes run from 1 to 250 and first repeat after 250 positions, because 37 and 250 share no
    // factor: the image starts 12, 49, 86. No byte is zero and the images used are shorter than
    // 250 bytes, so a dropped, swapped or shifted field cannot go unnoticed.
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>((i * 37 + 11) % 250 + 1);
    return image;
}

// Takes each row through the serial layout first and then, for rows with addressed ids, through
// the CAN layout on a second block. The image round trip comes last and runs on the serial block.
TEST(CamFilterAndAuxiliaryBlocks, AddressedIdsAndImagesPerFirmwareLevel)
{
    for (const LevelCase& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.block << " at firmware level " << c.firmwareLevel);
        const std::unique_ptr<CParameterData> block = c.make();
        EXPECT_EQ(ApplyFirmwareLevel(*block, c.firmwareLevel), c.registeredLevel);

        // Entries come back keyed by id, while the image follows the sub-indices. Putting the
        // sub-index first in the pair makes the sort below yield wire order.
        std::vector<std::pair<uint32_t, uint32_t>> active;  // (sub-index, id)
        for (const auto& [id, entry] : block->Entries()) {
            // An id left out by the layout must also have lost its section binding, not just its
            // address. Such ids stay in the entry list, so they are skipped here and not counted
            // as fields.
            if (entry.address == 0) {
                EXPECT_TRUE(entry.binding.section.empty()) << std::hex << id;
                continue;
            }
            active.emplace_back(entry.subIndex, id);
            EXPECT_EQ(entry.address, c.address) << std::hex << id;
            EXPECT_EQ(entry.access, c.access) << std::hex << id;
        }
        std::sort(active.begin(), active.end());
        std::vector<uint32_t> ids;
        // Sub-indices must start at 1 and run without a gap or a duplicate; two fields sharing
        // sub-index 2 would fail at the third position, which expects 3.
        for (std::size_t i = 0; i < active.size(); ++i) {
            EXPECT_EQ(active[i].first, i + 1);
            ids.push_back(active[i].second);
        }
        EXPECT_EQ(ids, c.idsBySubIndex);
        EXPECT_EQ(block->FieldList().size(), c.idsBySubIndex.size());
        EXPECT_EQ(block->GetDataSize(block->BlockId()), c.imageBytes);
        // Without addressed ids the image is empty. The loop must move on here, because the checks
        // below call back() on the id list, which is undefined for an empty vector.
        if (c.idsBySubIndex.empty()) {
            EXPECT_TRUE(block->PackValues(block->BlockId(), kNoUnits).empty());
            continue;
        }
        // The last addressed id stands for reading the whole block. It also serves for writing
        // when the row's access is 3; rows with access 1 report 0 as their write id.
        EXPECT_EQ(block->ReadEntryId(), c.idsBySubIndex.back());
        EXPECT_EQ(block->WriteEntryId(), c.access == 3 ? c.idsBySubIndex.back() : 0u);
        // A CAN link addresses the same fields by object and sub-index.
        const std::unique_ptr<CParameterData> overCan = c.make();
        // The helper applies the serial layout and then the CAN one over it, so this also shows
        // that the second replaces the first. The cam module's 0x26 becomes object 0x2026 with the
        // sub-indices unchanged.
        EXPECT_EQ(ApplyFirmwareLevelOverCan(*overCan, c.firmwareLevel), c.registeredLevel);
        for (std::size_t i = 0; i < c.idsBySubIndex.size(); ++i) {
            const ParameterEntry& e = overCan->Entries().at(c.idsBySubIndex[i]);
            EXPECT_EQ(e.address, 0x2000 | c.address) << std::hex << c.idsBySubIndex[i];
            EXPECT_EQ(e.subIndex, i + 1) << std::hex << c.idsBySubIndex[i];
        }
        EXPECT_EQ(overCan->FieldList().size(), c.idsBySubIndex.size());
        if (!c.exactCounts)
            continue;
        // The whole image from the drive packs back byte for byte.
        const ByteList image = PatternImage(c.imageBytes);
        // Unpacking is asked for by the block id and packing by the read entry id. Both have to
        // cover the whole image for the comparison to hold.
        EXPECT_EQ(block->UnpackValues(image, block->BlockId(), 0, kNoUnits), kBlockOk);
        EXPECT_EQ(block->PackValues(block->ReadEntryId(), kNoUnits), image);
    }
}

// The gear ratio's output count moves from 0x5F0001 to the signed 0x5F0002
// at level 49, at the same address.
TEST(CamFilterAndAuxiliaryBlocks, OutputCountIdByLevel)
{
    // Two ids compete for one place on the wire. At each level outputId owns it and silentId must
    // have no address, or the same two bytes would belong to two values.
    struct Case {
        uint32_t level;
        uint32_t outputId;
        uint32_t silentId;
        int32_t minimum;
    };
    // Levels 48 and 49 are the two sides of the change; 26 and 54 check that each choice also
    // holds further away from it.
    for (const Case& c : {Case{26, 0x5F0001, 0x5F0002, 0}, Case{48, 0x5F0001, 0x5F0002, 0},
                          Case{49, 0x5F0002, 0x5F0001, -65535}, Case{54, 0x5F0002, 0x5F0001, -65535}}) {
        SCOPED_TRACE(c.level);
        CNextGearRatio gear;
        ASSERT_NE(ApplyFirmwareLevel(gear, c.level), 0u);
        const ParameterEntry& output = gear.Entries().at(c.outputId);
        EXPECT_EQ(output.address, 0x41u);
        EXPECT_EQ(output.subIndex, 2u);
        // The limits are wider than the 16 bits the count has on the wire. A value such as 40000
        // is therefore within range when set and is limited to 32767 when packed.
        EXPECT_EQ(output.binding.minimum.AsInt32(), c.minimum);
        EXPECT_EQ(output.binding.maximum.AsInt32(), 65535);
        EXPECT_EQ(gear.Entries().at(c.silentId).address, 0u);
    }
}

ByteList Slice(const ByteList& image, std::size_t offset, std::size_t size)
{
    // A field that does not fit gives an empty list, so an image that is too short fails the
    // caller's comparison and no read goes past its end.
    if (offset + size > image.size())
        return {};
    return ByteList(image.begin() + static_cast<std::ptrdiff_t>(offset),
                    image.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(CamFilterAndAuxiliaryBlocks, ValuesSetByCodeOnTheWire)
{
    // A row sets one value and gives the bytes expected at its place in the packed image, low byte
    // first. Since raw 0 selects the double path, a row cannot set a raw value of 0.
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        uint32_t id;
        uint32_t raw;        // set through SetRawValue, or
        double value;        // through SetDoubleValue when raw is 0
        std::size_t offset;  // of the field in the whole image
        ByteList bytes;
    };
    // Bi-quad coefficients are sent as value times 2^30 in a signed 32-bit field: 1.0 gives
    // 0x40000000, and the largest, 2 - 2^-30, gives 0x7FFFFFFF. -3.0 would fall below the field
    // and stops at 0x80000000. The voltage constant uses 2^16, so 0.5 gives 0x8000. The time-stamp
    // count 0x12345 is too large for two bytes and is sent as 0xFFFF. Offsets of the bi-quad rows
    // are four times the id's distance from 0x5E0000: 0x23 is 35, giving 140.
    const Case cases[] = {
        {"output count 40000 saturates", Make<CNextGearRatio>(), 49, 0x5F0002, 40000, 0, 2, {0xFF, 0x7F}},
        {"output count -40000 saturates",
         Make<CNextGearRatio>(),
         49,
         0x5F0002,
         static_cast<uint32_t>(-40000),
         0,
         2,
         {0x00, 0x80}},
        {"bi-quad 1.0", Make<CBiquadFilterParameters>(), 25, 0x5E0008, 0, 1.0, 32, {0x00, 0x00, 0x00, 0x40}},
        {"bi-quad 0.5", Make<CBiquadFilterParameters>(), 25, 0x5E0023, 0, 0.5, 140, {0x00, 0x00, 0x00, 0x20}},
        {"bi-quad range limit",
         Make<CBiquadFilterParameters>(),
         25,
         0x5E0004,
         0,
         1.9999999990686774,
         16,
         {0xFF, 0xFF, 0xFF, 0x7F}},
        {"bi-quad -3 saturates", Make<CBiquadFilterParameters>(), 25, 0x5E0004, 0, -3.0, 16, {0x00, 0x00, 0x00, 0x80}},
        {"cam scale term", Make<CCamTableEntryCommandOne>(), 25, 0x5B0012, 0x01020304, 0, 72, {0x04, 0x03, 0x02, 0x01}},
        {"cam modulo length", Make<CCamConfiguration>(), 37, 0x5A0003, 0x7FFFFFFF, 0, 8, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"time-stamp count", Make<CCanTimeStampParameters>(), 9, 0x620001, 0x12345, 0, 4, {0xFF, 0xFF}},
        {"voltage constant 0.5", Make<CVoltageModeParameters>(), 31, 0x650001, 0, 0.5, 4, {0x00, 0x80}},
        {"compensation gain", Make<CVoltageModeParameters>(), 32, 0x650003, 7, 0, 10, {0x07, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = c.make();
        ASSERT_NE(ApplyFirmwareLevel(*block, c.level), 0u);
        const int32_t result =
            c.raw != 0 ? block->SetRawValue(c.id, c.raw, kNoUnits) : block->SetDoubleValue(c.id, c.value, kNoUnits);
        // Values that later saturate are accepted as well. Setting them reports no error, and the
        // limit is visible only in the packed bytes.
        ASSERT_EQ(result, kBlockOk);
        // Packing by the write entry id yields the whole image, which is what the offsets in the
        // table count from.
        const ByteList image = block->PackValues(block->WriteEntryId(), kNoUnits);
        EXPECT_EQ(Slice(image, c.offset, c.bytes.size()), c.bytes);
    }
}

// Nothing is set before packing, so this pins the constructor's values. Each of the six stages
// holds 1.0, that is 2^30, in its first two coefficients and zero in the other four: 6 * 6 * 4 =
// 144 bytes.
TEST(CamFilterAndAuxiliaryBlocks, FreshBiquadStagesPassThrough)
{
    CBiquadFilterParameters filter;
    ASSERT_EQ(ApplyFirmwareLevel(filter, 25), 25u);
    ByteList expected;
    for (int stage = 0; stage < 6; ++stage)
        for (uint32_t raw : {1073741824u, 1073741824u, 0u, 0u, 0u, 0u})
            for (int b = 0; b < 4; ++b)
                expected.push_back(static_cast<uint8_t>(raw >> (8 * b)));
    EXPECT_EQ(filter.PackValues(filter.BlockId(), kNoUnits), expected);
}

// Sending multiplies by exactly 2^30, but receiving uses a factor slightly below 2^-30. A
// coefficient therefore changes by about 5 parts in 10^13 on its way out and back, and the most
// negative count reads just above -2.
TEST(CamFilterAndAuxiliaryBlocks, BiquadCountsComeBackAtTheDecimalScale)
{
    struct Case {
        double sent;   // set, packed and received back; or
        ByteList raw;  // received when sent is 0
        double received;
    };
    const Case cases[] = {
        {1.0, {}, 0.9999999999994862},
        {0.0, {0x00, 0x00, 0x00, 0x80}, -1.9999999999989724},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        CBiquadFilterParameters filter;
        ASSERT_EQ(ApplyFirmwareLevel(filter, 25), 25u);
        ByteList field = c.raw;
        if (c.sent != 0.0) {
            ASSERT_EQ(filter.SetDoubleValue(0x5E0000, c.sent, kNoUnits), kBlockOk);
            // A single field id packs just that field, hence the four bytes required below before
            // they are fed back under the same id.
            field = filter.PackValues(0x5E0000, kNoUnits);
        }
        ASSERT_EQ(field.size(), 4u);
        ASSERT_EQ(filter.UnpackValues(field, 0x5E0000, 0, kNoUnits), kBlockOk);
        double value = 0;
        ASSERT_EQ(filter.GetDoubleValue(0x5E0000, value), kBlockOk);
        EXPECT_DOUBLE_EQ(value, c.received);
        // Guards the point of the test: the result must differ from the ideal 1.0 or -2.0.
        // Replacing the receive factor by an exact 2^-30 would fail here.
        EXPECT_NE(value, c.sent == 0.0 ? -2.0 : c.sent);
    }
}

// The cam tables start with every scale term at 1; the ids no firmware
// addresses keep what is stored under them.
TEST(CamFilterAndAuxiliaryBlocks, CamTablesStartAndKeepValues)
{
    struct Case {
        const char* name;
        Factory make;
        uint32_t firstId;
        uint32_t count;
        // Terms repeat every six ids from this offset. Command one holds 1 at offsets 0, 6, 12 and
        // 18, command two at 1, 7, 13 and so on.
        uint32_t firstScaleTerm;    // offset of the first id holding 1
        uint32_t firstUnaddressed;  // offset of the first id without address
    };
    const Case cases[] = {
        {"command one", Make<CCamTableEntryCommandOne>(), 0x5B0000, 119, 0, 0x17},
        {"command two", Make<CCamTableEntryCommandTwo>(), 0x5C0000, 72, 1, 0},
    };
    for (const Case& c : cases) {
        // Level 24 has no layout, 25 is the first with one and 54 lies far above it. Starting and
        // stored values must be the same in all three, so the level returned by the helper is not
        // checked.
        for (uint32_t level : {24u, 25u, 54u}) {
            SCOPED_TRACE(testing::Message() << c.name << " at level " << level);
            auto block = c.make();
            ApplyFirmwareLevel(*block, level);
            for (uint32_t n = 0; n < c.count; ++n) {
                // Neither of the expected values, so a read that reports success without writing
                // the result is caught.
                uint32_t value = 99;
                ASSERT_EQ(block->GetRawValue(c.firstId + n, value), kBlockOk) << n;
                EXPECT_EQ(value, n % 6 == c.firstScaleTerm ? 1u : 0u) << n;
            }
            // Runs after the starting values are checked, because it overwrites them. Command one
            // begins behind its 23 addressed ids, command two with its very first id.
            for (uint32_t n = c.firstUnaddressed; n < c.count; ++n) {
                const uint32_t id = c.firstId + n;
                EXPECT_EQ(block->Entries().at(id).address, 0u) << std::hex << id;
                // The top bit is set and the low part differs for each id, so a store that is
                // narrower than 32 bits or shared between ids shows up. Offset 23 stores
                // 0x8002C779.
                const uint32_t stored = 0x80000000u | (n * 7919u);
                ASSERT_EQ(block->SetRawValue(id, stored, kNoUnits), kBlockOk) << std::hex << id;
                uint32_t back = 0;
                ASSERT_EQ(block->GetRawValue(id, back), kBlockOk);
                EXPECT_EQ(back, stored) << std::hex << id;
            }
        }
    }
}

// Blocks that no firmware addresses still keep their values for the server.
TEST(CamFilterAndAuxiliaryBlocks, TriggerWordStaysInTheServer)
{
    CRealTimeTriggerConfiguration trigger;
    // The newest firmware level still picks layout 27, which is registered but gives neither
    // trigger id an address. Reading and writing the raw value must work all the same.
    ASSERT_EQ(ApplyFirmwareLevel(trigger, 54), 27u);
    uint32_t value = 1;
    ASSERT_EQ(trigger.GetRawValue(0x600000, value), kBlockOk);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(trigger.SetRawValue(0x600000, 0xA5C3, kNoUnits), kBlockOk);
    ASSERT_EQ(trigger.GetRawValue(0x600000, value), kBlockOk);
    EXPECT_EQ(value, 0xA5C3u);
    // The raw access and the public member are one store, so code that uses the member directly
    // sees what was set by id.
    EXPECT_EQ(trigger.configuration, 0xA5C3u);
    EXPECT_EQ(trigger.Entries().at(0x600000).address, 0u);
    EXPECT_EQ(trigger.Entries().at(0x600001).address, 0u);
}

TEST(CamFilterAndAuxiliaryBlocks, LiveValuesFromTheDrive)
{
    CAuxiliaryEncoderValue aux;
    ASSERT_EQ(ApplyFirmwareLevel(aux, 50), 50u);
    // Two signed 32-bit values, low byte first: FE FF FF FF is -2, and the capture's top bit must
    // survive as a sign.
    ASSERT_EQ(aux.UnpackValues({0xFE, 0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x80}, aux.BlockId(), 0, kNoUnits), kBlockOk);
    EXPECT_EQ(aux.position, -2);
    EXPECT_EQ(aux.capture, static_cast<int32_t>(0x80000010u));

    CVoltageModeValues volts;
    ASSERT_EQ(ApplyFirmwareLevel(volts, 30), 30u);
    // 0xC000 in a signed 16-bit field is 49152 - 65536 = -16384; without sign extension it would
    // read 49152.
    ASSERT_EQ(volts.UnpackValues({0x00, 0xC0}, volts.BlockId(), 0, kNoUnits), kBlockOk);
    EXPECT_EQ(volts.velocity, -16384);

    CCamModuleInputValues cam;
    ASSERT_EQ(ApplyFirmwareLevel(cam, 25), 25u);
    // The first two values are 16 bits wide and the third 32 bits, so -1 needs sign extension into
    // its wider member and the last four bytes give 0x10000.
    ASSERT_EQ(cam.UnpackValues({0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}, cam.BlockId(), 0, kNoUnits), kBlockOk);
    EXPECT_EQ(cam.values[0], -1);
    EXPECT_EQ(cam.values[1], 1);
    EXPECT_EQ(cam.values[2], 0x10000);
}

}  // namespace cam_filter_and_auxiliary_blocks_test
}  // namespace
