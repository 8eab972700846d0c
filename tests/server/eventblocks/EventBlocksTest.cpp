// The five event-handling blocks: their layouts per feature level as the
// firmware feature table chooses them, both address columns, packing in
// sub-index order, the start values and the reads the project migration uses.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/CanLinkLevels.h"
#include "tests/server/eventblocks/EventBlocks.h"

namespace {

using namespace eventblocks;

// Checks the five blocks through their common CParameterData interface, driven mostly by a table
// of drive levels and expected layouts. A typical test makes a fresh block, applies a level to it
// and only then looks at rows or packs, because the level decides which members have an address.
// Sub-index and position in the image are tied together: sub-index n is the 16-bit word n - 1.
// Later tests turn to what does not depend on rows, such as start values and the getters the
// migration uses. The tests share constant tables and this unit table, while blocks are made anew.
const UnitScalingTable kUnits;

// One drive level with the layout expected for it. `level` goes into the apply call and `chosen`
// must come back. The two differ where a block has no registration for the drive's own level: 23
// gives 22 for the response times, and 53 gives 25 for the maximum recoveries.
struct LevelCase {
    Kind kind;
    uint32_t level;       // the drive's feature level
    uint32_t chosen;      // the registered level the feature table picks
    std::size_t fields;   // 16-bit fields of the block's message
    uint32_t entryIndex;  // member at the last sub-index: read and write entry
};

// The member in the last row need not have the highest number: at level 4 the event actions end
// with 0x05 in row 35. Where the two levels of a row differ, the chosen one is the highest level
// below the drive's that this table shows as registered for the block.
const LevelCase kLevelCases[] = {
    {kResponseTime, 1, 1, 35, 0x22},
    {kResponseTime, 2, 2, 32, 0x22},
    {kResponseTime, 4, 4, 34, 0x24},
    {kResponseTime, 6, 6, 35, 0x25},
    {kResponseTime, 12, 12, 34, 0x25},
    {kResponseTime, 22, 22, 34, 0x25},
    {kResponseTime, 23, 22, 34, 0x25},
    {kResponseTime, 24, 24, 34, 0x25},
    {kResponseTime, 25, 25, 35, 0x2B},
    {kResponseTime, 50, 50, 35, 0x2B},
    {kResponseTime, 54, 50, 35, 0x2B},
    {kTimeoutWindow, 1, 1, 35, 0x22},
    {kTimeoutWindow, 4, 4, 37, 0x24},
    {kTimeoutWindow, 6, 6, 38, 0x25},
    {kTimeoutWindow, 12, 12, 33, 0x25},
    {kTimeoutWindow, 22, 22, 33, 0x25},
    {kTimeoutWindow, 23, 22, 33, 0x25},
    {kTimeoutWindow, 24, 24, 33, 0x25},
    {kTimeoutWindow, 25, 25, 34, 0x28},
    {kTimeoutWindow, 50, 50, 34, 0x28},
    {kRecoveryTime, 1, 1, 38, 0x27},
    {kRecoveryTime, 4, 4, 40, 0x29},
    {kRecoveryTime, 6, 6, 42, 0x2B},
    {kRecoveryTime, 12, 12, 34, 0x2B},
    {kRecoveryTime, 22, 22, 34, 0x2B},
    {kRecoveryTime, 24, 24, 34, 0x2B},
    {kRecoveryTime, 25, 25, 35, 0x2E},
    {kRecoveryTime, 50, 50, 35, 0x2E},
    {kRecoveryTime, 54, 50, 35, 0x2E},
    {kMaximumRecoveries, 1, 1, 43, 0x2B},
    {kMaximumRecoveries, 4, 4, 46, 0x2E},
    {kMaximumRecoveries, 6, 6, 47, 0x2F},
    {kMaximumRecoveries, 12, 12, 41, 0x2F},
    {kMaximumRecoveries, 22, 22, 41, 0x2F},
    {kMaximumRecoveries, 24, 24, 41, 0x2F},
    {kMaximumRecoveries, 25, 25, 42, 0x32},
    {kMaximumRecoveries, 53, 25, 42, 0x32},
    {kMaximumRecoveries, 54, 54, 43, 0x33},
    {kAction, 1, 1, 31, 0x27},
    {kAction, 4, 4, 35, 0x05},
    {kAction, 6, 6, 47, 0x33},
    {kAction, 11, 11, 49, 0x35},
    {kAction, 12, 12, 49, 0x35},
    {kAction, 22, 22, 48, 0x35},
    {kAction, 23, 22, 48, 0x35},
    {kAction, 24, 24, 49, 0x35},
    {kAction, 25, 25, 49, 0x39},
    {kAction, 54, 25, 49, 0x39},
};

// Members that no layout holds.
const std::map<Kind, std::vector<uint32_t>> kNeverAddressed = {
    {kAction, {0x0B, 0x0D, 0x0E, 0x0F}},
    {kRecoveryTime, {0x1E, 0x1F}},
    {kMaximumRecoveries, {0x24}},
};

// Names the table row in a failure message, for example "recovery time at level 25", since one
// loop runs through all rows.
std::string Trace(const LevelCase& c)
{
    return std::string(Info(c.kind).name) + " at level " + std::to_string(c.level);
}

// Joins two bytes with the low one first: 0xEC, 0x03 gives 0x03EC, which is 1004. `field` counts
// from 0 and is not checked, so callers must first make sure that the image has 2 * (field + 1)
// bytes.
uint32_t Word(const ByteList& image, std::size_t field)
{
    return image[2 * field] | (image[2 * field + 1] << 8);
}

// Applies each level once over the serial link and once over CAN, then walks both entry maps side
// by side. The layout must agree in everything but the address column. Collecting the sub-indices
// in a set shows duplicates at once and gaps at the end.
TEST(EventBlocks, EachLevelHasItsFieldsEntriesAndBothAddressColumns)
{
    for (const LevelCase& c : kLevelCases) {
        SCOPED_TRACE(Trace(c));
        const KindInfo& info = Info(c.kind);
        auto serial = Make(c.kind);
        ASSERT_EQ(ApplyFirmwareLevel(*serial, c.level), c.chosen);
        // The entry map keeps its full size at each level. A layout only gives or withholds
        // addresses, so members without a row must still be found here.
        EXPECT_EQ(serial->Entries().size(), info.members);
        EXPECT_EQ(serial->FieldList().size(), c.fields);
        EXPECT_EQ(serial->ReadEntryId(), info.firstId + c.entryIndex);
        EXPECT_EQ(serial->WriteEntryId(), info.firstId + c.entryIndex);
        // Packing the entry at the last sub-index takes in the whole message, two bytes a field:
        // 35 fields make 70 bytes.
        EXPECT_EQ(serial->PackValues(serial->ReadEntryId(), kUnits).size(), 2 * c.fields);

        auto can = Make(c.kind);
        ASSERT_EQ(ApplyFirmwareLevelOverCan(*can, c.level), c.chosen);
        std::set<uint32_t> subs;
        for (const auto& [id, entry] : serial->Entries()) {
            SCOPED_TRACE(id);
            const ParameterEntry& other = can->Entries().at(id);
            // Address 0 marks a member without a row at this level. It must be so on both links
            // and leave no project keys behind, and the checks below do not apply to it.
            if (entry.address == 0) {
                EXPECT_EQ(other.address, 0u);
                EXPECT_TRUE(entry.binding.keyNames.empty());
                continue;
            }
            // The serial column holds just the low byte of the object number, CAN the full number:
            // 0x64 against 0x2064 for the response times.
            EXPECT_EQ(entry.address, info.object & 0xFF);
            EXPECT_EQ(other.address, info.object);
            EXPECT_EQ(other.subIndex, entry.subIndex);
            // insert() reports false in `second` when the sub-index is already there, which would
            // mean two members claiming one word of the message.
            EXPECT_TRUE(subs.insert(entry.subIndex).second) << "sub-index " << entry.subIndex << " twice";
            EXPECT_EQ(entry.access, 3u);
            EXPECT_EQ(entry.firstBit, 16u);
            EXPECT_EQ(entry.lastBit, 16u);
            EXPECT_EQ(entry.binding.section, "Event Handling Section");
            EXPECT_EQ(entry.binding.wireType, 1u);
            EXPECT_EQ(entry.binding.memberType, 1u);
            EXPECT_EQ(entry.binding.validation, c.kind == kAction ? 3u : 1u);
            // Event actions are checked against a list of accepted codes, not a range, so a lower
            // bound of 0 is expected of the other four blocks alone.
            if (c.kind != kAction) {
                EXPECT_EQ(entry.binding.minimum.AsUint32(), 0u);
            }
        }
        // The count and the largest value work together. With 35 different sub-indices counted
        // from 1 and 35 as the largest, no number between can be left out, so the message has no
        // holes.
        EXPECT_EQ(subs.size(), c.fields);
        if (!subs.empty()) {
            EXPECT_EQ(*subs.rbegin(), c.fields);
        }
        // Blocks without an entry in the map have no such members, and the check is skipped for
        // them.
        if (auto never = kNeverAddressed.find(c.kind); never != kNeverAddressed.end()) {
            for (uint32_t index : never->second) {
                EXPECT_EQ(serial->Entries().at(info.firstId + index).address, 0u) << index;
            }
        }
    }
}

// The upper bound belongs to the row and so changes with the level. The event actions are left out
// because they have accepted codes instead of a range.
TEST(EventBlocks, RangeMaximumFollowsTheLevel)
{
    struct Case {
        Kind kind;
        uint32_t level;
        uint32_t maximum;
    };
    // The two blocks narrow to 32767 at different levels: the time-out windows at 25, the recovery
    // times only at 50, which is why recovery times appear here with 65535 at 25.
    const Case cases[] = {
        {kResponseTime, 1, 65535},   {kResponseTime, 54, 65535},  {kTimeoutWindow, 22, 65535},
        {kTimeoutWindow, 24, 65535}, {kTimeoutWindow, 25, 32767}, {kTimeoutWindow, 50, 32767},
        {kRecoveryTime, 25, 65535},  {kRecoveryTime, 50, 32767},  {kMaximumRecoveries, 54, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Info(c.kind).name) + " at level " + std::to_string(c.level));
        auto block = Make(c.kind);
        ApplyFirmwareLevel(*block, c.level);
        for (const auto& [id, entry] : block->Entries())
            if (entry.address != 0) {
                EXPECT_EQ(entry.binding.maximum.AsUint32(), c.maximum) << id;
            }
    }
}

