// The CANopen parameter and COB-ID blocks and the TPDO timer, change and
// mapping blocks: layouts by family level, both address columns, keys,
// validation and shared words.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "server/blocks/CanOpenParameters.h"
#include "server/blocks/CobIdControlParameters.h"
#include "server/blocks/FirmwareFeatureTable.h"
#include "server/blocks/PdoChangeParameters.h"
#include "server/blocks/PdoConfigurationParameters.h"
#include "server/blocks/TpdoTimerParameters.h"
#include "server/params/LinkTypeSource.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"

namespace {

const UnitScalingTable kNoUnits{};

// A link that reports CAN, handed by pointer to ApplySectionLayout when a test wants the CAN
// column. Its one instance is a constant of the file, so it outlives the blocks that get its
// address.
struct CanLink : ILinkTypeSource {
    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return CAN_KVASER; }
};
const CanLink kCan;

// Stands in for a project file on disk: lines are kept as key=value in the order written, grouped
// by section. A key written twice is kept twice, so a duplicate shows up in the counts that tests
// compare.
class SectionLines : public IProjectTextFile {
public:
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        sections[section].push_back(key + "=" + value);
        return true;
    }
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override
    {
        const auto found = sections.find(section);
        if (found == sections.end())
            return false;
        lines = found->second;
        return true;
    }
    std::map<std::string, std::vector<std::string>> sections;
};

// Every key the block writes into a project, as "section/key".
std::vector<std::string> WrittenKeys(CParameterData& block)
{
    // Sections come out in name order and lines within a section in the order the block wrote
    // them, which is what the front() and back() checks below rely on.
    SectionLines file;
    EXPECT_TRUE(block.FormatTextEntries(file, kNoUnits));
    std::vector<std::string> keys;
    for (const auto& [section, lines] : file.sections)
        for (const std::string& line : lines)
            keys.push_back(section + "/" + line.substr(0, line.find('=')));
    return keys;
}

uint32_t AddressOf(const CParameterData& block, uint32_t id)
{
    // at() throws for an id the block does not have; an id it has but the applied layout leaves
    // out reads as address 0.
    return block.Entries().at(id).address;
}
uint32_t SubIndexOf(const CParameterData& block, uint32_t id)
{
    return block.Entries().at(id).subIndex;
}

bool Accepts(const CParameterData& block, uint32_t id, const std::string& text)
{
    std::string messages;
    // The rule sits in the entry's binding, which the layout supplies, so a layout has to be
    // applied first. The messages are dropped; the result alone counts.
    return CParameterData::ValidateTextValue(block.Entries().at(id).binding, text, messages, kNoUnits);
}

TEST(CanOpenParameters, RegistersItsFamilyLevels)
{
    CCanOpenParameters block;
    std::vector<uint32_t> levels;
    // The return value is not the number of levels, of which there are fourteen here;
    // AddressedOverCan passes it on as the mode for choosing a level.
    EXPECT_EQ(block.ListSectionTables(levels), 1u);
    EXPECT_EQ(levels, (std::vector<uint32_t>{2, 3, 6, 8, 9, 10, 12, 14, 15, 16, 17, 19, 21, 22}));
    EXPECT_EQ(block.nodeId, 1u);
    // Mantissa and exponent together give 2 x 10^-3, a default cyclic period of 2 ms.
    EXPECT_EQ(block.cyclicPeriodMantissa, 2u);
    EXPECT_EQ(block.cyclicPeriodExponent, -3);
}

