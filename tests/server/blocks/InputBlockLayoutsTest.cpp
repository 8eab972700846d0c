// The layouts of the current-loop values, commanded inputs, digital input
// masks, deadband, command profiler, power-up and analog output blocks, as
// the firmware feature table chooses them: fields, image sizes, whole-block
// ids and the ids in message order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "BlockLevels.h"
#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/CommandProfilerParameters.h"
#include "server/blocks/CommandProfilerValues.h"
#include "server/blocks/CommandedInputData.h"
#include "server/blocks/CurrentLoopData.h"
#include "server/blocks/DeadBandParameters.h"
#include "server/blocks/DeadBandValues.h"
#include "server/blocks/DigitalInputData.h"
#include "server/blocks/DrivePowerUpData.h"

namespace {
namespace input_block_layouts_test {

const UnitScalingTable kNoUnits;

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// Returns a function that builds a new block on each call, so a row of the table starts without
// any layout or values left by an earlier row.
template <class Block>
Factory Make()
{
    return [] { return std::make_unique<Block>(); };
}

// Adds the base to each low part and keeps the given order, because the order stands for the order
// in the message. The list is taken by value, so it can be changed in place and returned.
std::vector<uint32_t> Codes(uint32_t base, std::vector<uint32_t> low)
{
    for (uint32_t& c : low)
        c |= base;
    return low;
}

// Both ends are included: Range(0x20000, 0x08, 0x0B) gives four ids. A first value above the last
// gives an empty list.
std::vector<uint32_t> Range(uint32_t base, uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t c = first; c <= last; ++c)
        ids.push_back(base | c);
    return ids;
}

// Appends b to a copy of a without sorting or removing duplicates, so a joined list is still in
// message order.
std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One block at one firmware level with all that its layout must show. There can be more ids than
// fields, since several ids may read parts of the same word.
struct LevelCase {
    const char* block;
    Factory make;
    uint32_t firmwareLevel;
    uint32_t registeredLevel;  // the layout the feature table picks; 0 none
    uint32_t address;          // serial index of every active code
    // Blocks with access 1 have a read id only, those with 3 have both ids.
    uint32_t access;
    uint32_t fields;
    // Size of the whole-block image. It need not change with the number of fields: the analog
    // outputs go from 8 to 10 fields at level 7 and stay at 24 bytes.
    uint32_t imageBytes;
    // In the rows below this is the last id in message order, which need not be the highest: the
    // power-up block at level 48 has 0x2A0001 here although 0x2A0006 is active. It is 0 if no
    // layout applies.
    uint32_t readEntryId;
    // Equal to the read id where the block can be written, otherwise 0.
    uint32_t writeEntryId;
    std::vector<uint32_t> idsBySubIndex;  // ties (codes of one word) by ascending id
    bool exactDoubles = true;             // every raw count of the image survives a double member
};

// Current loop values.
const std::vector<uint32_t> kLoop1 = Range(0x20000, 0x00, 0x0B);
// The ids 0x0C to 0x0F come in ahead of 0x08, so from level 3 on the message order is no longer
// the order of the ids.
const std::vector<uint32_t> kLoop3 =
    Join(Join(Range(0x20000, 0x00, 0x07), Range(0x20000, 0x0C, 0x0F)), Join(Range(0x20000, 0x08, 0x0B), {0x20010}));
// Two more fields at the end, which lengthen the image from 42 to 50 bytes.
const std::vector<uint32_t> kLoop42 = Join(kLoop3, {0x20011, 0x20012});

// Digital input masks.
const std::vector<uint32_t> kMasks1 = Range(0x120000, 0x00, 0x0C);
// 0x0A and 0x0B are gone, and 0x0C moves up from sub-index 13 to 11.
const std::vector<uint32_t> kMasks4 = Join(Range(0x120000, 0x00, 0x09), {0x12000C});
// Only appends, so sub-indices 1 to 11 stay as they are at level 4.
const std::vector<uint32_t> kMasks13 = Join(kMasks4, Range(0x120000, 0x0D, 0x11));
// 0x12 takes the place of 0x01 and 0x13 that of 0x06. Count and image size match level 13, so only
// the ids tell the two layouts apart. Level 24 returns to the older list and level 25 to this one.
const std::vector<uint32_t> kMasks22 =
    Codes(0x120000, {0x00, 0x12, 0x02, 0x03, 0x04, 0x05, 0x13, 0x07, 0x08, 0x09, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11});
// Five masks are appended, which makes 21 fields.
const std::vector<uint32_t> kMasks29 = Join(kMasks22, Codes(0x120000, {0x14, 0x15, 0x16, 0x17, 0x18}));
// 0x08 is gone and 0x19 is added at the end. There are 21 fields as at level 29, but the masks
// after 0x07 move up by one sub-index.
const std::vector<uint32_t> kMasks45 =
    Codes(0x120000, {0x00, 0x12, 0x02, 0x03, 0x04, 0x05, 0x13, 0x07, 0x09, 0x0C, 0x0D,
                     0x0E, 0x0F, 0x10, 0x11, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});
// Seven masks are appended, bringing the image from 42 to 56 bytes.
const std::vector<uint32_t> kMasks47 = Join(kMasks45, Range(0x120000, 0x1A, 0x20));
// 0x15 and 0x16 are gone, while 0x21 and 0x22 come in before 0x1A. The total stays at 28, so 0x1A
// to 0x20 keep sub-indices 22 to 28.
const std::vector<uint32_t> kMasks48 =
    Join(Codes(0x120000, {0x00, 0x12, 0x02, 0x03, 0x04, 0x05, 0x13, 0x07, 0x09, 0x0C, 0x0D,
                          0x0E, 0x0F, 0x10, 0x11, 0x14, 0x17, 0x18, 0x19, 0x21, 0x22}),
         Range(0x120000, 0x1A, 0x20));
// The five new masks take sub-indices 29 to 33.
const std::vector<uint32_t> kMasks49 = Join(kMasks48, Range(0x120000, 0x23, 0x27));
// One more mask at sub-index 34.
const std::vector<uint32_t> kMasks52 = Join(kMasks49, {0x120028});
// Built on the list of level 48, not on that of 52: 0x29 takes sub-index 29, 0x23 and 0x24 are
// gone, and the masks 0x25 to 0x28 each move up by one, so 0x25 goes from 31 to 30.
const std::vector<uint32_t> kMasks54 = Join(kMasks48, Codes(0x120000, {0x29, 0x25, 0x26, 0x27, 0x28}));

// Command profiler.
const std::vector<uint32_t> kProfiler18 = Range(0x370000, 0x04, 0x13);
// Keeps the 16 ids of level 18 in place and appends six, for 22 fields and 128 bytes.
const std::vector<uint32_t> kProfiler21 = Range(0x370000, 0x04, 0x19);
// Shares no id with the earlier profiler layouts, so code that addresses this block must choose
// its ids by level.
const std::vector<uint32_t> kProfiler48 = Range(0x370000, 0x1A, 0x27);

// Analog outputs.
const std::vector<uint32_t> kOutputs7 = Codes(0x140000, {0x09, 0x08, 0x01, 0x02, 0x03, 0x0B, 0x0A, 0x05, 0x06, 0x07});

// The table is built on the first call and shared by later ones, so callers get a reference to
// constant rows.
const std::vector<LevelCase>& Cases()
{
    using Loop = CCurrentLoopData;
    using Masks = CDigitalInputData;
    using Profiler = CCommandProfilerParameters;
    // Many rows come in pairs around a change of layout: the current loop still uses layout 3 at
    // firmware level 41 and switches to 42 at level 42. A level between two layouts takes the
    // lower one. A later layout can also shrink again, as the current loop does at 45 with 17
    // fields after 19.
    static const std::vector<LevelCase> cases = {
        // block, make, firmware level, registered level, address, access, fields, bytes, read id, write id, ids
        {"current loop", Make<Loop>(), 1, 1, 0x10, 1, 12, 30, 0x2000B, 0, kLoop1},
        {"current loop", Make<Loop>(), 2, 1, 0x10, 1, 12, 30, 0x2000B, 0, kLoop1},
        {"current loop", Make<Loop>(), 3, 3, 0x10, 1, 17, 42, 0x20010, 0, kLoop3},
        {"current loop", Make<Loop>(), 41, 3, 0x10, 1, 17, 42, 0x20010, 0, kLoop3},
        {"current loop", Make<Loop>(), 42, 42, 0x10, 1, 19, 50, 0x20012, 0, kLoop42},
        {"current loop", Make<Loop>(), 44, 42, 0x10, 1, 19, 50, 0x20012, 0, kLoop42},
        {"current loop", Make<Loop>(), 45, 45, 0x10, 1, 17, 42, 0x20010, 0, kLoop3},
        {"current loop", Make<Loop>(), 49, 45, 0x10, 1, 17, 42, 0x20010, 0, kLoop3},
        {"current loop", Make<Loop>(), 50, 50, 0x10, 1, 19, 50, 0x20012, 0, kLoop42},
        {"current loop", Make<Loop>(), 54, 50, 0x10, 1, 19, 50, 0x20012, 0, kLoop42},

        {"commanded input", Make<CCommandedInputData>(), 1, 1, 0x45, 3, 4, 16, 0x340003, 0x340003,
         Range(0x340000, 0, 3)},
        {"commanded input", Make<CCommandedInputData>(), 5, 1, 0x45, 3, 4, 16, 0x340003, 0x340003,
         Range(0x340000, 0, 3)},
        {"commanded input", Make<CCommandedInputData>(), 6, 6, 0x45, 3, 8, 32, 0x340007, 0x340007,
         Range(0x340000, 0, 7)},
        {"commanded input", Make<CCommandedInputData>(), 47, 6, 0x45, 3, 8, 32, 0x340007, 0x340007,
         Range(0x340000, 0, 7)},
        {"commanded input", Make<CCommandedInputData>(), 48, 48, 0x45, 3, 4, 16, 0x340003, 0x340003,
         Range(0x340000, 0, 3)},

        {"masks", Make<Masks>(), 1, 1, 0x58, 3, 13, 26, 0x12000C, 0x12000C, kMasks1},
        {"masks", Make<Masks>(), 4, 4, 0x58, 3, 11, 22, 0x12000C, 0x12000C, kMasks4},
        {"masks", Make<Masks>(), 6, 6, 0x58, 3, 12, 24, 0x12000D, 0x12000D, Join(kMasks4, {0x12000D})},
        {"masks", Make<Masks>(), 10, 10, 0x58, 3, 15, 30, 0x120010, 0x120010,
         Join(kMasks4, Range(0x120000, 0x0D, 0x10))},
        {"masks", Make<Masks>(), 13, 13, 0x58, 3, 16, 32, 0x120011, 0x120011, kMasks13},
        {"masks", Make<Masks>(), 21, 13, 0x58, 3, 16, 32, 0x120011, 0x120011, kMasks13},
        {"masks", Make<Masks>(), 22, 22, 0x58, 3, 16, 32, 0x120011, 0x120011, kMasks22},
        {"masks", Make<Masks>(), 24, 24, 0x58, 3, 16, 32, 0x120011, 0x120011, kMasks13},
        {"masks", Make<Masks>(), 25, 25, 0x58, 3, 16, 32, 0x120011, 0x120011, kMasks22},
        {"masks", Make<Masks>(), 28, 25, 0x58, 3, 16, 32, 0x120011, 0x120011, kMasks22},
        {"masks", Make<Masks>(), 29, 29, 0x58, 3, 21, 42, 0x120018, 0x120018, kMasks29},
        {"masks", Make<Masks>(), 45, 45, 0x58, 3, 21, 42, 0x120019, 0x120019, kMasks45},
        {"masks", Make<Masks>(), 47, 47, 0x58, 3, 28, 56, 0x120020, 0x120020, kMasks47},
        {"masks", Make<Masks>(), 48, 48, 0x58, 3, 28, 56, 0x120020, 0x120020, kMasks48},
        {"masks", Make<Masks>(), 49, 49, 0x58, 3, 33, 66, 0x120027, 0x120027, kMasks49},
        {"masks", Make<Masks>(), 52, 52, 0x58, 3, 34, 68, 0x120028, 0x120028, kMasks52},
        {"masks", Make<Masks>(), 53, 52, 0x58, 3, 34, 68, 0x120028, 0x120028, kMasks52},
        {"masks", Make<Masks>(), 54, 54, 0x58, 3, 33, 66, 0x120028, 0x120028, kMasks54},

        {"deadband", Make<CDeadBandParameters>(), 19, 0, 0, 0, 0, 0, 0, 0, {}},
        {"deadband", Make<CDeadBandParameters>(), 20, 20, 0x3D, 3, 12, 40, 0x53000B, 0x53000B,
         Range(0x530000, 0, 0x0B)},
        {"deadband", Make<CDeadBandParameters>(), 47, 20, 0x3D, 3, 12, 40, 0x53000B, 0x53000B,
         Range(0x530000, 0, 0x0B)},
        {"deadband", Make<CDeadBandParameters>(), 48, 48, 0x3D, 3, 6, 20, 0x530011, 0x530011,
         Range(0x530000, 0x0C, 0x11)},
        {"deadband input", Make<CDeadBandValues>(), 19, 0, 0, 0, 0, 0, 0, 0, {}},
        {"deadband input", Make<CDeadBandValues>(), 20, 20, 0x15, 1, 1, 4, 0x540000, 0, {0x540000}},

        {"profiler", Make<Profiler>(), 1, 1, 0x3C, 3, 4, 24, 0x370003, 0x370003, Range(0x370000, 0, 3)},
        {"profiler", Make<Profiler>(), 17, 1, 0x3C, 3, 4, 24, 0x370003, 0x370003, Range(0x370000, 0, 3)},
        {"profiler", Make<Profiler>(), 18, 18, 0x3C, 3, 16, 96, 0x370013, 0x370013, kProfiler18},
        {"profiler", Make<Profiler>(), 21, 21, 0x3C, 3, 22, 128, 0x370019, 0x370019, kProfiler21, false},
        {"profiler", Make<Profiler>(), 47, 21, 0x3C, 3, 22, 128, 0x370019, 0x370019, kProfiler21, false},
        {"profiler", Make<Profiler>(), 48, 48, 0x3C, 3, 14, 80, 0x370027, 0x370027, kProfiler48, false},
        {"profiler input", Make<CCommandProfilerValues>(), 1, 1, 0x14, 1, 1, 4, 0x360000, 0, {0x360000}},

        {"power-up", Make<CDrivePowerUpData>(), 1, 1, 0x08, 3, 1, 2, 0x2A0000, 0x2A0000, {0x2A0000}},
        {"power-up", Make<CDrivePowerUpData>(), 13, 1, 0x08, 3, 1, 2, 0x2A0000, 0x2A0000, {0x2A0000}},
        {"power-up", Make<CDrivePowerUpData>(), 14, 14, 0x08, 3, 2, 4, 0x2A0001, 0x2A0001, {0x2A0000, 0x2A0001}},
        {"power-up", Make<CDrivePowerUpData>(), 47, 14, 0x08, 3, 2, 4, 0x2A0001, 0x2A0001, {0x2A0000, 0x2A0001}},
        {"power-up", Make<CDrivePowerUpData>(), 48, 48, 0x08, 3, 2, 4, 0x2A0001, 0x2A0001,
         Codes(0x2A0000, {0, 2, 3, 4, 5, 6, 1})},

        {"analog output", Make<CAnalogOutputData>(), 1, 1, 0x5C, 3, 8, 24, 0x140007, 0x140007, Range(0x140000, 0, 7)},
        {"analog output", Make<CAnalogOutputData>(), 6, 1, 0x5C, 3, 8, 24, 0x140007, 0x140007, Range(0x140000, 0, 7)},
        {"analog output", Make<CAnalogOutputData>(), 7, 7, 0x5C, 3, 10, 24, 0x140007, 0x140007, kOutputs7},
        {"analog output", Make<CAnalogOutputData>(), 54, 7, 0x5C, 3, 10, 24, 0x140007, 0x140007, kOutputs7},
    };
    return cases;
}

// A recognisable image; each byte differs from its neighbours.
ByteList PatternImage(std::size_t size)
{
    ByteList image(size);
    // The bytes start 12, 49, 86 and lie between 1 and 250. They repeat only after 250 positions
    // and the largest image has 128 bytes, so a swapped, lost or zeroed byte shows in the
    // comparison.
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>((i * 37 + 11) % 250 + 1);
    return image;
}

TEST(InputBlockLayouts, FieldsSizesAndIdsPerFirmwareLevel)
{
    for (const LevelCase& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.block << " at firmware level " << c.firmwareLevel);
        const std::unique_ptr<CParameterData> block = c.make();
        // The return value is the level of the layout that was chosen, not the firmware level
        // passed in; 0 means the block has none for this firmware.
        EXPECT_EQ(ApplyFirmwareLevel(*block, c.firmwareLevel), c.registeredLevel);

        std::vector<std::pair<uint32_t, uint32_t>> active;  // (sub-index, id)
        for (const auto& [id, entry] : block->Entries()) {
            // Ids the layout does not use stay in the entry table with address 0, so they have to
            // be left out of the comparison.
            if (entry.address == 0)
                continue;
            active.emplace_back(entry.subIndex, id);
            EXPECT_EQ(entry.address, c.address) << std::hex << id;
            EXPECT_EQ(entry.access, c.access) << std::hex << id;
        }
        // Pairs sort by sub-index first and then by id, which gives the tie order the table
        // expects. For the power-up block at level 48, the ids 0 and 2 to 6 share sub-index 1, and
        // id 1 follows at sub-index 2.
        std::sort(active.begin(), active.end());
        std::vector<uint32_t> ids;
        for (const auto& [subIndex, id] : active)
            ids.push_back(id);
        EXPECT_EQ(ids, c.idsBySubIndex);
        if (!active.empty()) {
            // Sub-indices start at 1 and the highest one equals the number of fields.
            EXPECT_EQ(active.front().first, 1u);
            EXPECT_EQ(active.back().first, c.fields);
        }
        // The list has one element per field and not per id: two for the power-up block at level
        // 48, although seven ids are active.
        EXPECT_EQ(block->FieldList().size(), c.fields);
        EXPECT_EQ(block->ReadEntryId(), c.readEntryId);
        EXPECT_EQ(block->WriteEntryId(), c.writeEntryId);
        EXPECT_EQ(block->GetDataSize(block->BlockId()), c.imageBytes);
        // Without fields there is no image to send through the block. A double holds whole numbers
        // exactly only up to 2^53, so rows with wider raw counts skip the round trip but not the
        // checks above.
        if (c.fields == 0 || !c.exactDoubles)
            continue;

        // The whole image read from the drive packs back byte for byte: every
        // field has its wire size and travels once.
        const ByteList image = PatternImage(c.imageBytes);
        EXPECT_EQ(block->UnpackValues(image, block->BlockId(), 0, kNoUnits), kBlockOk);
        // Packs through the read id, because blocks with access 1 have no write id and are to be
        // checked too.
        EXPECT_EQ(block->PackValues(block->ReadEntryId(), kNoUnits), image);
    }
}

