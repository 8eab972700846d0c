// The sine/cosine encoder values: which are available by level, and the
// signal levels read with their scale.

#include <gtest/gtest.h>

#include <cstdint>

#include "server/blocks/SinCosEncoder.h"
#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace sin_cos_encoder_test {

const UnitScalingTable kNoUnits{};

TEST(SinCosEncoder, ValuesByLevel)
{
    const struct {
        uint32_t level;
        uint32_t available;  // values 0x560000 .. on the wire
    } cases[] = {{13, 0}, {21, 0}, {22, 2}, {23, 6}, {54, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CSinCosEncoder block;
        ApplyFirmwareLevel(block, c.level);
        for (uint32_t n = 0; n < 6; ++n) {
            const auto& entry = block.Entries().at(0x560000 + n);
            const bool available = n < c.available;
            EXPECT_EQ(entry.address, available ? 0x27u : 0u) << n;
            EXPECT_EQ(entry.access, available ? 1u : 0u) << n;
            EXPECT_EQ(entry.subIndex, available ? n + 1 : 0u) << n;
            EXPECT_EQ(entry.binding.keyNames.size(), 0u) << n;
        }
        EXPECT_EQ(block.GetDataSize(block.BlockId()), 2 * c.available);
        EXPECT_EQ(block.WriteEntryId(), 0u);
    }
}

TEST(SinCosEncoder, SignalLevelsReadScaledAndOneByOne)
{
    CSinCosEncoder block;
    ASSERT_EQ(ApplyFirmwareLevel(block, 23), 23u);
    // 16384, -32768, 8192, then the fault words 7, 8, 9.
    const ByteList image = {0x00, 0x40, 0x00, 0x80, 0x00, 0x20, 7, 0, 8, 0, 9, 0};
    ASSERT_EQ(block.UnpackValues(image, block.BlockId(), 0, kNoUnits), kBlockOk);
    EXPECT_EQ(block.encoderSine, 1.0);
    EXPECT_EQ(block.encoderCosine, -2.0);
    EXPECT_EQ(block.encoderSinCos, 0.5);
    EXPECT_EQ(block.encoderFaultWord1, 7u);
    EXPECT_EQ(block.encoderFaultWord3, 9u);

    // Three replies one after another, each carrying the fields up to the
    // value asked for: each value is left as received.
    const struct {
        uint32_t id;
        ByteList reply;
    } replies[] = {
        {0x560000, {0x00, 0x10}},
        {0x560001, {0x00, 0x10, 0x00, 0xF0}},
        {0x560002, {0x00, 0x10, 0x00, 0xF0, 0xFF, 0x7F}},
    };
    for (const auto& r : replies)
        ASSERT_EQ(block.UnpackValues(r.reply, r.id, 0, kNoUnits), kBlockOk) << std::hex << r.id;
    EXPECT_EQ(block.encoderSine, 0.25);
    EXPECT_EQ(block.encoderCosine, -0.25);
    EXPECT_EQ(block.encoderSinCos, 1.99993896484375);
    EXPECT_EQ(block.encoderFaultWord1, 7u);
    EXPECT_EQ(block.encoderFaultWord2, 8u);
    EXPECT_EQ(block.encoderFaultWord3, 9u);
}

}  // namespace sin_cos_encoder_test
}  // namespace