TEST(CanOpenParameters, LayoutsByLevelInBothColumns)
{
    // {level, id, CAN object, CAN sub, serial index, serial sub, key}
    const struct {
        uint32_t level;
        uint32_t id;
        uint32_t object;
        uint32_t canSub;
        uint32_t serialIndex;
        uint32_t serialSub;
        const char* key;
    } cases[] = {
        {2, 0x470000, 0x607A, 0, 0xE6, 1, ""},
        {2, 0x470004, 0, 0, 0xE6, 5, ""},
        {2, 0x470006, 0x6060, 0, 0xE6, 7, ""},
        {3, 0x470006, 0x6060, 0, 0xE6, 7, "Mode_Of_Operation"},
        {3, 0x47000A, 0x2111, 0, 0xE6, 11, ""},
        {6, 0x47000B, 0x20E6, 12, 0xE6, 12, ""},
        {6, 0x470006, 0, 0, 0, 0, ""},
        {8, 0x47000C, 0x20E6, 12, 0xE6, 12, "Can_Options"},
        {9, 0x470003, 0x6040, 0, 0xE6, 1, ""},
        {9, 0x47000C, 0x20E6, 7, 0xE6, 7, "Can_Options"},
        {10, 0x470003, 0x6040, 0, 0, 0, ""},
        {10, 0x470006, 0x6060, 0, 0xE6, 1, "Mode_Of_Operation"},
        {10, 0x47000C, 0x20E6, 6, 0xE6, 6, "Can_Options"},
        {12, 0x47000E, 0x60C2, 2, 0xE6, 8, "Cyclic_Period_Exponent"},
        {15, 0x47000C, 0x20E6, 2, 0xE6, 2, "Can_Options"},
        {15, 0x470007, 0, 0, 0, 0, ""},
        {16, 0x47000F, 0x6077, 0, 0, 0, ""},
        {16, 0x47000D, 0x60C2, 1, 0xE6, 3, "Cyclic_Period_Mantissa"},
        {17, 0x470000, 0, 0, 0, 0, ""},
        {22, 0x470002, 0x6071, 0, 0, 0, ""},
    };
    // An id moves with the level: on a serial link 0x47000C is sub-index 12 at level 8, 7 at level
    // 9, 6 at level 10 and 2 at level 15, and CAN object 0x20E6 uses the same sub-index. Other ids
    // exist in one column alone, such as 0x470004 at level 2, which has a serial place and no CAN
    // object, or 0x470003 at level 10, the other way round. Zero stands for no place.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " id 0x" << std::hex << c.id);
        CCanOpenParameters serial;
        serial.ApplySectionLayout(c.level, true);
        EXPECT_EQ(AddressOf(serial, c.id), c.serialIndex);
        EXPECT_EQ(SubIndexOf(serial, c.id), c.serialSub);
        CCanOpenParameters can;
        can.ApplySectionLayout(c.level, false, &kCan);
        EXPECT_EQ(AddressOf(can, c.id), c.object);
        EXPECT_EQ(SubIndexOf(can, c.id), c.object != 0 ? c.canSub : 0u);
        // The key is read if the id has a CAN object and a key at all; front() on an empty list
        // would be undefined.
        const std::string key = c.object != 0 && !can.Entries().at(c.id).binding.keyNames.empty()
                                    ? std::string(can.Entries().at(c.id).binding.keyNames.front())
                                    : std::string();
        EXPECT_EQ(key, c.key);
    }
}

TEST(CanOpenParameters, OptionByteOneCarriesTheObjectName)
{
    CCanOpenParameters e;
    e.ApplySectionLayout(8, false, &kCan);
    EXPECT_EQ(e.Entries().at(0x470000).pdoMappable, 1);
    EXPECT_EQ(e.Entries().at(0x470000).description, "Target Position");
    EXPECT_EQ(e.Entries().at(0x470001).description, "Target Velocity");
    EXPECT_EQ(e.Entries().at(0x470002).pdoMappable, 0);
    EXPECT_TRUE(e.Entries().at(0x470002).description.empty());
    CCanOpenParameters j;
    j.ApplySectionLayout(16, false, &kCan);
    EXPECT_EQ(j.Entries().at(0x470006).description, "Modes Of Operation");
    EXPECT_EQ(j.Entries().at(0x470003).description, "Control Word");
    EXPECT_EQ(j.Entries().at(0x47000F).description, "Torque Actual Value");
}

