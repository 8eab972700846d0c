// The motion engine and jogging blocks by firmware level: which ids the
// drive addresses at which sub-index and bits, what the wire image holds,
// which values reach project files, and which values never change but
// through the store.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/blocks/JoggingParameters.h"
#include "server/blocks/MotionEngineConfCommand.h"
#include "server/blocks/MotionEngineControlCommands.h"
#include "server/blocks/MotionEngineStatus.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/blocks/CanLinkLevels.h"

namespace {
namespace motion_engine_blocks_test {

// Checks four drive parameter blocks against hand-written expectations for each firmware level.
// Cases() supplies rows that each carry a factory, and the first test builds a fresh block per
// row, applies the level, and compares the resulting entries, image size and project lines, then
// repeats the addresses over CAN on a second block. The other tests push values through a block by
// id and look at the packed bytes, or unpack a drive image and look at the members. Each block
// gets its firmware level before its values are touched, because addresses, bit ranges and image
// layout all depend on it.
const UnitScalingTable kNoUnits{};

// Stands in for a project file and keeps what a block writes. The two vectors grow together, so
// equal positions belong to the same call. A repeated key is kept as a second line, which lets a
// comparison catch duplicates as well as wrong order.
class LineSink : public IProjectTextFile {
public:
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        lines.push_back(section + ":" + key);
        values.push_back(value);
        return true;
    }
    bool HasSection(const std::string&, std::vector<std::string>&) const override { return false; }
    std::vector<std::string> lines;  // section:key
    std::vector<std::string> values;
};

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// Gives a maker instead of a block, so that one shared constant table can hand out a new,
// untouched block at every call. A row could not hold the block itself, since a unique_ptr cannot
// be copied out of an initializer list.
template <class Block>
Factory Make()
{
    return [] { return std::make_unique<Block>(); };
}

// One addressed id: its sub-index and bit range (16/16 the whole word).
struct Place {
    uint32_t id;
    uint32_t subIndex;
    // Ids listed without bits match only entries whose two bit numbers are both 16, one past the
    // last bit of a 16-bit word. It is a marker and not a width: the four-byte jogging values
    // carry 16/16 too.
    uint32_t firstBit = 16;
    uint32_t lastBit = 16;
    // Compares all four members, so a right sub-index with a wrong bit range still fails.
    bool operator==(const Place&) const = default;
};

// The level asked for and the level that takes effect differ when the asked one has no layout of
// its own: the nearest lower one is used, so 48 gives 47. With nothing at or below it the result
// is 0. The index and access hold for every place of the row.
struct LevelCase {
    const char* block;
    Factory make;
    uint32_t firmwareLevel;
    uint32_t registeredLevel;
    uint32_t serialIndex;
    uint32_t access;
    std::vector<Place> places;  // every id with a drive address, in id order
    // Fields inside one word count once: the control block at 47 has seven places but only 2
    // bytes.
    uint32_t imageBytes;
    std::vector<std::string> projectLines;  // section:key of each line written
};

// Numbers the ids upward from the first, one per sub-index given: Whole(0x740000, {1, 2, 3, 4})
// ends with 0x740003 at sub-index 4. Layouts with a gap in the ids or with bit fields have to be
// spelled out instead.
std::vector<Place> Whole(uint32_t first, std::vector<uint32_t> subs)
{
    std::vector<Place> places;
    for (uint32_t s : subs)
        places.push_back({first++, s});
    return places;
}

const std::vector<LevelCase>& Cases()
{
    using Conf = CMotionEngineConfCommand;
    using Control = CMotionEngineControlCommands;
    using Status = CMotionEngineStatus;
    using Jog = CJoggingParameters;
    // The first id is the whole word and the others are slices of it, which is why all share
    // sub-index 1. Level 49 adds bits 5 to 8 and bit 9 without moving the earlier ones.
    const std::vector<Place> confAt47 = {{0x6D0000, 1}, {0x6D0001, 1, 0, 2}, {0x6D0002, 1, 3, 4}};
    const std::vector<Place> confAt49 = {
        {0x6D0000, 1}, {0x6D0001, 1, 0, 2}, {0x6D0002, 1, 3, 4}, {0x6D0003, 1, 5, 8}, {0x6D0004, 1, 9, 9}};
    // Ids 0x6F0002 to 0x6F0004 have no address here, and sub-index 3 is reached both as a whole
    // word and through eight single bits. Sub-indexes do not rise with the ids: 0x6F0005 sits at
    // 4, before 0x6F0006 at 3.
    const std::vector<Place> statusAt49 = {{0x6F0000, 1},       {0x6F0001, 2},       {0x6F0005, 4},
                                           {0x6F0006, 3},       {0x6F0007, 3, 0, 0}, {0x6F0008, 3, 1, 1},
                                           {0x6F0009, 3, 2, 2}, {0x6F000A, 3, 3, 3}, {0x6F000B, 3, 4, 4},
                                           {0x6F000C, 3, 5, 5}, {0x6F000D, 3, 6, 6}, {0x6F000E, 3, 7, 7}};
    const std::vector<std::string> jogLines49 = {"Jog Parameters:Jog_0_Speed", "Jog Parameters:Jog_1_Speed",
                                                 "Jog Parameters:Maximum_Acceleration",
                                                 "Jog Parameters:Maximum_Deceleration"};
    // The lines follow the sub-indexes, not the ids. At level 52 the accelerations move to
    // sub-indexes 1 and 2, so their lines move ahead of the speeds.
    const std::vector<std::string> jogLines52 = {
        "Jog Parameters:Maximum_Acceleration", "Jog Parameters:Maximum_Deceleration", "Jog Parameters:Jog_0_Speed",
        "Jog Parameters:Jog_1_Speed",          "Jog Parameters:Jog_2_Speed",          "Jog Parameters:Jog_3_Speed"};
    // Rows sit around each change of layout. Configuration level 46 is registered yet addresses
    // nothing, unlike 45, which gives 0. Level 53 leaves the places as they were and only adds a
    // project line. Control at 49 trades its bit fields for a second word, so its image grows from
    // 2 to 4 bytes.
    static const std::vector<LevelCase> cases = {
        {"configuration", Make<Conf>(), 45, 0, 0, 0, {}, 0, {}},
        {"configuration", Make<Conf>(), 46, 46, 0, 0, {}, 0, {}},
        {"configuration", Make<Conf>(), 47, 47, 0xC8, 3, confAt47, 2, {}},
        {"configuration", Make<Conf>(), 48, 47, 0xC8, 3, confAt47, 2, {}},
        {"configuration", Make<Conf>(), 49, 49, 0xC8, 3, confAt49, 2, {}},
        {"configuration", Make<Conf>(), 52, 49, 0xC8, 3, confAt49, 2, {}},
        {"configuration",
         Make<Conf>(),
         53,
         53,
         0xC8,
         3,
         confAt49,
         2,
         {"Motion Engine Configuration:Motion_Engine_Config_Word"}},
        {"configuration",
         Make<Conf>(),
         54,
         53,
         0xC8,
         3,
         confAt49,
         2,
         {"Motion Engine Configuration:Motion_Engine_Config_Word"}},
        {"control", Make<Control>(), 46, 0, 0, 0, {}, 0, {}},
        {"control",
         Make<Control>(),
         47,
         47,
         0xC9,
         3,
         {{0x6E0000, 1},
          {0x6E0001, 1, 0, 0},
          {0x6E0002, 1, 1, 1},
          {0x6E0003, 1, 2, 4},
          {0x6E0004, 1, 5, 5},
          {0x6E0005, 1, 6, 6},
          {0x6E0006, 1, 7, 11}},
         2,
         {}},
        {"control",
         Make<Control>(),
         48,
         47,
         0xC9,
         3,
         {{0x6E0000, 1},
          {0x6E0001, 1, 0, 0},
          {0x6E0002, 1, 1, 1},
          {0x6E0003, 1, 2, 4},
          {0x6E0004, 1, 5, 5},
          {0x6E0005, 1, 6, 6},
          {0x6E0006, 1, 7, 11}},
         2,
         {}},
        {"control", Make<Control>(), 49, 49, 0xC9, 3, {{0x6E0000, 1}, {0x6E0007, 2}}, 4, {}},
        {"control", Make<Control>(), 54, 49, 0xC9, 3, {{0x6E0000, 1}, {0x6E0007, 2}}, 4, {}},
        {"status", Make<Status>(), 46, 0, 0, 0, {}, 0, {}},
        {"status", Make<Status>(), 47, 47, 0x29, 1, Whole(0x6F0000, {1, 2, 3, 4, 5, 6}), 14, {}},
        {"status", Make<Status>(), 48, 47, 0x29, 1, Whole(0x6F0000, {1, 2, 3, 4, 5, 6}), 14, {}},
        {"status", Make<Status>(), 49, 49, 0x29, 1, statusAt49, 10, {}},
        {"status", Make<Status>(), 54, 49, 0x29, 1, statusAt49, 10, {}},
        {"jogging", Make<Jog>(), 48, 0, 0, 0, {}, 0, {}},
        {"jogging", Make<Jog>(), 49, 49, 0x3E, 3, Whole(0x740000, {1, 2, 3, 4}), 16, jogLines49},
        {"jogging", Make<Jog>(), 51, 49, 0x3E, 3, Whole(0x740000, {1, 2, 3, 4}), 16, jogLines49},
        {"jogging",
         Make<Jog>(),
         52,
         52,
         0x3E,
         3,
         {{0x740000, 3}, {0x740001, 4}, {0x740002, 1}, {0x740003, 2}, {0x740005, 5}, {0x740006, 6}},
         24,
         jogLines52},
        {"jogging",
         Make<Jog>(),
         54,
         52,
         0x3E,
         3,
         {{0x740000, 3}, {0x740001, 4}, {0x740002, 1}, {0x740003, 2}, {0x740005, 5}, {0x740006, 6}},
         24,
         jogLines52},
    };
    return cases;
}

TEST(MotionEngineBlocks, PlacesImagesAndProjectLinesPerFirmwareLevel)
{
    for (const LevelCase& c : Cases()) {
        // Every row runs through the same checks, so a failure needs the block and level to tell
        // which row it came from.
        SCOPED_TRACE(testing::Message() << c.block << " at firmware level " << c.firmwareLevel);
        const std::unique_ptr<CParameterData> block = c.make();
        ASSERT_EQ(ApplyFirmwareLevel(*block, c.firmwareLevel), c.registeredLevel);
        std::vector<Place> places;
        for (const auto& [id, entry] : block->Entries()) {
            // An id the level does not offer stays among the entries with address 0, so it is
            // passed over and not treated as missing.
            if (entry.address == 0)
                continue;
            EXPECT_EQ(entry.address, c.serialIndex) << std::hex << id;
            EXPECT_EQ(entry.access, c.access) << std::hex << id;
            places.push_back({id, entry.subIndex, entry.firstBit, entry.lastBit});
        }
        // The order counts too, and an extra, lost or swapped id fails here.
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(block->GetDataSize(block->BlockId()), c.imageBytes);
        LineSink sink;
        // Formatting has to succeed even when the block has nothing to write; the empty list in
        // the row then checks that no line came out.
        EXPECT_TRUE(block->FormatTextEntries(sink, kNoUnits));
        EXPECT_EQ(sink.lines, c.projectLines);

        // Over CAN the same places, at the drive object 0x2000 | index.
        const std::unique_ptr<CParameterData> overCan = c.make();
        // A second block is used so that nothing from the serial addressing carries over. Index
        // 0xC8, for example, becomes object 0x20C8 while the sub-index stays the same.
        ASSERT_EQ(ApplyFirmwareLevelOverCan(*overCan, c.firmwareLevel), c.registeredLevel);
        for (const Place& p : c.places) {
            const ParameterEntry& e = overCan->Entries().at(p.id);
            EXPECT_EQ(e.address, 0x2000 | c.serialIndex) << std::hex << p.id;
            EXPECT_EQ(e.subIndex, p.subIndex) << std::hex << p.id;
        }
    }
}

// The fields of the configuration word, set one by one, change only their
// own bits; the wire carries the word once.
TEST(MotionEngineBlocks, ConfigurationFieldsShareTheWord)
{
    // Worked example: clearing bits 5 to 8 of 0xFFFF leaves 0xFE1F. Writing 0x25 keeps only 5,
    // which shifted up by 5 is 0xA0, and 0xFE1F with 0xA0 gives 0xFEBF.
    struct Case {
        uint32_t id;
        uint32_t value;
        uint32_t word;  // the word afterwards
    };
    // From a word of all ones, each field set to 0 clears exactly its bits.
    const Case cases[] = {
        {CMotionEngineConfCommand::kDefaultModeId, 0, 0xFFF8},
        {CMotionEngineConfCommand::kMotionSelectSourceId, 0, 0xFFE7},
        {CMotionEngineConfCommand::kSequenceToExecuteId, 0, 0xFE1F},
        {CMotionEngineConfCommand::kExecuteOnFirstEnableId, 0, 0xFDFF},
        {CMotionEngineConfCommand::kSequenceToExecuteId, 0x25, 0xFEBF},  // masked to 4 bits: 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " := " << c.value);
        CMotionEngineConfCommand block;
        ASSERT_EQ(ApplyFirmwareLevel(block, 53), 53u);
        // Set directly in the member so that bits 10 to 15, which belong to no field, are also
        // ones and any stray change to them shows.
        block.configWord = 0xFFFF;
        ASSERT_EQ(block.SetRawValue(c.id, c.value, kNoUnits), kBlockOk);
        EXPECT_EQ(block.configWord, c.word);
        // Low byte first: 0xFFF8 goes out as F8 FF, two bytes however many ids share the word.
        EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits),
                  (ByteList{static_cast<uint8_t>(c.word & 0xFF), static_cast<uint8_t>(c.word >> 8)}));
        uint32_t back = 0;
        ASSERT_EQ(block.GetRawValue(c.id, back), kBlockOk);
        // The value read back is the masked one, 5 for 0x25. The other rows write 0, so the wider
        // mask does not affect them.
        EXPECT_EQ(back, c.value & (c.id == CMotionEngineConfCommand::kSequenceToExecuteId ? 0xFu : 0xFFFFu));
    }
    // At level 47 the sequence fields have no bits of their own.
    CMotionEngineConfCommand old;
    ASSERT_EQ(ApplyFirmwareLevel(old, 47), 47u);
    EXPECT_NE(old.SetRawValue(CMotionEngineConfCommand::kSequenceToExecuteId, 3, kNoUnits), kBlockOk);
}

