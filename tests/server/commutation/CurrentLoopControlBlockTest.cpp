// The current loop control block: its layouts by feature level (chosen
// through the firmware feature table), the two synchronization-mode ids,
// the ids without a layout, the values a project may hold, the corrections
// a save makes and the project-version reset.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "server/blocks/CurrentLoopControlData.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {

const UnitScalingTable kUnits;

// The levels at which a new layout starts. RegisteredColumn needs them in ascending order, and a
// position in this list is the column index of every table below.
constexpr std::array<uint32_t, 9> kRegistered = {1, 3, 9, 14, 25, 27, 28, 31, 50};

// The sub-index of each id in the layout of each registered level (0: not
// in that layout), in the order of kRegistered.
struct LayoutRowOf {
    uint32_t id;
    std::array<uint32_t, 9> sub;
};

std::vector<LayoutRowOf> ExpectedLayouts()
{
    // Where one id takes over from another, it takes the same place: 0x3002A follows 0x3000D at
    // sub-index 13 from level 25, and 0x3002C follows 0x30013 at 19 from level 27. At 28 the id
    // 0x3000A drops out and the fields behind it move up by one. Rows of zeros stand for ids that
    // exist but have no place in any layout.
    std::vector<LayoutRowOf> rows = {
        {0x30000, {1, 1, 1, 1, 1, 1, 1, 1, 1}},         {0x30001, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {0x30002, {3, 3, 3, 3, 3, 3, 3, 3, 3}},         {0x30003, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x30004, {0, 0, 0, 0, 0, 0, 0, 0, 0}},         {0x30005, {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x30006, {5, 4, 4, 4, 4, 4, 4, 4, 4}},         {0x30007, {6, 5, 5, 5, 5, 5, 5, 5, 5}},
        {0x30008, {7, 6, 6, 6, 6, 6, 6, 6, 6}},         {0x30009, {8, 7, 7, 7, 7, 7, 7, 7, 7}},
        {0x30027, {0, 8, 8, 8, 8, 8, 8, 8, 8}},         {0x30028, {0, 9, 9, 9, 9, 9, 9, 9, 9}},
        {0x3000A, {0, 10, 10, 10, 10, 10, 0, 0, 0}},    {0x3000B, {0, 11, 11, 11, 11, 11, 10, 10, 10}},
        {0x3000C, {0, 12, 12, 12, 12, 12, 11, 11, 11}}, {0x3000D, {0, 13, 13, 13, 0, 0, 0, 0, 0}},
        {0x3002A, {0, 0, 0, 0, 13, 13, 12, 12, 12}},    {0x3000E, {0, 14, 14, 14, 14, 14, 13, 13, 13}},
        {0x3000F, {0, 15, 15, 15, 15, 15, 14, 14, 14}}, {0x30010, {0, 16, 16, 16, 16, 16, 15, 15, 15}},
        {0x30011, {0, 17, 17, 17, 17, 17, 16, 16, 16}}, {0x30012, {0, 18, 18, 18, 18, 18, 17, 17, 17}},
        {0x30013, {0, 19, 19, 19, 19, 0, 0, 0, 0}},     {0x3002C, {0, 0, 0, 0, 0, 19, 18, 18, 18}},
        {0x30014, {0, 20, 20, 20, 20, 20, 19, 19, 19}}, {0x30029, {0, 0, 0, 39, 39, 39, 38, 38, 38}},
        {0x3002B, {0, 0, 0, 0, 40, 40, 39, 39, 39}},    {0x3002D, {0, 0, 0, 0, 0, 0, 0, 40, 40}},
        {0x3002E, {0, 0, 0, 0, 0, 0, 0, 0, 41}},
    };
    // The hall synchronization, adjustment, mask and hall angle ids in id
    // order.
    for (uint32_t n = 0; n < 18; ++n) {
        // Covers 0x30015 to 0x30026: sub-indices 21 to 38 up to level 27, and 20 to 37 from 28 on,
        // one lower because 0x3000A is gone.
        const uint32_t old = 21 + n;
        const uint32_t moved = 20 + n;
        rows.push_back({0x30015 + n, {0, old, old, old, old, old, moved, moved, moved}});
    }
    return rows;
}

// Picks the last registered level that is not above the given one: level 26 gives column 4, the
// layout of 25, and level 54 gives column 8, that of 50. A level below 1 would end up in column 0
// too.
std::size_t RegisteredColumn(uint32_t level)
{
    std::size_t column = 0;
    for (std::size_t i = 0; i < kRegistered.size(); ++i)
        if (kRegistered[i] <= level)
            column = i;
    return column;
}

// The byte offset of a field in the image of the applied layout.
std::size_t OffsetOf(const CParameterData& block, uint32_t id)
{
    // Adds up the serial sizes of the fields ahead, where sub-index s is element s - 1 of the
    // field list. An id without a place has sub-index 0 and yields offset 0, the same as the first
    // field, so callers should ask for ids of the applied layout.
    const uint32_t sub = block.GetRequestInfo(id, true).subIndex;
    std::size_t offset = 0;
    for (uint32_t s = 1; s < sub; ++s)
        offset += SerialFieldSize(block.FieldList()[s - 1].wireType);
    return offset;
}

TEST(CurrentLoopControlBlock, LayoutsByFeatureLevel)
{
    const std::vector<LayoutRowOf> rows = ExpectedLayouts();
    // 29 rows written out and 18 from the loop.
    ASSERT_EQ(rows.size(), 47u);
    // One size per column. Dropping 0x3000A takes 2 bytes off at level 28, while the single field
    // new at level 50 adds 4.
    const std::size_t imageBytes[] = {16, 82, 82, 84, 86, 86, 84, 86, 90};
    // Goes through the levels between the registered ones and past the last, so the fallback to
    // the nearest lower layout is tested as well.
    for (uint32_t level = 1; level <= 54; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        CCurrentLoopControlData block;
        const std::size_t column = RegisteredColumn(level);
        // The call returns the level whose layout was chosen, not the one asked for: 13 gives 9.
        ASSERT_EQ(ApplyFirmwareLevel(block, level), kRegistered[column]);
        EXPECT_EQ(block.GetDataSize(CCurrentLoopControlData::kBlockId), imageBytes[column]);
        std::size_t fields = 0;
        for (const LayoutRowOf& row : rows) {
            const ParameterEntry entry = block.GetRequestInfo(row.id, true);
            EXPECT_EQ(entry.subIndex, row.sub[column]) << std::hex << row.id;
            // Ids outside the layout are queried too and must come back with address 0, the sign
            // of absence used throughout these tests.
            EXPECT_EQ(entry.address, row.sub[column] != 0 ? 0x34u : 0u) << std::hex << row.id;
            if (row.sub[column] != 0) {
                EXPECT_EQ(entry.access, 3u);
                ++fields;
            }
        }
        // The rows prove that the expected fields are present; the equal count proves that the
        // block has no others.
        EXPECT_EQ(block.FieldList().size(), fields);
        EXPECT_EQ(block.ReadEntryId(), block.WriteEntryId());
        // Reading and writing go through one entry, whose sub-index equals the number of fields: 8
        // at level 1, 41 at level 50.
        EXPECT_EQ(block.GetRequestInfo(block.ReadEntryId(), true).subIndex, fields);
    }

    // Both columns: object 0x2034 and serial index 0x34, the same
    // sub-index.
    CCurrentLoopControlData block;
    // Looks at all registered layouts directly, with no level applied to the block.
    for (const auto& [level, layout] : block.Layouts())
        for (const LayoutEntry& row : layout) {
            EXPECT_EQ(row.canObject, 0x2034u) << level;
            EXPECT_EQ(row.serialIndex, 0x34u) << level;
            EXPECT_EQ(row.canSubIndex, row.serialSubIndex) << level;
        }
    EXPECT_EQ(block.Layouts().size(), 9u);
}

TEST(CurrentLoopControlBlock, EdgesOfTheLayouts)
{
    // A drive at level 2 has the level-1 layout, sub-index 4 the flux target
    // offset.
    CCurrentLoopControlData two;
    ASSERT_EQ(ApplyFirmwareLevel(two, 2), 1u);
    ASSERT_EQ(two.FieldList().size(), 8u);
    EXPECT_EQ(two.FieldList()[3].keyNames.front(), "Flux_Target_offset");

    // At 26 sub-index 13 is the rated line frequency as a number.
    CCurrentLoopControlData late;
    ASSERT_EQ(ApplyFirmwareLevel(late, 26), 25u);
    EXPECT_EQ(late.FieldList()[12].keyNames.front(), "Rated_Line_Frequency_Variable");
    EXPECT_EQ(late.GetRequestInfo(0x3000D, true).address, 0u);

    // At 28 the rated line current follows the two 32-bit flux gains.
    CCurrentLoopControlData block;
    ASSERT_EQ(ApplyFirmwareLevel(block, 28), 28u);
    EXPECT_EQ(block.GetRequestInfo(0x3000B, true).subIndex, 10u);
    // Seven fields totalling 14 bytes lie ahead; each gain then takes 4, which gives 18 and 22.
    EXPECT_EQ(OffsetOf(block, 0x30027), 14u);
    EXPECT_EQ(OffsetOf(block, 0x30028), 18u);
    EXPECT_EQ(OffsetOf(block, 0x3000B), 22u);

    // From 27 the synchronization mode has its newer id only; both ids are
    // one value.
    for (uint32_t level : {27u, 28u, 50u}) {
        CCurrentLoopControlData b;
        ApplyFirmwareLevel(b, level);
        EXPECT_EQ(b.GetRequestInfo(0x30013, true).address, 0u) << level;
        EXPECT_EQ(b.GetRequestInfo(0x3002C, true).address, 0x34u) << level;
        uint32_t value = 0;
        // The older id has no address at these levels but still reaches the value. The second half
        // goes the other way, with a different number so that a leftover 21 cannot pass.
        ASSERT_EQ(b.SetRawValue(0x30013, 21, kUnits), kBlockOk);
        ASSERT_EQ(b.GetRawValue(0x3002C, value), kBlockOk);
        EXPECT_EQ(value, 21u);
        ASSERT_EQ(b.SetRawValue(0x3002C, 64, kUnits), kBlockOk);
        ASSERT_EQ(b.GetRawValue(0x30013, value), kBlockOk);
        EXPECT_EQ(value, 64u);
    }

    // The two flux gains without a layout: by id only, 1.0 to begin with.
    CCurrentLoopControlData fresh;
    // No level is applied here, since access by id does not depend on a layout. 0.75 is exact in
    // binary, so plain equality is enough.
    for (uint32_t id : {0x30003u, 0x30004u}) {
        double value = 0;
        ASSERT_EQ(fresh.GetDoubleValue(id, value), kBlockOk);
        EXPECT_EQ(value, 1.0);
        ASSERT_EQ(fresh.SetDoubleValue(id, 0.75, kUnits), kBlockOk);
        ASSERT_EQ(fresh.GetDoubleValue(id, value), kBlockOk);
        EXPECT_EQ(value, 0.75);
    }
}

// A project file holding the lines given.
CProjectIniFile FileOf(const std::vector<std::pair<std::string, std::string>>& lines)
{
    CProjectIniFile file;
    for (const auto& [key, value] : lines)
        file.SetValue("Current Section", key, value);
    return file;
}

TEST(CurrentLoopControlBlock, ValuesAProjectMayHold)
{
    struct Case {
        std::vector<uint32_t> levels;
        // The id under which the value is read back; it has to belong to the layout at each of the
        // levels listed.
        uint32_t id;
        std::string key;
        std::string text;
        bool accepted;
    };
    // The range of the synchronization mode depends on the level: 64 is refused up to 26 and taken
    // from 27, while 35 is still refused at 27 and taken from 28. For a refused text, choose one
    // that differs from the start value, or the final check cannot tell refusal from acceptance.
    const Case cases[] = {
        {{27}, 0x3002C, "Synchronization_Mode", "64", true},
        {{28, 50}, 0x3002C, "Synchronization_Mode", "64", true},
        {{9, 14, 25, 26}, 0x30013, "Synchronization_Mode", "64", false},
        {{3}, 0x30013, "Synchronization_Mode", "16", false},
        {{9, 25}, 0x30013, "Synchronization_Mode", "34", true},
        {{28, 31, 50}, 0x3002C, "Synchronization_Mode", "35", true},
        {{9, 25}, 0x30013, "Synchronization_Mode", "35", false},
        {{27}, 0x3002C, "Synchronization_Mode", "35", false},
        {{3, 9, 28, 50}, 0x30010, "Motor_Type", "7", false},
        {{3, 9, 28, 50}, 0x30010, "Motor_Type", "11", false},
        {{3, 50}, 0x30010, "Motor_Type", "14", true},
        {{3, 28}, 0x3001E, "Valid_Hall_State_Mask", "126", true},
        {{3, 28}, 0x3001E, "Valid_Hall_State_Mask", "63", true},
        {{3, 28}, 0x3001E, "Valid_Hall_State_Mask", "127", false},
        {{3, 28}, 0x3001E, "Valid_Hall_State_Mask", "0", false},
        {{3, 27}, 0x3000A, "Motor_Pole_Pairs", "0", false},
        {{3, 14}, 0x3000D, "Rated_Line_Frequency", "2", false},
        {{25, 50}, 0x3002A, "Rated_Line_Frequency_Variable", "0", false},
        {{25, 50}, 0x3002B, "Phase_Offset", "-32767", true},
        {{31}, 0x3002D, "Current_Limiting_Control", "3", false},
    };
    for (const Case& c : cases) {
        for (uint32_t level : c.levels) {
            SCOPED_TRACE(c.key + "=" + c.text + " at level " + std::to_string(level));
            CCurrentLoopControlData block;
            ApplyFirmwareLevel(block, level);
            // Catches a mistake in the table: an id without a place at this level would say
            // nothing about the rule being tested.
            ASSERT_NE(block.GetRequestInfo(c.id, true).address, 0u);
            CProjectIniFile file = FileOf({{c.key, c.text}});
            std::string messages;
            // The result is not checked and the messages need not be empty, because the file holds
            // a single key and the others are missing from it.
            block.ReadTextEntries(file, messages, kUnits);
            // A refused value is reported as its quoted line with a comma behind it, for example
            // "Motor_Type=7", so finding exactly this text means refusal.
            const std::string line = "\"" + c.key + "=" + c.text + "\",";
            EXPECT_EQ(messages.find(line) == std::string::npos, c.accepted) << messages;
            uint32_t word = 0;
            ASSERT_EQ(block.GetRawValue(c.id, word), kBlockOk);
            // The raw word is unsigned, so the cast is what lets -32767 match the number parsed
            // from the text.
            EXPECT_EQ(static_cast<int32_t>(word) == std::stoi(c.text), c.accepted) << word;
        }
    }

    // The alias of the synchronization mode sets it.
    CCurrentLoopControlData block;
    ApplyFirmwareLevel(block, 28);
    CProjectIniFile file = FileOf({{"S_Mode", "5"}});
    std::string messages;
    block.ReadTextEntries(file, messages, kUnits);
    EXPECT_EQ(block.synchronizationMode, 5u);
    // Finding the alias must also keep the long key from being reported as missing.
    EXPECT_EQ(messages.find("Synchronization_Mode parameter was not found"), std::string::npos) << messages;
}

// The value a save writes under a key, or "(none)".
std::string WrittenValue(CProjectIniFile& file, const std::string& key)
{
    std::vector<std::string> lines;
    if (!file.HasSection("Current Section", lines))
        return "(no section)";
    // The equals sign is part of the comparison, so a longer key that starts with the same letters
    // is passed over. The first matching line decides.
    for (const std::string& line : lines)
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return "(none)";
}

TEST(CurrentLoopControlBlock, ASaveCorrectsWhatItWrites)
{
    // All three levels have pole pairs in their layout. At 27 the synchronization mode comes from
    // its newer id but must be written under the same key.
    for (uint32_t level : {3u, 14u, 27u}) {
        SCOPED_TRACE(level);
        CCurrentLoopControlData block;
        ApplyFirmwareLevel(block, level);
        // The first three values break their rules and must be replaced; the synchronization mode
        // of 5 is valid and must be written unchanged.
        block.motorPolePairs = 0;
        block.validHallStateMask = 127;
        block.motorType = 7;
        block.synchronizationMode = 5;
        CProjectIniFile file;
        ASSERT_TRUE(block.FormatTextEntries(file, kUnits));
        EXPECT_EQ(WrittenValue(file, "Motor_Pole_Pairs"), "1");
        // The correction also reaches the block itself, so after a save the memory and the file
        // agree.
        EXPECT_EQ(block.motorPolePairs, 1u);
        EXPECT_EQ(WrittenValue(file, "Valid_Hall_State_Mask"), "255");
        EXPECT_EQ(block.validHallStateMask, 255u);
        EXPECT_EQ(WrittenValue(file, "Motor_Type"), "0");
        // Long keys only.
        EXPECT_EQ(WrittenValue(file, "Synchronization_Mode"), "5");
        EXPECT_EQ(WrittenValue(file, "S_Mode"), "(none)");
        // Not set by this test, so the start value is what gets written.
        EXPECT_EQ(WrittenValue(file, "Field_Weakening_Threshold_Speed"), "1000");
        EXPECT_EQ(WrittenValue(file, "F_W_Threshold_Speed"), "(none)");
    }
    // Without pole pairs in the layout a 0 stays.
    CCurrentLoopControlData block;
    ApplyFirmwareLevel(block, 28);
    block.motorPolePairs = 0;
    CProjectIniFile file;
    ASSERT_TRUE(block.FormatTextEntries(file, kUnits));
    EXPECT_EQ(WrittenValue(file, "Motor_Pole_Pairs"), "(none)");
    // The correction is tied to the field being saved: level 28 has no pole pairs, so neither the
    // file nor the block sees a 1.
    EXPECT_EQ(block.motorPolePairs, 0u);
}

TEST(CurrentLoopControlBlock, ResetForTheFirstProjectVersion)
{
    // Levels 1 and 31 do not have this field in their layout, yet the reset must reach it there as
    // well.
    for (uint32_t level : {1u, 31u, 50u}) {
        CCurrentLoopControlData block;
        ApplyFirmwareLevel(block, level);
        block.torqueAtCommandWindow = 7.5;
        // Version 1 has to come first: after the reset for version 0 the 7.5 would be gone, and
        // there would be nothing left to show that version 1 keeps it.
        block.ResetValues(1);
        EXPECT_EQ(block.torqueAtCommandWindow, 7.5) << level;
        block.ResetValues(0);
        EXPECT_EQ(block.torqueAtCommandWindow, 100.0) << level;
    }
}

TEST(CurrentLoopControlBlock, StartValues)
{
    // No level is applied, so these are the values straight from construction, including those of
    // ids that belong to different layouts.
    CCurrentLoopControlData block;
    struct Start {
        uint32_t id;
        // A double holds the whole numbers of the second table exactly, so one type serves both
        // tables.
        double value;
    };
    // The hexadecimal literal is exactly 1/16384, with no decimal rounding in the expected value.
    const Start doubles[] = {
        {0x30000, 1.0},     {0x30001, 0.05}, {0x30002, 0.0}, {0x30005, 0.0},   {0x3000B, 0.05},
        {0x3000C, 0x1p-14}, {0x30027, 0.05}, {0x30028, 1.0}, {0x3002E, 100.0},
    };
    for (const Start& s : doubles) {
        // No start value in the table is -1, so a call that reports success without storing
        // anything fails. The 0xFFFF below does the same for the words.
        double value = -1;
        ASSERT_EQ(block.GetDoubleValue(s.id, value), kBlockOk);
        EXPECT_EQ(value, s.value) << std::hex << s.id;
    }
    const Start words[] = {
        {0x30007, 2000}, {0x30009, 8000},  {0x3000A, 1},    {0x3000D, 0},    {0x3000E, 2900}, {0x3000F, 1000},
        {0x30012, 3},    {0x3002C, 6},     {0x30014, 1250}, {0x3001A, 3640}, {0x3001B, 1820}, {0x3001C, 1},
        {0x3001E, 255},  {0x30026, 16380}, {0x30029, 0},    {0x3002A, 60},   {0x3002B, 0},    {0x3002D, 0},
    };
    for (const Start& s : words) {
        uint32_t value = 0xFFFF;
        ASSERT_EQ(block.GetRawValue(s.id, value), kBlockOk);
        EXPECT_EQ(value, s.value) << std::hex << s.id;
    }
}

}  // namespace