TEST(CanOpenParameters, LayoutGOnSerialLinksHoldsSixWordsFromTheModeOfOperation)
{
    CCanOpenParameters serial;
    serial.ApplySectionLayout(10, true);
    // The control word gets a value that would stand out, since at level 10 the serial column has
    // no place for it: the packed block starts with the mode of operation. The six 16-bit words
    // are packed low byte first, so 7 becomes 7, 0 and the whole is 12 bytes.
    serial.controlWord = 0xBEEF;
    serial.modeOfOperation = 7;
    serial.nodeId = 0x22;
    serial.guardTime = 0x33;
    serial.lifeTimeFactor = 4;
    serial.vendorObject2111 = 0x55;
    serial.canOptions = 0x66;
    EXPECT_EQ(serial.PackValues(CCanOpenParameters::kBlockId, kNoUnits),
              (ByteList{7, 0, 0x22, 0, 0x33, 0, 4, 0, 0x55, 0, 0x66, 0}));
    CCanOpenParameters can;
    can.ApplySectionLayout(10, false, &kCan);
    EXPECT_EQ(AddressOf(can, 0x470003), 0x6040u);
    CCanOpenParameters powerlink;
    struct Powerlink : ILinkTypeSource {
        PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return POWER_LINK; }
    } link;
    powerlink.ApplySectionLayout(10, false, &link);
    EXPECT_EQ(AddressOf(powerlink, 0x470003), 0x6040u);
}

TEST(CanOpenParameters, CyclicPeriodExponentRange)
{
    CCanOpenParameters block;
    block.ApplySectionLayout(12, true);
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"-129", false}, {"1", false}, {"-128", true}, {"0", true}, {"-3", true}};
    // The exponent runs from -128 to 0, so -129 and 1 are the first values refused on either side.
    // The mantissa below stops at 255, the largest unsigned byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Accepts(block, 0x47000E, c.text), c.accepted);
    }
    EXPECT_FALSE(Accepts(block, 0x47000D, "256"));
    EXPECT_TRUE(Accepts(block, 0x47000D, "255"));
}

TEST(CanOpenParameters, OptionsIdsShareOneWord)
{
    CCanOpenParameters block;
    block.ApplySectionLayout(8, true);
    // Both ids are bound to the same word, so a write through one is read back through the other,
    // here in both directions. Storage changed for one must be changed for both.
    ASSERT_EQ(block.SetRawValue(0x47000B, 0x1234, kNoUnits), kBlockOk);
    uint32_t value = 0;
    ASSERT_EQ(block.GetRawValue(0x47000C, value), kBlockOk);
    EXPECT_EQ(value, 0x1234u);
    ASSERT_EQ(block.SetRawValue(0x47000C, 0x0042, kNoUnits), kBlockOk);
    ASSERT_EQ(block.GetRawValue(0x47000B, value), kBlockOk);
    EXPECT_EQ(value, 0x42u);
}

