// The layouts of the digital output configuration, analog input
// configuration and digital input and output value blocks as the firmware
// feature table chooses them: fields in message order, image sizes,
// whole-block ids, and the request sizes of single ids.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BlockLevels.h"
#include "server/blocks/AnalogInputData.h"
#include "server/blocks/DigitalInputValue.h"
#include "server/blocks/DigitalOutputData.h"
#include "server/blocks/DigitalOutputValue.h"

namespace {
namespace output_block_layouts_test {

// No unit is set in this table, so no unit factor takes part and images can be compared byte for
// byte.
const UnitScalingTable kNoUnits;

// Both ends are included, and a first above last gives an empty list. The code is ORed in, so the
// low bits of base must be clear.
std::vector<uint32_t> Range(uint32_t base, uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t c = first; c <= last; ++c)
        ids.push_back(base | c);
    return ids;
}

// The first list is taken by value, so the caller's order stays as it was and can still serve as
// the start of another one.
std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Turns low codes into full ids, for the stretches of the message order that do not run
// consecutively and so cannot come from Range.
std::vector<uint32_t> Outputs(std::vector<uint32_t> low)
{
    for (uint32_t& c : low)
        c |= 0x110000;
    return low;
}

// The output masks in message order, built step by step from the first
// firmware's order the way each firmware changed it (independently of the
// block's own table, which numbers every mask per layout family).
struct OutputOrders {
    // Element i of a list is the id at sub-index i + 1. The number in a name is the firmware level
    // from which that order holds.
    std::vector<uint32_t> l1, l4, l6, l10, l11, l22, l29, l45, l49, l51, l52, l53, l54;

