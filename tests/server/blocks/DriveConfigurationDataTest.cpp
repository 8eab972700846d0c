/*
 * Checks a configuration block whose codes, keys, validation and image order change with the
 * firmware level. A table of cases states what a code must look like in one layout, and the other
 * tests cover storage shared between codes, start values, resets and the packing of words. Each
 * test applies a layout before it looks at entries or images, because addresses and sub-indexes
 * come from that layout. Codes are offsets from kBase, and an entry with address 0 is not part of
 * the current layout.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "server/blocks/DriveConfigurationData.h"

namespace {
namespace drive_configuration_data_test {

const UnitScalingTable kNoUnits;
constexpr uint32_t kBase = 0x2F0000;

// Both ends are inclusive, and values are appended in the order given, with no sorting and no
// removal of repeats: {30, 30}, {19, 19}, {18, 18} gives 30, 19, 18. A span whose first exceeds
// its last adds nothing.
std::vector<uint32_t> Expand(std::initializer_list<std::pair<uint32_t, uint32_t>> spans)
{
    std::vector<uint32_t> values;
    for (const auto& [first, last] : spans)
        for (uint32_t v = first; v <= last; ++v)
            values.push_back(v);
    return values;
}

// The kind decides which members count. Kind 1 compares minimum and maximum and ignores accepted;
// kind 3 compares accepted and ignores the two limits, which its rows write as 0.
struct CheckCase {
    uint32_t level;  // registered level
    uint32_t code;
    std::vector<std::string> keys;
    uint32_t kind;  // 1 range, 3 accepted list
    uint32_t minimum;
    uint32_t maximum;
    std::vector<uint32_t> accepted;  // kind 3, in stored order
};

// The keys and the validation of one code in one layout, as the drive's
// project files rely on them. Ranges as pairs of {first, last}.
const std::vector<CheckCase>& CheckCases()
{
    const auto list = [](std::initializer_list<std::pair<uint32_t, uint32_t>> s) { return Expand(s); };
    // Built on the first call and kept, so the returned reference stays valid. The order of
    // accepted values is part of the expectation: {0, 1}, {8, 11}, {20, 28}, {30, 30}, {19, 19},
    // {18, 18} must be stored as 0, 1, 8 to 11, 20 to 28, 30, 19, 18.
    static const std::vector<CheckCase> cases = {
        {1, 0x00, {"Current_Loop_Source"}, 3, 0, 0, list({{0, 7}, {18, 30}})},
        {1, 0x0C, {"Bi-quad_6_Input"}, 3, 0, 0, list({{0, 7}, {18, 30}})},
        {3, 0x0E, {"Current_Limit_Source", "C_LMT_S"}, 3, 0, 0, list({{0, 7}, {18, 31}})},
        {3, 0x07, {"Bi-quad_1_Input", "B4_1_In"}, 3, 0, 0, list({{0, 7}, {18, 31}})},
        {8, 0x10, {"S Curve Source"}, 3, 0, 0, list({{0, 7}, {18, 31}})},
        {10, 0x10, {"S Curve Source"}, 3, 0, 0, list({{0, 7}, {18, 31}})},
        {10, 0x11, {"P_H_A"}, 1, 0, 7, {}},
        {20, 0x10, {"S Curve Source", "S_C"}, 3, 0, 0, list({{0, 7}, {18, 31}, {33, 33}})},
        {20, 0x12, {"D_B"}, 3, 0, 0, list({{0, 7}, {18, 31}, {33, 33}})},
        {20, 0x0F, {"Flux Reference Current Loop", "F_R_C_L"}, 3, 0, 0, list({{0, 7}, {18, 31}, {33, 33}})},
        {21, 0x0E, {"C_LMT_S"}, 3, 0, 0, list({{0, 1}, {8, 11}, {20, 28}, {30, 30}})},
        {21, 0x0D, {"C_A_S"}, 3, 0, 0, {1, 2}},
        {35, 0x0F, {"F_R_C_L"}, 3, 0, 0, {1, 31}},
        {21, 0x27, {"D_C_M"}, 1, 0, 65535, {}},
        {27, 0x13, {"V_L_F_C"}, 3, 0, 0, list({{4, 4}, {8, 11}, {20, 30}})},
        {32, 0x16, {"V_L_F_P"}, 3, 0, 0, list({{4, 4}, {8, 11}, {20, 30}, {34, 34}})},
        {40, 0x1A, {"P_L_F_P"}, 3, 0, 0, list({{7, 11}, {18, 18}, {20, 28}, {30, 30}})},
        {26, 0x1B, {"C_S_C"}, 3, 0, 0, list({{0, 1}, {8, 11}, {20, 28}, {30, 30}, {19, 19}, {18, 18}})},
        {27, 0x1E, {"C_S_P"}, 3, 0, 0, list({{0, 1}, {8, 11}, {20, 28}, {30, 30}, {19, 19}, {18, 18}, {16, 17}})},
        {21, 0x1F, {"P_S_C"}, 3, 0, 0, list({{0, 5}})},
        {21, 0x21, {"P_S_V"}, 3, 0, 0, list({{0, 3}})},
        {26, 0x26, {"P_S_P_E"}, 3, 0, 0, list({{0, 13}})},
        {26, 0x24, {"P_S_T_E"}, 3, 0, 0, list({{0, 3}, {8, 11}})},
        {45, 0x3C, {"B_P_I_P"}, 1, 0, 63, {}},
        {32, 0x3D, {"S_N_S_C"}, 3, 0, 0, list({{0, 1}, {8, 11}, {20, 28}, {30, 30}, {19, 19}, {18, 18}})},
        {27, 0x41, {"P_S_C_E"}, 3, 0, 0, list({{0, 31}})},
        {27, 0x43, {"P_S_V_E"}, 3, 0, 0, list({{0, 3}, {8, 11}, {16, 18}, {20, 27}, {30, 30}})},
        {27, 0x44, {"P_S_P_E"}, 3, 0, 0, list({{0, 13}, {16, 18}, {20, 27}, {30, 30}})},
        {45, 0x45, {"D_C_T_C_O_S"}, 3, 0, 0, list({{0, 1}, {8, 11}, {20, 27}, {30, 30}, {18, 18}, {35, 36}})},
        {40, 0x46, {"D_C_V_O_S"}, 3, 0, 0, list({{0, 1}, {8, 11}, {20, 27}, {30, 30}, {18, 18}, {37, 37}})},
        {48, 0x11, {"P_H_A"}, 1, 0, 63, {}},
        {48, 0x01, {"M_T_F"}, 1, 0, 65535, {}},
        {52, 0x63, {"D_C_D_I_C_A"}, 1, 0, 65535, {}},
        {48, 0x4E, {"C_S_C1"}, 1, 0, 65535, {}},
        {52, 0x5C, {"S_N_O_S_C1"}, 1, 0, 63, {}},
        {48, 0x5D, {"D_C_T_C_O_S_C0"}, 3, 0, 0, list({{0, 1}, {8, 11}, {20, 27}, {30, 30}, {18, 18}, {35, 36}})},
        {52,
         0x60,
         {"D_C_V_O_S_C1"},
         3,
         0,
         0,
         list({{0, 1}, {8, 11}, {20, 27}, {30, 30}, {18, 18}, {37, 37}, {16, 17}})},
        {48,
         0x61,
         {"D_C_P_O_S_C0"},
         3,
         0,
         0,
         list({{0, 1}, {8, 11}, {20, 27}, {30, 30}, {18, 18}, {16, 16}, {19, 19}, {17, 17}})},
    };
    return cases;
}

TEST(DriveConfigurationData, KeysAndValidationListsPerLayout)
{
    // One block serves all rows, and the rows go down as well as up in level (35, then 21), so
    // each layout must replace the keys and validation left by the one before.
    CDriveConfigurationData block;
    for (const CheckCase& c : CheckCases()) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " code " << std::hex << c.code);
        block.ApplySectionLayout(c.level, true);
        const ParameterEntry& entry = block.Entries().at(kBase + c.code);
        // An inactive code can still have an entry, with address 0, so finding it with at() does
        // not prove that it is active. Failing here ends the test and the remaining rows are not
        // checked.
        ASSERT_NE(entry.address, 0u);
        const ParameterBinding& b = entry.binding;
        EXPECT_EQ(b.section, "Control Loops Configuration Section");
        // The whole list is compared, so an extra key, a missing alias or a changed order fails.
        EXPECT_EQ(std::vector<std::string>(b.keyNames.begin(), b.keyNames.end()), c.keys);
        EXPECT_EQ(entry.blockTransfer, 1);
        EXPECT_EQ(b.validation, c.kind);
        if (c.kind == 1) {
            EXPECT_EQ(b.minimum.AsUint32(), c.minimum);
            EXPECT_EQ(b.maximum.AsUint32(), c.maximum);
        } else {
            std::vector<uint32_t> accepted;
            for (const ValueCell& v : b.listValues)
                accepted.push_back(v.AsUint32());
            EXPECT_EQ(accepted, c.accepted);
        }
    }
}

TEST(DriveConfigurationData, EveryActiveCodeHasKeysAndAValidation)
{
    CDriveConfigurationData block;
    std::vector<uint32_t> levels;
    block.ListSectionTables(levels);
    // These are the registered levels in ascending order. When a layout table is added, its level
    // must be added here, and the loop below then covers it.
    EXPECT_EQ(levels, (std::vector<uint32_t>{1, 3, 8, 10, 20, 21, 26, 27, 32, 35, 40, 45, 48, 52}));
    for (uint32_t level : levels) {
        block.ApplySectionLayout(level, true);
        for (const auto& [id, entry] : block.Entries()) {
            if (entry.address == 0)
                continue;
            EXPECT_FALSE(entry.binding.keyNames.empty()) << level << ' ' << std::hex << id;
            EXPECT_TRUE(entry.binding.validation == 1 || entry.binding.validation == 3)
                << level << ' ' << std::hex << id;
        }
    }
}

TEST(DriveConfigurationData, SharedSlotsFollowTheFirmwareLevel)
{
    // Codes from different layouts can name one stored slot. Nothing is packed or unpacked between
    // the layouts, so a 5 written through 0x1F and read through 0x41 shows both that the slot is
    // shared and that applying a layout keeps stored values.
    CDriveConfigurationData block;
    block.ApplySectionLayout(21, true);
    EXPECT_EQ(block.SetRawValue(kBase + 0x1F, 5, kNoUnits), kBlockOk);  // "P_S_C"
    EXPECT_EQ(block.SetRawValue(kBase + 0x1B, 9, kNoUnits), kBlockOk);  // "C_S_C"
    block.ApplySectionLayout(27, true);
    uint32_t value = 0;
    EXPECT_EQ(block.GetRawValue(kBase + 0x41, value), kBlockOk);  // "P_S_C_E"
    EXPECT_EQ(value, 5u);
    // The older id still reaches the slot although the key now belongs to 0x41.
    EXPECT_EQ(block.GetRawValue(kBase + 0x23, value), kBlockOk);  // level 26's "P_S_C_E"
    EXPECT_EQ(value, 5u);
    block.ApplySectionLayout(48, true);
    EXPECT_EQ(block.GetRawValue(kBase + 0x4D, value), kBlockOk);  // "C_S_C0"
    EXPECT_EQ(value, 9u);
}

TEST(DriveConfigurationData, InitialValuesAndResetForProjectVersionSevenZero)
{
    CDriveConfigurationData block;
    block.ApplySectionLayout(52, true);
    // Image at level 52: 11, 63, 47, 48, 01, 0E, 49 ... 62.
    const ByteList initial = block.PackValues(block.BlockId(), kNoUnits);
    // In image order, 0x47 and 0x48 start at 274, 0x01 at 22, 0x49 and 0x4A at 4, 0x4B and 0x4C at
    // 7, and the other slots at 0.
    const uint16_t expected[] = {0, 0, 274, 274, 22, 0, 4, 4, 7, 7, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ByteList expectedImage;
    for (uint16_t v : expected) {
        // Words are sent low byte first: 274 is 0x0112 and becomes 0x12, 0x01.
        expectedImage.push_back(static_cast<uint8_t>(v));
        expectedImage.push_back(static_cast<uint8_t>(v >> 8));
    }
    EXPECT_EQ(initial, expectedImage);

    // Every slot of the level-52 image set to a value of its own.
    ByteList changed;
    // The values run from 100 to 131, so they fit in the low byte, differ from one another and
    // match none of the start values 0, 4, 7, 22 and 274. A slot that is reset or misplaced is
    // therefore visible.
    for (uint16_t i = 0; i < 32; ++i) {
        changed.push_back(static_cast<uint8_t>(100 + i));
        changed.push_back(0);
    }
    ASSERT_EQ(block.UnpackValues(changed, block.BlockId(), 0, kNoUnits), kBlockOk);
    // These versions must leave the image alone, so one block can pass through them in turn and
    // still hold the changed values for version 0.
    for (uint32_t version : {1u, 2u, 3u, 4u}) {
        block.ResetValues(version);
        EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits), changed) << version;
    }

    // Version 0 puts back 4A, 4C, 48, 50, 52, 54, 56, 58, 5A, 5C and 5E, not 4E, 60 or 62.
    block.ResetValues(0);
    ByteList reset = changed;
    const std::pair<uint32_t, uint16_t> restored[] = {
        {0x4A, 4}, {0x4C, 7}, {0x48, 274}, {0x50, 0}, {0x52, 0}, {0x54, 0},
        {0x56, 0}, {0x58, 0}, {0x5A, 0},   {0x5C, 0}, {0x5E, 0},
    };
    for (const auto& [code, value] : restored) {
        // Sub-indexes count from 1 and each field here is one word, so the byte offset is twice
        // the zero-based field. Code 0x48 is fourth in the image: field 3, bytes 6 and 7, which
        // become 0x12 and 0x01.
        const uint32_t field = block.Entries().at(kBase + code).subIndex - 1;
        reset[2 * field] = static_cast<uint8_t>(value);
        reset[2 * field + 1] = static_cast<uint8_t>(value >> 8);
    }
    EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits), reset);
}

TEST(DriveConfigurationData, SlotValueAboveAWordIsSentAsTheLargestWord)
{
    CDriveConfigurationData block;
    block.ApplySectionLayout(1, true);
    // The set succeeds although this code's accepted list ends at 30 at level 1, so SetRawValue
    // does not enforce the list, and the slot can hold more than 16 bits.
    EXPECT_EQ(block.SetRawValue(kBase + 0x00, 70000, kNoUnits), kBlockOk);
    const ByteList image = block.PackValues(kBase + 0x00, kNoUnits);
    // Keeping only the low word of 70000 (0x11170) would send 0x1170, an ordinary-looking number;
    // the limit of 0xFFFF avoids that. Packing by a single code's id gives just that code's two
    // bytes.
    EXPECT_EQ(image, (ByteList{0xFF, 0xFF}));
}

}  // namespace drive_configuration_data_test
}  // namespace