TEST(CobIdControlParameters, LayoutsByLevel)
{
    const struct {
        uint32_t level;
        uint32_t entries;
    } cases[] = {{2, 19}, {7, 20}, {10, 21}, {14, 0}, {17, 0}, {19, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CCobIdControlParameters serial;
        serial.ApplySectionLayout(c.level, true);
        // The serial column has a field for each COB-ID. On CAN the field list shrinks to one,
        // although each COB-ID has an object of its own.
        EXPECT_EQ(serial.FieldList().size(), c.entries);
        CCobIdControlParameters can;
        can.ApplySectionLayout(c.level, false, &kCan);
        EXPECT_EQ(can.FieldList().size(), c.entries == 0 ? 0u : 1u);  // every COB-ID is sub-index 1
    }
    CCobIdControlParameters d;
    d.ApplySectionLayout(10, false, &kCan);
    EXPECT_EQ(AddressOf(d, 0x490005), 0x1414u);  // Rpdo 21
    EXPECT_EQ(AddressOf(d, 0x490014), 0x1419u);  // Rpdo 26
    EXPECT_EQ(AddressOf(d, 0x490012), 0x1819u);  // Tpdo 26
    EXPECT_EQ(AddressOf(d, 0x490009), 0x1800u);  // Tpdo 1
    EXPECT_EQ(SubIndexOf(d, 0x490012), 1u);
    CCobIdControlParameters serial;
    serial.ApplySectionLayout(10, true);
    EXPECT_EQ(AddressOf(serial, 0x490013), 0xE9u);
    // Serial sub-indexes number the COB-IDs in sequence, receive before transmit: eleven receive
    // PDOs fill 1 to 11, so transmit PDO 1 gets 12 and transmit PDO 26, the last of 21, gets 21.
    EXPECT_EQ(SubIndexOf(serial, 0x490013), 10u);  // Rpdo 25 after Rpdo 24
    EXPECT_EQ(SubIndexOf(serial, 0x490009), 12u);  // Tpdo 1 after Rpdo 26
    EXPECT_EQ(SubIndexOf(serial, 0x490012), 21u);
    EXPECT_EQ(serial.Entries().at(0x490012).binding.keyNames.front(), "Tpdo 26");
    EXPECT_EQ(serial.Entries().at(0x490012).binding.section, "CanOpen Commands");
    // Level 2 has no receive PDO 25, and its 19 COB-IDs are nine receive and ten transmit ones, so
    // transmit PDO 1 moves up from 12 to 10.
    CCobIdControlParameters b;
    b.ApplySectionLayout(2, true);
    EXPECT_EQ(AddressOf(b, 0x490013), 0u);
    EXPECT_EQ(SubIndexOf(b, 0x490009), 10u);
}

TEST(CobIdControlParameters, AcceptedCobIdsByLayout)
{
    // A value is an identifier with flag bits on top. Identifiers from 0x181 to 0x57F pass, and
    // 0x180 and 0x580 lie just outside. Bit 31, which CiA 301 uses to mark a PDO as not valid, is
    // allowed at all three levels; bit 30, which rules out remote requests, at level 10 alone. So
    // 0x40000181 fails at 2 and 7 and passes at 10, and 0xC000057F, with both bits, does the same.
    const struct {
        uint32_t value;
        bool b, c, d;
    } cases[] = {
        {0x181, true, true, true},         {0x80000181, true, true, true}, {0x40000181, false, false, true},
        {0xC000057F, false, false, true},  {0x180, false, false, false},   {0x580, false, false, false},
        {0x80000580, false, false, false},
    };
    const uint32_t levels[] = {2, 7, 10};
    for (const auto& c : cases) {
        const bool expected[] = {c.b, c.c, c.d};
        for (int l = 0; l < 3; ++l) {
            SCOPED_TRACE(testing::Message() << std::hex << c.value << " level " << std::dec << levels[l]);
            CCobIdControlParameters block;
            block.ApplySectionLayout(levels[l], true);
            // The text is decimal: 0x80000181 goes in as 2147484033, above the signed 32-bit
            // range.
            EXPECT_EQ(Accepts(block, 0x490000, std::to_string(c.value)), expected[l]);
        }
    }
}

TEST(CobIdControlParameters, EachLayoutSharesOneListAmongItsEntries)
{
    CCobIdControlParameters block;
    for (const auto& [level, layout] : block.Layouts()) {
        // Levels without COB-IDs have an empty layout, on which front() must not be called.
        if (layout.size() < 2)
            continue;
        SCOPED_TRACE(level);
        const ValueCell* list = layout.front().binding.listValues.data();
        const std::size_t size = layout.front().binding.listValues.size();
        // Identifiers 0x181 to 0x57F make 1023 values. With bit 31 clear or set that is 2046; from
        // level 10 bit 30 doubles it again to 4092.
        EXPECT_EQ(size, level >= 10 ? 4092u : 2046u);
        for (const LayoutEntry& e : layout) {
            // Comparing the data pointers, not the contents, proves that the entries view one
            // array: a separate copy for each entry would hold equal values and still fail here.
            EXPECT_EQ(e.binding.listValues.data(), list);
            EXPECT_EQ(e.binding.validation, 3u);
        }
    }
}

TEST(CobIdControlParameters, InitialValues)
{
    CCobIdControlParameters block;
    EXPECT_EQ(block.rpdo25, 0x80000541u);
    EXPECT_EQ(block.rpdo26, 0x500u);
    EXPECT_EQ(block.tpdo26, 0u);
}

TEST(CanOpenAndCobIdBlocks, LayoutAWritesNoKey)
{
    CCanOpenParameters canOpen;
    canOpen.ApplySectionLayout(17, true);
    EXPECT_TRUE(WrittenKeys(canOpen).empty());
    CCobIdControlParameters cobIds;
    cobIds.ApplySectionLayout(17, true);
    EXPECT_TRUE(WrittenKeys(cobIds).empty());
    cobIds.ApplySectionLayout(10, true);
    EXPECT_EQ(WrittenKeys(cobIds).size(), 21u);
    canOpen.ApplySectionLayout(12, true);
    EXPECT_EQ(WrittenKeys(canOpen), (std::vector<std::string>{"CanOpen Mode Of Operation/Mode_Of_Operation",
                                                              "CanOpen Mode Of Operation/Can_Options",
                                                              "CanOpen Mode Of Operation/Cyclic_Period_Mantissa",
                                                              "CanOpen Mode Of Operation/Cyclic_Period_Exponent"}));
}

TEST(TpdoBlocks, TimerAndChangeBlocksByFamilyLevel)
{
    const struct {
        uint32_t level;
        uint32_t timerFields;
        uint32_t changeFields;
        std::size_t timerKeys;
        std::size_t changeKeys;
    } cases[] = {{2, 4, 3, 0, 0}, {13, 4, 13, 4, 13}, {14, 0, 0, 0, 0}, {17, 0, 0, 0, 0}, {19, 0, 0, 0, 0}};
    // Having a field does not mean having a key: at level 2 the timer and change blocks have 4 and
    // 3 fields but write nothing to the project, while at level 13 each field has a key. Where a
    // level lists zeros the blocks hold no fields.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CTpdoTimerParameters timers;
        timers.ApplySectionLayout(c.level, true);
        EXPECT_EQ(timers.FieldList().size(), c.timerFields);
        EXPECT_EQ(WrittenKeys(timers).size(), c.timerKeys);
        CPdoChangeParameters change;
        change.ApplySectionLayout(c.level, true);
        EXPECT_EQ(change.FieldList().size(), c.changeFields);
        EXPECT_EQ(WrittenKeys(change).size(), c.changeKeys);
    }
    CTpdoTimerParameters timers;
    timers.ApplySectionLayout(13, false, &kCan);
    EXPECT_EQ(AddressOf(timers, 0x480002), 0x2123u);
    EXPECT_EQ(AddressOf(timers, 0x480003), 0x2124u);
    EXPECT_EQ(WrittenKeys(timers).front(), "TPDO Timers/TPDO_1_Cycle_Time");
    CPdoChangeParameters change;
    change.ApplySectionLayout(13, false, &kCan);
    EXPECT_EQ(AddressOf(change, 0x4B000C), 0x2153u);
    EXPECT_EQ(change.SumFieldSizes(0x4B000C), 2u);
    EXPECT_EQ(change.Entries().at(0x4B000A).binding.keyNames.front(), "Value_Reached_Theshold");
}