// The entry at `sub`, or 0.
uint32_t IdAtSub(const CParameterData& block, uint32_t sub)
{
    // Members without an address are passed over, so a sub-index they may still carry cannot
    // match. The first hit is enough because addressed sub-indices are unique within a level.
    for (const auto& [id, entry] : block.Entries())
        if (entry.address != 0 && entry.subIndex == sub)
            return id;
    // 0 cannot be mistaken for a member, since the lowest code of the five blocks is 0x280000.
    return 0;
}

// Checks first that two pairs of levels have equal rows, then single rows where neighbouring
// levels or spellings are easily confused, and last a member that lost its row and a member with
// several names.
TEST(EventBlocks, SubIndexExamples)
{
    // Level 24 has the rows of level 12 in every block, level 23 those of 22.
    for (int k = 0; k < kKindCount; ++k) {
        const Kind kind = static_cast<Kind>(k);
        SCOPED_TRACE(Info(kind).name);
        // Each pair is a level and the one it must equal. For the response times 24 returns to the
        // rows of 12 although 22 lies between them, so the layouts do not simply build on one
        // another.
        for (const auto& [level, same] : {std::pair{24u, 12u}, std::pair{23u, 22u}}) {
            auto a = Make(kind);
            auto b = Make(kind);
            ApplyFirmwareLevel(*a, level);
            ApplyFirmwareLevel(*b, same);
            for (const auto& [id, entry] : a->Entries()) {
                const ParameterEntry& other = b->Entries().at(id);
                EXPECT_EQ(entry.address, other.address) << level << " " << id;
                EXPECT_EQ(entry.subIndex, other.subIndex) << level << " " << id;
                EXPECT_EQ(entry.binding.keyNames, other.binding.keyNames) << level << " " << id;
            }
        }
    }

    struct Case {
        Kind kind;
        uint32_t level;
        uint32_t sub;
        uint32_t index;  // the member at that sub-index
        const char* key;
    };
    // Rows do not follow member numbers: at level 1, sub-indices 18, 19 and 20 hold members 0x16,
    // 0x12 and 0x11. A row can also change hands, as sub-index 4 of the response times goes from
    // 0x04 to 0x29 at level 22 and back at 24. The two recovery time rows differ in the spelling
    // of the key alone.
    const Case cases[] = {
        {kResponseTime, 2, 4, 0x04, "Response_Time_User_Digital_Input_Inhibit"},
        {kResponseTime, 22, 4, 0x29, "Response_Time_User_Disable"},
        {kResponseTime, 24, 4, 0x04, "Response_Time_User_Digital_Input_Inhibit"},
        {kResponseTime, 1, 18, 0x16, "Response_Time_Command_Profiler_Active"},
        {kResponseTime, 1, 19, 0x12, "Response_Time_At_Command"},
        {kResponseTime, 1, 20, 0x11, "Response_Time_Zero_Speed"},
        {kResponseTime, 12, 12, 0x26, "Response_Time_Motor_Over_Speed"},
        {kMaximumRecoveries, 4, 46, 0x2E, "Maximum_Recoveries_Homing_Complete"},
        {kMaximumRecoveries, 1, 8, 0x15, "Maximum_Recoveries_Phase_Detection_Failure"},
        {kTimeoutWindow, 12, 11, 0x0B, "Time-out_Window_User_Digital_Input_Dynamic_Brake"},
        {kTimeoutWindow, 22, 11, 0x27, "Time-out_Window_User_Aux_Disable"},
        {kRecoveryTime, 25, 35, 0x2E, "Recovery_Time_Pwm_AndDirection_Broken_Wire"},
        {kRecoveryTime, 50, 35, 0x2E, "Recovery_Time_Pwm_And_Direction_Broken_Wire"},
        {kAction, 12, 47, 0x33, "Event_Action_Phase_Detect_Fault"},
        {kAction, 22, 46, 0x33, "Event_Action_Phase_Detect_Fault"},
        {kAction, 22, 43, 0x36, "Event_Action_Commanded_Disable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at level " + std::to_string(c.level));
        auto block = Make(c.kind);
        ApplyFirmwareLevel(*block, c.level);
        // Looks the member up by position first, then its first name by code, so a wrong order and
        // a wrong key fail separately.
        EXPECT_EQ(IdAtSub(*block, c.sub), Id(c.kind, c.index));
        EXPECT_EQ(block->Entries().at(Id(c.kind, c.index)).binding.keyNames.front(), c.key);
    }

    CFaultRetryParamData recoveries;
    ApplyFirmwareLevel(recoveries, 12);
    // This member is the last row, sub-index 46, at level 4. At level 12 it is still in the map
    // but has neither address nor name.
    EXPECT_EQ(recoveries.Entries().at(0x2B002E).address, 0u);
    EXPECT_TRUE(recoveries.Entries().at(0x2B002E).binding.keyNames.empty());

    // Several names: the first is written, the others are read.
    CFaultHandlerDelayParamData delays;
    ApplyFirmwareLevel(delays, 25);
    const KeyNames& names = delays.Entries().at(0x350005).binding.keyNames;
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Response_Time_Positive_Limit");
    EXPECT_EQ(names[2], "Response_Time_Positive_Torwue_Inhibit");
}