    OutputOrders()
    {
        // The order is not the id order: 0x19 and 0x1C come before 0x0D. The first firmware has 13
        // + 2 + 12 + 11 + 10 = 48 masks, which at two bytes each make the 96 image bytes expected
        // at level 1.
        l1 = Join(Join(Range(0x110000, 0x00, 0x0C), Outputs({0x19, 0x1C})), Range(0x110000, 0x0D, 0x18));
        l1 = Join(l1, Outputs({0x1A, 0x1B, 0x1D, 0x24, 0x25, 0x1E, 0x1F, 0x21, 0x20, 0x22, 0x23}));
        l1 = Join(l1, Range(0x110000, 0x26, 0x2F));
        l4 = Join(l1, Range(0x110000, 0x30, 0x37));
        l6 = Join(l4, Range(0x110000, 0x38, 0x50));
        l10 = Join(l6, Range(0x110000, 0x53, 0x55));
        // 0x51 and 0x52 go behind 0x53 to 0x55 because they joined a level later. That makes
        // 0x110052 the last field and so the request id of the block at level 11.
        l11 = Join(l10, Range(0x110000, 0x51, 0x52));
        // The inhibit and dynamic brake masks leave; the three disable masks
        // take sub-indices 17, 18 and 28; everything from 30 moves down one.
        l22 = l11;
        // Index 16 is sub-index 17. These three assignments use positions of the level 11 order,
        // so they must come before the erase that shifts the later ones.
        l22[16] = 0x110056;
        l22[17] = 0x110057;
        l22[27] = 0x110058;
        // Drops 0x11001B at sub-index 29, so 0x11001D moves from 30 to 29. The list goes from 86
        // masks to 85, or from 172 bytes to 170.
        l22.erase(l22.begin() + 28);
        l29 = Join(l22, {0x110059});
        l45 = l29;
        // The id must be present, since erasing the end iterator is undefined. One mask leaves and
        // one joins, so the image stays at 172 bytes, but 0x110059 moves from sub-index 86 to 85.
        l45.erase(std::find(l45.begin(), l45.end(), 0x11002Du));
        l45.push_back(0x11005A);
        // The ten new masks are not in code order either. The last one is 0x61, which is why the
        // request id at level 49 is 0x110061 and not 0x110064.
        l49 = Join(l45, Outputs({0x5B, 0x5C, 0x5E, 0x62, 0x64, 0x5F, 0x63, 0x5D, 0x60, 0x61}));
        l51 = Join(l49, Outputs({0x65, 0x66}));
        l52 = Join(l51, {0x110067});
        l53 = l52;
        l53[84] = 0x11006A;  // sub-index 85: the gain-set mask gives way to safe torque off
        l53 = Join(l53, Outputs({0x68, 0x69}));
        l54 = Join(l53, {0x11006B});
    }
};

// Built once, before the tests run; the case table copies its lists from here.
const OutputOrders kOrders;

// Analog inputs: groups of eight codes.
const std::vector<uint32_t> kOneSet = Range(0x150000, 0x00, 0x07);
// Each group of eight holds an offset and a scale factor for four inputs. A pair takes 2 + 4
// bytes, so a group takes 24 and these four groups take 96.
const std::vector<uint32_t> kFourSets = Range(0x150000, 0x00, 0x1F);
// At level 48 these ids replace the earlier ones instead of following them, so the image shrinks
// from 96 bytes to 48.
const std::vector<uint32_t> kTwoConfigurations = Range(0x150000, 0x20, 0x2F);

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// The cases keep a factory instead of a block, so each one starts from a newly constructed block
// with no layout or values left from the case before.
template <class Block>
Factory Make()
{
    return [] { return std::make_unique<Block>(); };
}

// One row gives a block at one firmware level together with everything its layout should then
// show.
struct LevelCase {
    const char* block;
    Factory make;
    uint32_t firmwareLevel;
    // The highest registered level that is not above the firmware level. Outputs at firmware 9,
    // for example, use the layout registered for 6.
    uint32_t registeredLevel;
    uint32_t address;
    // 3 for the configuration blocks, which have a write id; 1 for the state blocks, whose write
    // id is 0.
    uint32_t access;
    uint32_t imageBytes;
    // The id of the last field in message order. A request for an id covers the fields up to it,
    // so this one brings the whole image.
    uint32_t readEntryId;
    uint32_t writeEntryId;
    // Ids in message order, where the first stands at sub-index 1.
    std::vector<uint32_t> idsBySubIndex;
};

// Rows with a firmware level between two registered ones check that the lower layout stays in
// force, such as 21 between 11 and 22 for the outputs.
const std::vector<LevelCase>& Cases()
{
    using Out = CDigitalOutputData;
    using In = CAnalogInputData;
    const auto& o = kOrders;
    static const std::vector<LevelCase> cases = {
        // block, make, firmware level, registered level, address, access, bytes, read id, write id, ids
        {"outputs", Make<Out>(), 1, 1, 0x5A, 3, 96, 0x11002F, 0x11002F, o.l1},
        {"outputs", Make<Out>(), 3, 1, 0x5A, 3, 96, 0x11002F, 0x11002F, o.l1},
        {"outputs", Make<Out>(), 4, 4, 0x5A, 3, 112, 0x110037, 0x110037, o.l4},
        {"outputs", Make<Out>(), 6, 6, 0x5A, 3, 162, 0x110050, 0x110050, o.l6},
        {"outputs", Make<Out>(), 9, 6, 0x5A, 3, 162, 0x110050, 0x110050, o.l6},
        {"outputs", Make<Out>(), 10, 10, 0x5A, 3, 168, 0x110055, 0x110055, o.l10},
        {"outputs", Make<Out>(), 11, 11, 0x5A, 3, 172, 0x110052, 0x110052, o.l11},
        {"outputs", Make<Out>(), 21, 11, 0x5A, 3, 172, 0x110052, 0x110052, o.l11},
        {"outputs", Make<Out>(), 22, 22, 0x5A, 3, 170, 0x110052, 0x110052, o.l22},
        {"outputs", Make<Out>(), 23, 22, 0x5A, 3, 170, 0x110052, 0x110052, o.l22},
        {"outputs", Make<Out>(), 24, 24, 0x5A, 3, 172, 0x110052, 0x110052, o.l11},
        {"outputs", Make<Out>(), 25, 25, 0x5A, 3, 170, 0x110052, 0x110052, o.l22},
        {"outputs", Make<Out>(), 26, 25, 0x5A, 3, 170, 0x110052, 0x110052, o.l22},
        {"outputs", Make<Out>(), 28, 25, 0x5A, 3, 170, 0x110052, 0x110052, o.l22},
        {"outputs", Make<Out>(), 29, 29, 0x5A, 3, 172, 0x110059, 0x110059, o.l29},
        {"outputs", Make<Out>(), 44, 29, 0x5A, 3, 172, 0x110059, 0x110059, o.l29},
        {"outputs", Make<Out>(), 45, 45, 0x5A, 3, 172, 0x11005A, 0x11005A, o.l45},
        {"outputs", Make<Out>(), 48, 45, 0x5A, 3, 172, 0x11005A, 0x11005A, o.l45},
        {"outputs", Make<Out>(), 49, 49, 0x5A, 3, 192, 0x110061, 0x110061, o.l49},
        {"outputs", Make<Out>(), 50, 49, 0x5A, 3, 192, 0x110061, 0x110061, o.l49},
        {"outputs", Make<Out>(), 51, 51, 0x5A, 3, 196, 0x110066, 0x110066, o.l51},
        {"outputs", Make<Out>(), 52, 52, 0x5A, 3, 198, 0x110067, 0x110067, o.l52},
        {"outputs", Make<Out>(), 53, 53, 0x5A, 3, 202, 0x110069, 0x110069, o.l53},
        {"outputs", Make<Out>(), 54, 54, 0x5A, 3, 204, 0x11006B, 0x11006B, o.l54},

        {"analog inputs", Make<In>(), 1, 1, 0x44, 3, 24, 0x150007, 0x150007, kOneSet},
        {"analog inputs", Make<In>(), 28, 1, 0x44, 3, 24, 0x150007, 0x150007, kOneSet},
        {"analog inputs", Make<In>(), 29, 29, 0x44, 3, 96, 0x15001F, 0x15001F, kFourSets},
        {"analog inputs", Make<In>(), 47, 29, 0x44, 3, 96, 0x15001F, 0x15001F, kFourSets},
        {"analog inputs", Make<In>(), 48, 48, 0x44, 3, 48, 0x15002F, 0x15002F, kTwoConfigurations},
        {"analog inputs", Make<In>(), 54, 48, 0x44, 3, 48, 0x15002F, 0x15002F, kTwoConfigurations},

        {"input states", Make<CDigitalInputValue>(), 1, 1, 0x23, 1, 2, 0x160000, 0, {0x160000}},
        {"input states", Make<CDigitalInputValue>(), 54, 1, 0x23, 1, 2, 0x160000, 0, {0x160000}},
        {"output states", Make<CDigitalOutputValue>(), 1, 1, 0x24, 1, 2, 0x170000, 0, {0x170000}},
        {"output states", Make<CDigitalOutputValue>(), 54, 1, 0x24, 1, 2, 0x170000, 0, {0x170000}},
    };
    return cases;
}

// The bytes run from 1 to 250 and are never 0, so a field left out shows up. They begin 12, 49,
// 86, and do not repeat within 250 bytes, which is more than the longest image here (204), so
// swapped fields show up too.
ByteList PatternImage(std::size_t size)
{
    ByteList image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>((i * 37 + 11) % 250 + 1);
    return image;
}

TEST(OutputBlockLayouts, FieldsSizesAndIdsPerFirmwareLevel)
{
    for (const LevelCase& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.block << " at firmware level " << c.firmwareLevel);
        // Stops here when the level has no firmware text, because the layout checks below would
        // then say nothing about a real firmware.
        ASSERT_FALSE(FirmwareTextOfLevel(c.firmwareLevel).empty());
        const std::unique_ptr<CParameterData> block = c.make();
        EXPECT_EQ(ApplyFirmwareLevel(*block, c.firmwareLevel), c.registeredLevel);

        std::vector<std::pair<uint32_t, uint32_t>> active;  // (sub-index, id)
        for (const auto& [id, entry] : block->Entries()) {
            // Address 0 marks an id that the layout in force does not carry. It stays in the
            // entries and must not count as a field.
            if (entry.address == 0)
                continue;
            active.emplace_back(entry.subIndex, id);
            EXPECT_EQ(entry.address, c.address) << std::hex << id;
            EXPECT_EQ(entry.access, c.access) << std::hex << id;
            EXPECT_EQ(entry.firstBit, 16u) << std::hex << id;
            EXPECT_EQ(entry.lastBit, 16u) << std::hex << id;
        }
        // The entries are keyed by id, but the message follows the sub-index, so the pairs are put
        // in order of sub-index first.
        std::sort(active.begin(), active.end());
        std::vector<uint32_t> ids;
        for (std::size_t i = 0; i < active.size(); ++i) {
            // This also catches two ids at one sub-index: with 1, 2, 2 the third element is 2
            // where 3 is due.
            EXPECT_EQ(active[i].first, i + 1) << "sub-indices run 1 to N without gaps";
            ids.push_back(active[i].second);
        }
        EXPECT_EQ(ids, c.idsBySubIndex);
        EXPECT_EQ(block->ReadEntryId(), c.readEntryId);
        EXPECT_EQ(block->WriteEntryId(), c.writeEntryId);
        EXPECT_EQ(block->GetDataSize(block->BlockId()), c.imageBytes);

        // The whole image read from the drive packs back byte for byte
        // (offsets: any int16 count survives the double member).
        const ByteList image = PatternImage(c.imageBytes);
        // Unpacking has to come first, since packing reads the members that it fills.
        EXPECT_EQ(block->UnpackValues(image, block->BlockId(), 0, kNoUnits), kBlockOk);
        EXPECT_EQ(block->PackValues(block->ReadEntryId(), kNoUnits), image);
    }
}