TEST(TpdoBlocks, MappingBlockAddressesByFamilyLevel)
{
    // {level, id, serial sub (0: none), CAN object, CAN sub}
    const struct {
        uint32_t level;
        uint32_t id;
        uint32_t serialSub;
        uint32_t object;
        uint32_t canSub;
    } cases[] = {
        {3, 0x4A0013, 20, 0, 0},  // TPDO 2: serial only
        {7, 0x4A0013, 21, 0, 0},       {10, 0x4A0013, 0, 0, 0},       {13, 0x4A0013, 0, 0, 0},
        {10, 0x4A0040, 30, 0x1819, 2},                                                               // TPDO 26
        {13, 0x4A001B, 29, 0x1818, 2},                                                               // TPDO 25
        {7, 0x4A001A, 28, 0x1816, 2},                                                                // TPDO 23
        {10, 0x4A001A, 28, 0x1816, 2}, {13, 0x4A001A, 27, 0x1816, 2}, {7, 0x4A0019, 27, 0x1817, 2},  // TPDO 24
        {13, 0x4A0019, 28, 0x1817, 2}, {3, 0x4A001C, 0, 0, 0},  // RPDO 25 from level 7
        {7, 0x4A001C, 19, 0x1418, 2},  {13, 0x4A0008, 9, 0x1A19, 0},  {13, 0x4A0003, 4, 0x1A19, 4},
        {14, 0x4A002F, 1, 0x1600, 0},  {14, 0x4A0030, 2, 0x1600, 1},  {20, 0x4A002E, 34, 0x1A00, 16},
        {19, 0x4A0030, 1, 0x1600, 1},  {19, 0x4A002F, 0, 0, 0},       {19, 0x4A001E, 0, 0, 0},
        {17, 0x4A0000, 0, 0, 0},
    };
    // Level 7 puts transmit PDO 24 (0x4A0019) at serial sub-index 27 and PDO 23 (0x4A001A) at 28;
    // level 13 swaps the two, while their CAN objects 0x1817 and 0x1816 stay. Level 14 starts with
    // a count, 0x4A002F, so the first mapping word is at 2; level 19 has no count and starts with
    // that word at 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " id 0x" << std::hex << c.id);
        CPdoConfigurationParameters serial;
        serial.ApplySectionLayout(c.level, true);
        EXPECT_EQ(AddressOf(serial, c.id), c.serialSub != 0 ? 0xEAu : 0u);
        EXPECT_EQ(SubIndexOf(serial, c.id), c.serialSub);
        CPdoConfigurationParameters can;
        can.ApplySectionLayout(c.level, false, &kCan);
        EXPECT_EQ(AddressOf(can, c.id), c.object);
        EXPECT_EQ(SubIndexOf(can, c.id), c.canSub);
    }
}