// Sends a block through its image into a second one. Each member gets a value derived from its own
// code, so a swapped pair of words shows up as a wrong number rather than passing unnoticed.
TEST(EventBlocks, ImagesCarryTheMembersInSubIndexOrder)
{
    for (const LevelCase& c : kLevelCases) {
        SCOPED_TRACE(Trace(c));
        const KindInfo& info = Info(c.kind);
        auto sent = Make(c.kind);
        ApplyFirmwareLevel(*sent, c.level);
        // The low 16 bits of a code are the member index, so 0x350022 gets 1034. Members without a
        // row are set too, which later shows whether they leak into the receiver.
        for (const auto& [id, entry] : sent->Entries())
            ASSERT_EQ(sent->SetRawValue(id, 1000 + (id & 0xFFFF), kUnits), kBlockOk);
        // 16 bits on the wire: a larger member saturates.
        ASSERT_EQ(sent->SetRawValue(IdAtSub(*sent, 1), 70000, kUnits), kBlockOk);
        const ByteList image = sent->PackValues(sent->ReadEntryId(), kUnits);
        ASSERT_EQ(image.size(), 2 * c.fields);
        // Cutting 70000 down to its low 16 bits would give 4464 here, so this tells saturation
        // from wrap-around.
        EXPECT_EQ(Word(image, 0), 65535u);
        // Starts at 2 because the first row holds the saturated value. Sub-indices count from 1
        // and words from 0, hence sub - 1.
        for (uint32_t sub = 2; sub <= c.fields; ++sub)
            EXPECT_EQ(Word(image, sub - 1), 1000 + (IdAtSub(*sent, sub) & 0xFFFF)) << sub;

        // A single id travels with the rows up to its own.
        const uint32_t middle = IdAtSub(*sent, 5);
        // Five rows of two bytes are the first 10 bytes. The size check above makes sure that the
        // image is long enough for this range.
        EXPECT_EQ(sent->PackValues(middle, kUnits), ByteList(image.begin(), image.begin() + 10));

        auto received = Make(c.kind);
        ApplyFirmwareLevel(*received, c.level);
        ASSERT_EQ(received->UnpackValues(image, info.firstId | 0x40000000u, 0, kUnits), kBlockOk);
        for (const auto& [id, entry] : received->Entries()) {
            uint32_t got = 0;
            uint32_t initial = 0;
            received->GetRawValue(id, got);
            // A new block supplies the start value for comparison, since `received` has already
            // been filled.
            Make(c.kind)->GetRawValue(id, initial);
            // The sender held 1000 and more in these members, so finding the start value proves
            // that unpacking left them alone.
            if (entry.address == 0) {
                EXPECT_EQ(got, initial) << id;
            } else if (entry.subIndex == 1) {
                // The receiver gets what was on the wire; the 70000 of the sender cannot be
                // recovered from it.
                EXPECT_EQ(got, 65535u);
            } else {
                EXPECT_EQ(got, 1000 + (id & 0xFFFF)) << id;
            }
        }
    }
}