// From level 49 the command code and its argument travel together; a CAN
// request for either takes the whole object.
TEST(MotionEngineBlocks, CommandAndArgumentFromLevel49)
{
    CMotionEngineControlCommands block;
    ASSERT_EQ(ApplyFirmwareLevel(block, 49), 49u);
    // The argument is set first on purpose of the check below: the packed bytes still start with
    // the command, because sub-index 1 precedes 2. 0x1234 then follows as 34 12.
    ASSERT_EQ(block.SetRawValue(CMotionEngineControlCommands::kArgumentId, 0x1234, kNoUnits), kBlockOk);
    ASSERT_EQ(block.SetRawValue(CMotionEngineControlCommands::kCommandWordId, 6, kNoUnits), kBlockOk);
    EXPECT_EQ(block.PackValues(block.WriteEntryId(), kNoUnits), (ByteList{0x06, 0x00, 0x34, 0x12}));
    EXPECT_EQ(block.Entries().at(CMotionEngineControlCommands::kCommandWordId).blockTransfer, 1);
    EXPECT_EQ(block.Entries().at(CMotionEngineControlCommands::kArgumentId).blockTransfer, 1);

    CMotionEngineControlCommands old;
    ASSERT_EQ(ApplyFirmwareLevel(old, 47), 47u);
    // Before level 49 the argument is still found among the entries, but without an address, and
    // the command word is transferred alone.
    EXPECT_EQ(old.Entries().at(CMotionEngineControlCommands::kArgumentId).address, 0u);
    EXPECT_EQ(old.Entries().at(CMotionEngineControlCommands::kCommandWordId).blockTransfer, 0);
    // Five bits of ones moved up by 7 give 0xF80; the exact match also shows that the rest of the
    // word stayed zero.
    ASSERT_EQ(old.SetRawValue(0x6E0006, 0x1F, kNoUnits), kBlockOk);  // bits 7..11
    EXPECT_EQ(old.commandWord, 0xF80u);
}