// The same CANopen sub-index as serial sub-index, on object 0x205A.
TEST(OutputBlockLayouts, CanColumnMatchesTheSerialColumn)
{
    // No firmware level is applied: the rows are read straight from the layout tables, so all
    // registered levels are covered at once.
    CDigitalOutputData outputs;
    for (const auto& [level, rows] : outputs.Layouts()) {
        SCOPED_TRACE(level);
        for (const LayoutEntry& row : rows) {
            EXPECT_EQ(row.canObject, 0x205Au);
            EXPECT_EQ(row.serialIndex, 0x5Au);
            // Object 0x205A is 0x2000 plus the serial index 0x5A, and the sub-index is the same on
            // both links. One message order therefore serves both.
            EXPECT_EQ(row.canSubIndex, row.serialSubIndex) << std::hex << row.id;
            EXPECT_EQ(row.binding.section, "I/O Section");
        }
    }
}

TEST(OutputBlockLayouts, RegisteredLevelsAndEveryCodeInSomeLayout)
{
    CDigitalOutputData outputs;
    std::vector<uint32_t> levels;
    outputs.ListSectionTables(levels);
    EXPECT_EQ(levels, (std::vector<uint32_t>{1, 4, 6, 10, 11, 22, 24, 25, 29, 45, 49, 51, 52, 53, 54}));
    // 11 and 24 share one layout, 22 and 25 another: thirteen in all.
    std::set<const LayoutEntry*> distinct;
    // Rows are told apart by the address of their data, not by content. Fifteen levels, two of
    // which reuse the rows of another, leave thirteen addresses.
    for (const auto& [level, rows] : outputs.Layouts())
        distinct.insert(rows.data());
    EXPECT_EQ(distinct.size(), 13u);
    EXPECT_EQ(outputs.Layouts().at(24).data(), outputs.Layouts().at(11).data());
    EXPECT_EQ(outputs.Layouts().at(25).data(), outputs.Layouts().at(22).data());

    // Collects the ids of all levels together, since no single layout holds every mask.
    std::set<uint32_t> laidOut;
    for (const auto& [level, rows] : outputs.Layouts())
        for (const LayoutEntry& row : rows)
            laidOut.insert(row.id);
    // The codes run from 0x00 to 0x6B, which makes 108.
    EXPECT_EQ(outputs.Entries().size(), 108u);
    // An entry found in no layout could never be addressed at any level, so it would be a leftover
    // or a missing row.
    for (const auto& [id, entry] : outputs.Entries())
        EXPECT_TRUE(laidOut.contains(id)) << std::hex << id;

    CAnalogInputData inputs;
    // Emptied so that the levels of the output block cannot mix into this comparison.
    levels.clear();
    inputs.ListSectionTables(levels);
    EXPECT_EQ(levels, (std::vector<uint32_t>{1, 29, 48}));
    // 32 codes for the four sets and 16 more for the two configurations.
    EXPECT_EQ(inputs.Entries().size(), 48u);
}