// Writes and reads these members by code and packs the block before and after. Equal images mean
// that the members can change without altering what goes to the drive.
TEST(EventBlocks, MembersInNoLayoutAreReachedByCodeOnly)
{
    for (const auto& [kind, indices] : kNeverAddressed) {
        SCOPED_TRACE(Info(kind).name);
        for (uint32_t level : {1u, 4u, 6u, 11u, 12u, 22u, 25u, 50u, 54u}) {
            auto block = Make(kind);
            ApplyFirmwareLevel(*block, level);
            // Must be taken before the members are set, or the comparison at the end would have
            // nothing unchanged to compare with.
            const ByteList before = block->PackValues(block->ReadEntryId(), kUnits);
            for (uint32_t index : indices) {
                ASSERT_EQ(block->SetRawValue(Id(kind, index), 0x1234, kUnits), kBlockOk);
                uint32_t value = 0;
                ASSERT_EQ(block->GetRawValue(Id(kind, index), value), kBlockOk);
                EXPECT_EQ(value, 0x1234u);
            }
            EXPECT_EQ(block->PackValues(block->ReadEntryId(), kUnits), before) << level;
        }
    }
}

// Members whose start value is not 0, by member index.
const std::map<Kind, std::map<uint32_t, uint32_t>> kStartValues = {
    {kResponseTime, {{0x00, 100},   {0x01, 50},    {0x04, 10},    {0x05, 10},    {0x06, 10},    {0x07, 100},
                     {0x08, 1000},  {0x09, 50},    {0x0A, 50},    {0x0B, 50},    {0x0C, 50},    {0x0D, 1},
                     {0x10, 10},    {0x11, 32768}, {0x12, 32768}, {0x13, 32768}, {0x14, 32768}, {0x15, 32768},
                     {0x16, 32768}, {0x17, 32768}, {0x18, 32768}, {0x19, 32768}, {0x1A, 32768}, {0x1B, 32768},
                     {0x1C, 32768}, {0x26, 32768}, {0x27, 32768}, {0x28, 32768}, {0x29, 10}}},
    {kTimeoutWindow,
     {{0x00, 25}, {0x01, 1},  {0x02, 10}, {0x03, 10}, {0x04, 10},  {0x05, 100}, {0x06, 10000}, {0x07, 50},
      {0x08, 50}, {0x09, 50}, {0x0A, 50}, {0x0B, 50}, {0x0D, 100}, {0x0E, 10},  {0x0F, 10},    {0x10, 10},
      {0x11, 10}, {0x12, 10}, {0x13, 10}, {0x1B, 10}, {0x1C, 10},  {0x1D, 10},  {0x1E, 10},    {0x1F, 10},
      {0x20, 10}, {0x21, 10}, {0x22, 10}, {0x23, 10}, {0x26, 10},  {0x27, 50}}},
    {kRecoveryTime, {{0x00, 100}, {0x07, 5}, {0x08, 5}, {0x10, 10}}},
    {kMaximumRecoveries,
     {{0x00, 1},     {0x01, 1},     {0x02, 1},     {0x03, 1},     {0x04, 65535}, {0x05, 1},     {0x06, 1},
      {0x08, 1},     {0x11, 32768}, {0x13, 10},    {0x14, 65535}, {0x15, 10},    {0x16, 10},    {0x17, 10},
      {0x18, 10},    {0x19, 10},    {0x1A, 10},    {0x1B, 10},    {0x1C, 65535}, {0x1E, 65535}, {0x1F, 65535},
      {0x20, 65535}, {0x21, 65535}, {0x22, 65535}, {0x23, 65535}, {0x24, 65535}, {0x25, 65535}, {0x26, 65535},
      {0x27, 65535}, {0x28, 65535}, {0x29, 65535}, {0x2A, 65535}, {0x2B, 65535}, {0x2C, 65535}, {0x2D, 65535},
      {0x2E, 65535}, {0x30, 1},     {0x32, 65535}}},
    {kAction,
     {{0x00, 1}, {0x02, 1}, {0x03, 1}, {0x04, 2},  {0x05, 3}, {0x0D, 5}, {0x0E, 4}, {0x0F, 4}, {0x10, 1}, {0x11, 1},
      {0x18, 1}, {0x19, 1}, {0x1A, 1}, {0x1B, 1},  {0x2A, 1}, {0x2B, 1}, {0x2C, 1}, {0x2D, 1}, {0x2E, 1}, {0x2F, 1},
      {0x30, 1}, {0x31, 4}, {0x32, 4}, {0x33, 15}, {0x34, 2}, {0x35, 3}, {0x36, 1}, {0x37, 1}, {0x38, 4}, {0x39, 1}}},
};