TEST(TpdoBlocks, MappingBlockValuesKeysAndSaturation)
{
    CPdoConfigurationParameters block;
    EXPECT_EQ(block.objectCount, 0xFFFF0000u);
    EXPECT_EQ(block.tpdo1Count, 6u);
    // A mapping word packs the object index, sub-index and length in bits: 0x20010210 is object
    // 0x2001, sub-index 2, 0x10 = 16 bits.
    EXPECT_EQ(block.rpdo1Objects[4], 0x20010210u);
    EXPECT_EQ(block.tpdo1Objects[5], 0x20100210u);
    block.ApplySectionLayout(13, true);
    // Packed up to the count: eight mapping words, then the count saturated.
    const ByteList image = block.PackValues(CPdoConfigurationParameters::kObjectCountId, kNoUnits);
    // Eight mapping words of four bytes and a two-byte count make 34. The count 0xFFFF0000 does
    // not fit its byte and is sent as 255, low byte first: 0xFF, 0x00.
    ASSERT_EQ(image.size(), 34u);
    EXPECT_EQ(image[32], 0xFF);
    EXPECT_EQ(image[33], 0x00);
    EXPECT_EQ(block.FieldList().size(), 30u);
    const std::vector<std::string> keys = WrittenKeys(block);
    ASSERT_EQ(keys.size(), 30u);
    EXPECT_EQ(keys.front(), "CanOpen Tpdo 26 Mapping/Object_1");
    EXPECT_EQ(keys.back(), "CanOpen Tpdo 26 Mapping/TPdo_26_Transmission_Type");
    block.ApplySectionLayout(2, true);
    EXPECT_TRUE(WrittenKeys(block).empty());
    block.ApplySectionLayout(14, true);
    const std::vector<std::string> first = WrittenKeys(block);
    // Two PDOs, each with one count and sixteen mapping words: 2 x 17 = 34.
    ASSERT_EQ(first.size(), 34u);
    EXPECT_EQ(first.front(), "CanOpen Pdo Mapping/RPDO_1_Sub_Index_0");
    EXPECT_EQ(first.back(), "CanOpen Pdo Mapping/TPDO_1_Object_16");
}

}  // namespace