// The state code comes from sub-index 6 before level 49 and from 4 after.
TEST(MotionEngineBlocks, StateCodeFromTheDriveImage)
{
    struct Case {
        uint32_t level;
        ByteList image;
        uint32_t stateCode;
        uint32_t statusBits;
    };
    // The second value takes four bytes and the others two, which makes 14 and 10 bytes. At 47 the
    // state code is at offset 12. At 49 it is at offset 8, after the bits at offset 6; the 3 at
    // offset 6 in the older image must not end up in the status bits.
    const Case cases[] = {
        {47, {1, 0, 2, 0, 0, 0, 3, 0, 4, 0, 5, 0, 9, 0}, 9, 0},
        {49, {1, 0, 2, 0, 0, 0, 0xA5, 0, 3, 0}, 3, 0xA5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        CMotionEngineStatus block;
        ASSERT_EQ(ApplyFirmwareLevel(block, c.level), c.level);
        ASSERT_EQ(block.UnpackValues(c.image, block.BlockId(), 0, kNoUnits), kBlockOk);
        uint32_t state = 0;
        ASSERT_EQ(block.GetRawValue(CMotionEngineStatus::kStateCodeId, state), kBlockOk);
        EXPECT_EQ(state, c.stateCode);
        EXPECT_EQ(block.statusBits, c.statusBits);
        EXPECT_EQ(block.statusValue, 2u);
    }
    // Only the status block's changes leave the project unmarked.
    EXPECT_FALSE(CMotionEngineStatus().MarksProjectModified());
    EXPECT_TRUE(CMotionEngineConfCommand().MarksProjectModified());
    EXPECT_TRUE(CMotionEngineControlCommands().MarksProjectModified());
    EXPECT_TRUE(CJoggingParameters().MarksProjectModified());
}

// The jerk has no address and no key: a drive image of every level leaves
// it at 0.03; the speeds arrive with the scale 2^-16.
TEST(MotionEngineBlocks, JerkKeepsItsValueAndSpeedsAreScaled)
{
    // These are the two levels at which the jogging layout changes.
    for (uint32_t level : {49u, 52u}) {
        SCOPED_TRACE(level);
        CJoggingParameters block;
        ASSERT_EQ(ApplyFirmwareLevel(block, level), level);
        const ParameterEntry& jerk = block.Entries().at(CJoggingParameters::kJerkId);
        EXPECT_EQ(jerk.address, 0u);
        EXPECT_EQ(jerk.binding.keyNames.count, 0u);
        // Asking the block for the size keeps the image right for both layouts, 16 bytes at 49 and
        // 24 at 52.
        const uint32_t bytes = block.GetDataSize(block.BlockId());
        ByteList image(bytes, 0);
        // In a little-endian four-byte value, a 1 in byte 2 is 65536, and 65536 times 2^-16 is
        // 1.0.
        image[2] = 0x01;  // the first field: 1.0 at 2^-16
        ASSERT_EQ(block.UnpackValues(image, block.BlockId(), 0, kNoUnits), kBlockOk);
        // The rest of the image is zero, so a jerk wrongly mapped to it would now read 0.
        EXPECT_DOUBLE_EQ(block.jerk, 0.03);
        // Sub-index 1 comes first in the image, and it holds a different value at each level.
        const double first = level == 49 ? block.jog0Speed : block.maximumAcceleration;
        EXPECT_DOUBLE_EQ(first, 1.0);
        double jerkValue = 0;
        ASSERT_EQ(block.GetDoubleValue(CJoggingParameters::kJerkId, jerkValue), kBlockOk);
        EXPECT_DOUBLE_EQ(jerkValue, 0.03);
    }
}

}  // namespace motion_engine_blocks_test
}  // namespace