// Applies no level, so the values seen are those of construction. The table lists non-zero values
// only: response time 0x00 must be 100, while 0x02, which is not listed, must be 0.
TEST(EventBlocks, StartValues)
{
    for (const auto& [kind, values] : kStartValues) {
        SCOPED_TRACE(Info(kind).name);
        auto block = Make(kind);
        for (const auto& [id, entry] : block->Entries()) {
            uint32_t value = 0;
            ASSERT_EQ(block->GetRawValue(id, value), kBlockOk);
            const auto expected = values.find(id & 0xFFFF);
            EXPECT_EQ(value, expected == values.end() ? 0u : expected->second) << std::hex << id;
        }
    }
}

// The getters must follow fixed member codes and not rows, so that the migration gets the same
// members at each level tried here.
TEST(EventBlocks, MigrationReadsTheirMembersWhateverTheLayout)
{
    CFaultElapsedTimeData windows;
    ApplyFirmwareLevel(windows, 22);
    EXPECT_EQ(windows.GetInhibitTimeoutWindow(), 10u);
    EXPECT_EQ(windows.GetDynamicBrakeTimeoutWindow(), 50u);
    ASSERT_EQ(windows.SetRawValue(0x310002, 7, kUnits), kBlockOk);
    // At level 22 sub-index 11 belongs to member 0x27, not to 0x0B as at level 12. The getter must
    // still return 0x0B.
    ASSERT_EQ(windows.SetRawValue(0x31000B, 8, kUnits), kBlockOk);
    EXPECT_EQ(windows.GetInhibitTimeoutWindow(), 7u);
    EXPECT_EQ(windows.GetDynamicBrakeTimeoutWindow(), 8u);

    // A fresh block for each level starts again at 0. The different values 11 and 12 would expose
    // two getters that read each other's member.
    for (uint32_t level : {1u, 12u, 22u, 50u}) {
        SCOPED_TRACE(level);
        CFaultRecoveryTimeData times;
        ApplyFirmwareLevel(times, level);
        EXPECT_EQ(times.GetInhibitRecoveryTime(), 0u);
        ASSERT_EQ(times.SetRawValue(0x300004, 11, kUnits), kBlockOk);
        ASSERT_EQ(times.SetRawValue(0x30000F, 12, kUnits), kBlockOk);
        EXPECT_EQ(times.GetInhibitRecoveryTime(), 11u);
        EXPECT_EQ(times.GetBrakeRecoveryTime(), 12u);
    }

    // The user inhibit action has no row at level 22 and still counts.
    CFaultHandlerParamData actions;
    ApplyFirmwareLevel(actions, 22);
    EXPECT_EQ(actions.Entries().at(0x280003).address, 0u);
    // The member starts at 1, which does not count as extended; setting it to 8 turns the answer
    // over even without a row.
    EXPECT_FALSE(actions.UsesExtendedEventActions());
    ASSERT_EQ(actions.SetRawValue(0x280003, 8, kUnits), kBlockOk);
    EXPECT_TRUE(actions.UsesExtendedEventActions());
}

}  // namespace