namespace {

// The PDO configuration block's CANopen column against CiA 301: every
// transmission type at sub-index 2 of its PDO's communication object, every
// count at sub-index 0 of its mapping object, both one byte in a 16-bit
// word; every default mapping word names an object with the length it has
// (CiA 402 types for the 0x6000 objects, the drive's own objects as their
// blocks send them).
TEST(TpdoBlocks, MappingBlockFollowsCia301)
{
    constexpr uint32_t kByteInWord = 17;
    struct Pdo {
        uint32_t id;
        bool receive;
        uint32_t number;
    };
    // Ids do not follow the PDO numbers: 0x4A001A is transmit PDO 23 and 0x4A0019 is 24, so the
    // table spells out each pairing. Transmit PDO 2 is left out, as it is checked apart below.
    const Pdo transmission[] = {
        {0x4A0009, true, 1},   {0x4A000A, true, 2},   {0x4A000B, true, 3},   {0x4A000C, true, 4},
        {0x4A000D, true, 5},   {0x4A000E, true, 21},  {0x4A000F, true, 22},  {0x4A0010, true, 23},
        {0x4A0011, true, 24},  {0x4A001C, true, 25},  {0x4A001D, true, 26},  {0x4A0012, false, 1},
        {0x4A0014, false, 3},  {0x4A0015, false, 4},  {0x4A0016, false, 5},  {0x4A0017, false, 21},
        {0x4A0018, false, 22}, {0x4A001A, false, 23}, {0x4A0019, false, 24}, {0x4A001B, false, 25},
        {0x4A0040, false, 26},
    };
    CPdoConfigurationParameters fixedSet;
    fixedSet.ApplySectionLayout(13, false, &kCan);
    for (const Pdo& p : transmission) {
        SCOPED_TRACE(testing::Message() << std::hex << p.id);
        EXPECT_EQ(AddressOf(fixedSet, p.id), (p.receive ? 0x1400u : 0x1800u) + p.number - 1);
        EXPECT_EQ(SubIndexOf(fixedSet, p.id), 2u);
        EXPECT_EQ(fixedSet.Entries().at(p.id).binding.wireType, kByteInWord);
    }
    // TPDO 2 has no communication object on CAN.
    EXPECT_EQ(AddressOf(fixedSet, 0x4A0013), 0u);

    CPdoConfigurationParameters firstPdos;
    firstPdos.ApplySectionLayout(14, false, &kCan);
    const struct {
        CPdoConfigurationParameters& block;
        uint32_t id;
        uint32_t object;
    } counts[] = {{fixedSet, CPdoConfigurationParameters::kObjectCountId, 0x1A19},
                  {firstPdos, CPdoConfigurationParameters::kRpdo1CountId, 0x1600},
                  {firstPdos, CPdoConfigurationParameters::kTpdo1CountId, 0x1A00}};
    for (const auto& c : counts) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        EXPECT_EQ(AddressOf(c.block, c.id), c.object);
        EXPECT_EQ(SubIndexOf(c.block, c.id), 0u);
        EXPECT_EQ(c.block.Entries().at(c.id).binding.wireType, kByteInWord);
    }