// Which mask sits at sub-indices 17, 30, 85 and 86, level by level.
TEST(OutputBlockLayouts, MasksAtTheSubIndicesThatChangeOwner)
{
    // The level is a firmware level, not a registered one: 23 and 26 are served by the layouts
    // registered at 22 and 25.
    struct Case {
        uint32_t level;
        uint32_t subIndex;
        uint32_t id;
        const char* key;
    };
    // Level 24 goes back to the order of level 11, so sub-index 17 holds 0x110056 at 23, 0x11000E
    // at 24 and the disable mask again from 25. A lookup that assumes masks only ever get added
    // would fail here.
    const Case cases[] = {
        {24, 17, 0x11000E, "Commanded_Inhibit_Mask"},
        {24, 18, 0x11000F, "External_Inhibit_Mask"},
        {24, 28, 0x11001A, "Commanded_Dynamic_Brake_Mask"},
        {24, 29, 0x11001B, "External_Dynamic_Brake_Mask"},
        {24, 30, 0x11001D, "Shunt_Regulator_Active_Mask"},
        {23, 17, 0x110056, "Commanded_Disable_Mask"},
        {26, 28, 0x110058, "User_Aux_Disable_Mask"},
        {26, 29, 0x11001D, "Shunt_Regulator_Active_Mask"},
        {22, 85, 0x110052, "Commanded_Negative_Limit"},
        {25, 85, 0x110052, "Commanded_Negative_Limit"},
        {45, 85, 0x110059, "Enable_Gain_Set1"},
        {52, 85, 0x110059, "Enable_Gain_Set1"},
        {53, 85, 0x11006A, "Safe_Torque_Off"},
        {54, 85, 0x11006A, "Safe_Torque_Off"},
        {11, 86, 0x110052, "Commanded_Negative_Limit"},
        {24, 86, 0x110052, "Commanded_Negative_Limit"},
        {29, 86, 0x110059, "Enable_Gain_Set1"},
        {45, 86, 0x11005A, "Zero_Position_Error"},
        {54, 86, 0x11005A, "Zero_Position_Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " sub-index " << c.subIndex);
        CDigitalOutputData outputs;
        ApplyFirmwareLevel(outputs, c.level);
        // Stays 0 when no addressed entry has the sub-index, and 0 matches none of the expected
        // ids.
        uint32_t holder = 0;
        for (const auto& [id, entry] : outputs.Entries())
            if (entry.address != 0 && entry.subIndex == c.subIndex)
                holder = id;
        EXPECT_EQ(holder, c.id);
        EXPECT_EQ(outputs.GetEntryInfo(c.id).keyNames.names[0], c.key);
    }

    // At 24 the disable masks are neither sent nor written.
    CDigitalOutputData outputs;
    // The three ids are known to the block, but the layout at 24 has no row for them, so they have
    // neither an address nor a project text section.
    ApplyFirmwareLevel(outputs, 24);
    for (uint32_t id = 0x110056; id <= 0x110058; ++id) {
        EXPECT_EQ(outputs.Entries().at(id).address, 0u) << std::hex << id;
        EXPECT_TRUE(outputs.Entries().at(id).binding.section.empty()) << std::hex << id;
    }
}

// A single id carries the fields from sub-index 1 up to its own.
TEST(OutputBlockLayouts, SingleIdRequestsCarryTheFieldsUpToTheirOwn)
{
    struct Case {
        uint32_t level;
        uint32_t id;
        uint32_t bytes;
    };
    // The size is the sum of the fields up to the id. 0x11006A stands at sub-index 85, so 85 * 2 =
    // 170. 0x11001D gives 60 bytes at level 24 and 58 at 22, where it stands one place earlier.
    // 0x150028 is the first offset of the second group: 24 + 2 = 26.
    const Case cases[] = {
        {54, 0x11006B, 204}, {54, 0x110000, 2}, {54, 0x11006A, 170}, {24, 0x11001D, 60},
        {22, 0x11001D, 58},  {1, 0x110019, 28}, {48, 0x15002F, 48},  {48, 0x150028, 26},
        {29, 0x150010, 50},  {1, 0x150001, 6},  {1, 0x160000, 2},    {1, 0x170000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << std::dec << " at " << c.level);
        std::unique_ptr<CParameterData> block;
        // The upper half of an id names its block, so the case needs no factory of its own.
        switch (c.id >> 16) {
        case 0x11:
            block = std::make_unique<CDigitalOutputData>();
            break;
        case 0x15:
            block = std::make_unique<CAnalogInputData>();
            break;
        case 0x16:
            block = std::make_unique<CDigitalInputValue>();
            break;
        default:
            block = std::make_unique<CDigitalOutputValue>();
            break;
        }
        ApplyFirmwareLevel(*block, c.level);
        EXPECT_EQ(block->GetDataSize(c.id), c.bytes);
        // The announced size and the packed image must agree, or a request would carry a wrong
        // length.
        EXPECT_EQ(block->PackValues(c.id, kNoUnits).size(), c.bytes);
    }
}

// The key of each level: the capture masks' keys had blanks at level 10;
// the older names stay readable as aliases.
TEST(OutputBlockLayouts, KeysByLevel)
{
    struct Case {
        uint32_t level;
        uint32_t id;
        std::vector<std::string> keys;
    };
    // Keys are compared character by character, including odd spelling and capitals, because
    // project text is looked up by them. Where there are several, the first is the current key and
    // the others are aliases.
    const Case cases[] = {
        {10, 0x110053, {"Capture One"}},
        {10, 0x110055, {"Capture Three"}},
        {11, 0x110053, {"Capture_One"}},
        {54, 0x110054, {"Capture_Two"}},
        {22, 0x110057, {"User_Disable_Mask", "DO_User_Disable_Mask"}},
        {1, 0x110010, {"Positive_Torque_Inhibit_Active_Mask", "Positive_Limit_Active_Mask"}},
        {54, 0x110011, {"Negative_Torque_Inhibit_Active_Mask", "Negative_Limit_Active_Mask"}},
        {54, 0x11006B, {"Active_Motion_Interrrupt_Mask"}},
        {1, 0x150003, {"Input_two_ScaleFactor"}},
        {29, 0x150013, {"Input_two_ScaleFactor_Mode_2"}},
        {29, 0x15001F, {"Input_Four_ScaleFactor_Mode_3"}},
        {48, 0x150026, {"Input_four_Offset_Config0"}},
        {48, 0x15002E, {"Input_four_Offset_Config1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << std::dec << " at " << c.level);
        std::unique_ptr<CParameterData> block;
        // Two blocks are enough here, as the state blocks have no keys; an id of another block
        // would wrongly land in the analog inputs.
        if ((c.id >> 16) == 0x11)
            block = std::make_unique<CDigitalOutputData>();
        else
            block = std::make_unique<CAnalogInputData>();
        ApplyFirmwareLevel(*block, c.level);
        const ParameterBinding b = block->GetEntryInfo(c.id);
        std::vector<std::string> keys;
        for (const std::string_view k : b.keyNames)
            keys.emplace_back(k);
        // Comparing the whole list makes an extra, missing or reordered alias fail as well.
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(b.section, "I/O Section");
    }
}

// The value blocks have no key at any level.
TEST(OutputBlockLayouts, ValueBlocksHaveNoProjectText)
{
    CDigitalInputValue in;
    CDigitalOutputValue out;
    // The casts give both pointers one type; without them the braced list has no common type for
    // the loop to deduce.
    for (CParameterData* block : {static_cast<CParameterData*>(&in), static_cast<CParameterData*>(&out)}) {
        for (const auto& [level, rows] : block->Layouts())
            for (const LayoutEntry& row : rows) {
                EXPECT_TRUE(row.binding.section.empty());
                EXPECT_TRUE(row.binding.keyNames.empty());
            }
    }
    ApplyFirmwareLevel(in, 1);
    EXPECT_EQ(in.GetRequestInfo(in.BlockId(), true).description, "Digital Input Value");
    EXPECT_TRUE(in.Entries().at(0x160000).binding.section.empty());
    // The input states can be mapped into a PDO, while the output states cannot.
    EXPECT_EQ(in.Layouts().at(1)[0].pdoMappable, 1u);
    EXPECT_EQ(out.Layouts().at(1)[0].pdoMappable, 0u);
}

}  // namespace output_block_layouts_test
}  // namespace
