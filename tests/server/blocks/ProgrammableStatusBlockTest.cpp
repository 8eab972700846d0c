// The programmable status block: which conditions each firmware level
// addresses, at which sub-index, and how the words travel.

#include <gtest/gtest.h>

#include <cstdint>

#include "server/blocks/ProgrammableStatusParameters.h"
#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace programmable_status_block_test {

const UnitScalingTable kNoUnits{};
constexpr uint32_t kFirst = 0x4C0000;

// Conditions a level does not offer stay in the entry map with address 0, so the map's size cannot
// serve as the count.
uint32_t Addressable(const CProgrammableStatusParameters& block)
{
    uint32_t n = 0;
    for (const auto& [id, entry] : block.Entries())
        n += entry.address != 0 ? 1 : 0;
    return n;
}

TEST(ProgrammableStatus, ConditionsAndSubIndicesByLevel)
{
    // Neighbouring levels on both sides of a change pin down where it happens. The count can also
    // fall: 85 at level 21, 84 at 22 and 82 at 24.
    const struct {
        uint32_t level;
        uint32_t addressable;
    } cases[] = {
        {1, 0},   {5, 0},   {6, 0},   {9, 0},   {10, 82}, {11, 85}, {21, 85}, {22, 84}, {23, 84}, {24, 82},
        {25, 84}, {44, 84}, {45, 85}, {48, 85}, {49, 95}, {51, 95}, {52, 96}, {53, 96}, {54, 97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CProgrammableStatusParameters block;
        ApplyFirmwareLevel(block, c.level);
        EXPECT_EQ(Addressable(block), c.addressable);
        // Each addressable condition takes one 16-bit word, so level 10 gives 2 * 82 = 164 bytes.
        EXPECT_EQ(block.GetDataSize(block.BlockId()), 2 * c.addressable);
        EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits).size(), 2 * c.addressable);
        if (c.addressable == 0)
            continue;
        // Sub-indices run 1 .. count without a gap, all on object 0x5B, no keys.
        EXPECT_EQ(block.FieldList().size(), c.addressable);
        for (const auto& [id, entry] : block.Entries()) {
            if (entry.address == 0)
                continue;
            EXPECT_EQ(entry.address, 0x5Bu) << std::hex << id;
            EXPECT_EQ(entry.access, 3u) << std::hex << id;
            EXPECT_GE(entry.subIndex, 1u) << std::hex << id;
            EXPECT_LE(entry.subIndex, c.addressable) << std::hex << id;
            EXPECT_EQ(entry.binding.keyNames.size(), 0u) << std::hex << id;
        }
        // These four do not follow id order: sub-indices 11 to 14 belong to 0x4C000D, 0x4C000B,
        // 0x4C000C and 0x4C000A at each level tested that has conditions.
        const uint32_t fixed[][2] = {{0x4C000A, 14}, {0x4C000B, 12}, {0x4C000C, 13}, {0x4C000D, 11}};
        for (const auto& [id, sub] : fixed)
            EXPECT_EQ(block.Entries().at(id).subIndex, sub) << std::hex << id;
    }
}

TEST(ProgrammableStatus, ConditionsThatMoveOrGo)
{
    // A sub-index identifies a condition only together with the level. At level 22 the ids ending
    // in 0F, 10, 1A and 1B go while 55, 56 and 57 arrive, which accounts for the drop from 85 to
    // 84. 0x4C001C then moves up to 28, the place 0x4C001B had at level 10.
    const struct {
        uint32_t level;
        uint32_t id;
        uint32_t sub;  // 0: unavailable
    } cases[] = {
        {10, 0x4C000F, 16}, {10, 0x4C0010, 17}, {10, 0x4C001A, 27}, {10, 0x4C001B, 28}, {10, 0x4C0050, 81},
        {10, 0x4C0052, 0},  {11, 0x4C0050, 84}, {11, 0x4C0052, 81}, {11, 0x4C0054, 83}, {22, 0x4C000F, 0},
        {22, 0x4C0010, 0},  {22, 0x4C001A, 0},  {22, 0x4C001B, 0},  {22, 0x4C0055, 16}, {22, 0x4C0056, 17},
        {22, 0x4C0057, 27}, {22, 0x4C001C, 28}, {22, 0x4C002C, 44}, {24, 0x4C0055, 0},  {24, 0x4C000F, 16},
        {45, 0x4C002C, 0},  {45, 0x4C0058, 84}, {49, 0x4C005C, 93}, {49, 0x4C005D, 88}, {49, 0x4C0063, 90},
        {49, 0x4C0064, 0},  {52, 0x4C0064, 96}, {53, 0x4C0058, 0},  {53, 0x4C0065, 84}, {53, 0x4C0066, 0},
        {54, 0x4C0066, 97}, {54, 0x4C0065, 84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CProgrammableStatusParameters block;
        ASSERT_NE(ApplyFirmwareLevel(block, c.level), 0u);
        // The lookup works for unavailable conditions too, because their entries remain;
        // sub-index, address and access must then all be 0 together.
        const auto& entry = block.Entries().at(c.id);
        EXPECT_EQ(entry.subIndex, c.sub) << std::hex << c.id;
        EXPECT_EQ(entry.address != 0, c.sub != 0) << std::hex << c.id;
        EXPECT_EQ(entry.access, c.sub != 0 ? 3u : 0u) << std::hex << c.id;
    }
}

TEST(ProgrammableStatus, WordsTravelInSubIndexOrderAndSaturate)
{
    CProgrammableStatusParameters block;
    for (uint32_t n = 0; n < CProgrammableStatusParameters::kConditionCount; ++n)
        EXPECT_EQ(block.conditions[n], 0u) << n;
    ASSERT_EQ(ApplyFirmwareLevel(block, 10), 10u);

    // Sub-index 11 is 0x4C000D, 14 is 0x4C000A; the image's first word 0xFFFF.
    ByteList image(2 * 82, 0);
    image[0] = 0xFF;
    image[1] = 0xFF;
    // The word for sub-index s starts at byte 2 * (s - 1), so sub-index 11 is at byte 20 and 14 at
    // byte 26. Each word holds the low part of its condition's id, which shows that decoding
    // follows sub-indices and not id order.
    image[2 * 10] = 0x0D;
    image[2 * 13] = 0x0A;
    ASSERT_EQ(block.UnpackValues(image, block.BlockId(), 0, kNoUnits), kBlockOk);
    uint32_t value = 0;
    ASSERT_EQ(block.GetRawValue(kFirst, value), kBlockOk);
    // The word is widened without a sign, so 0xFFFF reads as 65535 and not as -1.
    EXPECT_EQ(value, 65535u);
    EXPECT_EQ(block.conditions[0x0D], 0x0Du);
    EXPECT_EQ(block.conditions[0x0A], 0x0Au);
    EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits), image);

    // Fields are wider than the 16 bits sent. Plain truncation would send 0x10000 as 0 and
    // 0x12345678 as 0x5678; both must go out as 0xFFFF instead. Conditions 1 and 2 occupy bytes 2
    // to 5, right after condition 0.
    block.conditions[0x01] = 0x10000;
    block.conditions[0x02] = 0x12345678;
    const ByteList packed = block.PackValues(block.BlockId(), kNoUnits);
    ASSERT_EQ(packed.size(), image.size());
    EXPECT_EQ(packed[2], 0xFF);
    EXPECT_EQ(packed[3], 0xFF);
    EXPECT_EQ(packed[4], 0xFF);
    EXPECT_EQ(packed[5], 0xFF);
}

}  // namespace programmable_status_block_test
}  // namespace