// Which mask sits at sub-index 29: the abort mask at 49 to 53, the
// interrupt-active-motion mask from 54.
TEST(InputBlockLayouts, SubIndex29OfTheMasks)
{
    // Levels 53 and 54 stand on either side of the change, so a layout that switched one level
    // early or late would fail here.
    for (const auto& [level, id] : {std::pair{49u, 0x120023u}, {53u, 0x120023u}, {54u, 0x120029u}}) {
        SCOPED_TRACE(level);
        CDigitalInputData masks;
        ApplyFirmwareLevel(masks, level);
        EXPECT_EQ(masks.Entries().at(id).subIndex, 29u);
        EXPECT_EQ(masks.GetEntryInfo(id).keyNames.names[0],
                  id == 0x120023u ? "Motion Engine Abort Mask" : "Interrupt Active Motion Mask");
        // The mask that is not in use must still have an entry, since at() throws for a missing
        // id, but its address must be 0.
        EXPECT_EQ(masks.Entries().at(level == 54 ? 0x120023u : 0x120029u).address, 0u);
    }
}

// The first firmware sends the direct-current target at 2^-14, later ones
// at 2^-16; the wire type stays signed 32-bit.
TEST(InputBlockLayouts, DirectCurrentTargetScaleByLevel)
{
    // The scale changes what the same raw count means: 65536 is 4.0 at level 1 and 1.0 from level
    // 3 on.
    for (const auto& [level, scale] : {std::pair{1u, 0x1p-14}, {3u, 0x1p-16}, {54u, 0x1p-16}}) {
        SCOPED_TRACE(level);
        CCurrentLoopData loop;
        ApplyFirmwareLevel(loop, level);
        // The binding is read after the level is applied, because the scale belongs to the layout
        // and not to the id alone.
        const ParameterBinding b = loop.GetEntryInfo(0x20004);
        EXPECT_EQ(b.scale, scale);
        EXPECT_EQ(b.wireType, wire::kS32);
    }
}

}  // namespace input_block_layouts_test
}  // namespace