    // Lengths in bits of the objects the default mappings name.
    const std::map<uint32_t, uint32_t> lengths = {
        {0x604000, 16}, {0x604100, 16}, {0x607100, 16}, {0x607700, 16}, {0x60B200, 16}, {0x606400, 32},
        {0x606C00, 32}, {0x607A00, 32}, {0x60FF00, 32}, {0x202301, 16}, {0x201002, 16}, {0x200102, 16},
    };
    const CPdoConfigurationParameters defaults;
    for (const uint32_t* words : {defaults.tpdo1Objects, defaults.rpdo1Objects}) {
        const uint32_t count = words == defaults.tpdo1Objects ? defaults.tpdo1Count : defaults.rpdo1Count;
        ASSERT_EQ(count, 6u);
        for (uint32_t i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << std::hex << words[i]);
            const auto found = lengths.find(words[i] >> 8);
            ASSERT_NE(found, lengths.end());
            EXPECT_EQ(words[i] & 0xFF, found->second);
        }
        // The words beyond the count must be zero, up to the sixteen a PDO's mapping holds.
        for (uint32_t i = count; i < 16; ++i)
            EXPECT_EQ(words[i], 0u);
    }
}

}  // namespace

namespace {

// The layout the feature table picks for a firmware text, in the CAN
// column: the number of values the block then addresses.
std::size_t AddressedOverCan(CParameterData& block, const std::string& firmware)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    std::vector<uint32_t> levels;
    // Goes the way from firmware text to layout: the block lists its levels and mode, the feature
    // table picks one of them, and that layout is applied in the CAN column.
    const uint32_t mode = block.ListSectionTables(levels);
    const uint32_t chosen = GetFirmwareFeatureLevel(table, levels, static_cast<int32_t>(mode), firmware);
    // Zero means no level fits; no layout is applied then and the block keeps the state it was
    // built with.
    if (chosen == 0)
        return 0;
    block.ApplySectionLayout(chosen, false, &kCan);
    std::size_t addressed = 0;
    // Entries() also holds ids that the layout leaves out, so those with address 0 are skipped;
    // its size would count too many.
    for (const auto& [id, entry] : block.Entries())
        addressed += entry.address != 0 ? 1 : 0;
    return addressed;
}

// The three blocks by the family level a firmware text names (family A by
// its dotted code or selector 1, B by 5, C by 0, D by 3), through the
// feature table: the layouts of the levels between the registered ones.
TEST(TpdoBlocks, FamilyLevelsBetweenTheRegisteredOnesTakeTheLayoutBelow)
{
    // The number after the version selects the family: version 43.0 is level 10 with 1, level 17
    // with 0 and level 19 with 3. The family column serves the trace alone. Levels with equal
    // counts show the sharing: level 12 gives the 4, 3 and 30 of level 10, and level 16 the 0, 0
    // and 34 of level 14.
    const struct {
        uint32_t family;
        const char* firmware;
        std::size_t timers;
        std::size_t change;
        std::size_t mapping;  // on CAN: TPDO 2's transmission type has no object
    } cases[] = {
        {1, "SSL300 2.3", 0, 0, 0},      {2, "SSL300 2.6", 4, 3, 27},     {3, "SSL300 3.1", 4, 3, 27},
        {6, "QVX300 22.0 1", 4, 3, 27},  {7, "QVX300 25.0 1", 4, 3, 28},  {9, "QVX300 41.0 1", 4, 3, 28},
        {10, "QVX300 43.0 1", 4, 3, 30}, {12, "QVX300 49.0 1", 4, 3, 30}, {13, "QVX300 512.0 1", 4, 13, 30},
        {14, "QVX300 45.0 5", 0, 0, 34}, {16, "QVX300 49.0 5", 0, 0, 34}, {17, "QVX300 43.0 0", 0, 0, 0},
        {19, "QVX300 43.0 3", 0, 0, 32}, {20, "QVX300 45.0 3", 0, 0, 34}, {23, "QVX300 1537.0 3", 0, 0, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "family level " << c.family << ": " << c.firmware);
        CTpdoTimerParameters timers;
        EXPECT_EQ(AddressedOverCan(timers, c.firmware), c.timers);
        CPdoChangeParameters change;
        EXPECT_EQ(AddressedOverCan(change, c.firmware), c.change);
        CPdoConfigurationParameters mapping;
        EXPECT_EQ(AddressedOverCan(mapping, c.firmware), c.mapping);
        EXPECT_EQ(AddressOf(mapping, 0x4A0013), 0u);
    }
}

}  // namespace
