// Values of the current-loop values, commanded inputs, digital input masks,
// deadband, command profiler, power-up and analog output blocks: what a
// value set by code becomes on the wire, what a drive image becomes as a
// value, the values after construction, codes sharing a member, and the
// power-up word's bit codes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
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
namespace input_block_values_test {

// Unit factors as the store has them after construction: class 5 (volts)
// 0.1, the others converting nothing.
class VoltUnits {
public:
    // The unit entry takes the address of tenth_ rather than its value, so the object holding the
    // factor has to stay alive while a table built from that entry is in use.
    VoltUnits()
    {
        UnitScalingTable::UnitEntry volts;
        volts.pairs[0] = {&tenth_, nullptr};
        table_.SetUnit(5, volts);
    }
    const UnitScalingTable& Table() const { return table_; }

private:
    // Declared ahead of table_, so the factor is initialized before the table and destroyed after
    // it.
    double tenth_ = 0.1;
    UnitScalingTable table_;
};

// Cuts a field out of an image for comparison. A range that runs past the end gives an empty list,
// so an image that is too short fails the comparison with the expected bytes instead of being read
// out of bounds. A field ending exactly at the last byte is still returned.
ByteList Slice(const ByteList& image, std::size_t offset, std::size_t size)
{
    if (offset + size > image.size())
        return {};
    return ByteList(image.begin() + static_cast<std::ptrdiff_t>(offset),
                    image.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(InputBlockValues, ValuesSetByCodeOnTheWire)
{
    // One row sets one code in a fresh block and names the bytes that must then appear in the
    // packed image.
    struct Case {
        const char* name;
        // A factory rather than a block, so that no value set by one row can leak into the next
        // one.
        std::function<std::unique_ptr<CParameterData>()> make;
        uint32_t level;
        // Returns the setter's result code, which the loop compares with kBlockOk before it looks
        // at the bytes.
        std::function<int32_t(CParameterData&, const UnitScalingTable&)> set;
        std::size_t offset;  // of the field in the whole image
        ByteList bytes;      // the field, little-endian
    };
    // Captures the code and the value by copy, because the returned lambda is called long after
    // these parameters have gone.
    auto setDouble = [](uint32_t id, double v) {
        return [=](CParameterData& b, const UnitScalingTable& u) { return b.SetDoubleValue(id, v, u); };
    };
    auto setRaw = [](uint32_t id, uint32_t v) {
        return [=](CParameterData& b, const UnitScalingTable& u) { return b.SetRawValue(id, v, u); };
    };
    // The commanded inputs carry 16 fractional bits: -1.0 is -65536, or 0xFFFF0000, sent low byte
    // first as 00 00 FF FF. 32768.0 would need 2^31, one more than a signed 32-bit field holds, so
    // 0x7FFFFFFF goes out. Integers saturate at their field too: 65536 becomes 0xFFFF in the
    // unsigned mask and 70000 becomes 0x7FFF in the signed deadband field. A change limit has 32
    // fractional bits in six bytes. Setting one half of the analog source leaves the other at its
    // constructed 1, and power-up bit 2 joins the constructed bit 0 to give 5.
    const Case cases[] = {
        {"commanded input -1",
         [] { return std::make_unique<CCommandedInputData>(); },
         6,
         setDouble(0x340000, -1.0),
         0,
         {0x00, 0x00, 0xFF, 0xFF}},
        {"commanded input 32768 saturates",
         [] { return std::make_unique<CCommandedInputData>(); },
         6,
         setDouble(0x340007, 32768.0),
         28,
         {0xFF, 0xFF, 0xFF, 0x7F}},
        {"commanded input 1.5 at level 48",
         [] { return std::make_unique<CCommandedInputData>(); },
         48,
         setDouble(0x340003, 1.5),
         12,
         {0x00, 0x80, 0x01, 0x00}},
        {"mask of 65536",
         [] { return std::make_unique<CDigitalInputData>(); },
         54,
         setRaw(0x120012, 65536),
         2,
         {0xFF, 0xFF}},
        {"deadband T of 70000",
         [] { return std::make_unique<CDeadBandParameters>(); },
         20,
         setRaw(0x530000, 70000),
         0,
         {0xFF, 0x7F}},
        {"deadband W of set 4",
         [] { return std::make_unique<CDeadBandParameters>(); },
         20,
         setRaw(0x53000A, 0x01020304),
         32,
         {0x04, 0x03, 0x02, 0x01}},
        {"change limit 1.0",
         [] { return std::make_unique<CCommandProfilerParameters>(); },
         1,
         setDouble(0x370001, 1.0),
         6,
         {0x00, 0x00, 0x00, 0x00, 0x01, 0x00}},
        {"change limit of configuration 1",
         [] { return std::make_unique<CCommandProfilerParameters>(); },
         48,
         setDouble(0x37001E, 1.0),
         24,
         {0x00, 0x00, 0x00, 0x00, 0x01, 0x00}},
        {"S-curve acceleration 1.0",
         [] { return std::make_unique<CCommandProfilerParameters>(); },
         21,
         setDouble(0x370018, 1.0),
         96 + 8 + 4 + 4 + 8,
         {0x00, 0x00, 0x00, 0x08}},
        {"S-curve velocity 2.0",
         [] { return std::make_unique<CCommandProfilerParameters>(); },
         48,
         setDouble(0x370022, 2.0),
         48,
         {0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}},
        {"analog offset 10",
         [] { return std::make_unique<CAnalogOutputData>(); },
         1,
         setDouble(0x140001, 10.0),
         4,
         {0x00, 0x40}},
        {"analog gain 2",
         [] { return std::make_unique<CAnalogOutputData>(); },
         1,
         setDouble(0x140002, 2.0),
         6,
         {0x00, 0x80, 0x00, 0x00}},
        {"analog source halves, upper first",
         [] { return std::make_unique<CAnalogOutputData>(); },
         7,
         setRaw(0x140009, 0x1234),
         0,
         {0x34, 0x12, 0x01, 0x00}},
        {"power-up bit 2 at level 48",
         [] { return std::make_unique<CDrivePowerUpData>(); },
         48,
         setRaw(0x2A0004, 1),
         0,
         {0x05, 0x00, 0x00, 0x00}},
    };
    // The analog offset row depends on the volt factor: 10.0 times 0.1 is 1.0, which at 14
    // fractional bits is 0x4000, sent as 00 40.
    const VoltUnits units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = c.make();
        // The level comes before the set, because it decides which codes the block accepts and
        // where their fields lie. A result of 0 would mean that no layout was chosen, and the rest
        // of the row would be pointless.
        ASSERT_NE(ApplyFirmwareLevel(*block, c.level), 0u);
        ASSERT_EQ(c.set(*block, units.Table()), kBlockOk);
        // Packs the whole image under the block's write entry, so the offsets in the table count
        // from the start of the block and not from the field's own code.
        const ByteList image = block->PackValues(block->WriteEntryId(), units.Table());
        EXPECT_EQ(Slice(image, c.offset, c.bytes.size()), c.bytes);
    }
}

// The reverse direction: bytes as the drive sends them are unpacked and then read by code or
// straight from the members.
TEST(InputBlockValues, LiveValuesFromTheDrive)
{
    const UnitScalingTable units;
    CDeadBandValues deadBand;
    ApplyFirmwareLevel(deadBand, 20);
    // 00 80 00 00 is 0x00008000, or 32768, and with 16 fractional bits that is 0.5.
    ASSERT_EQ(deadBand.UnpackValues({0x00, 0x80, 0x00, 0x00}, deadBand.BlockId(), 0, units), kBlockOk);
    double value = 0;
    ASSERT_EQ(deadBand.GetDoubleValue(0x540000, value), kBlockOk);
    EXPECT_EQ(value, 0.5);

    CCommandProfilerValues limiter;
    ApplyFirmwareLevel(limiter, 1);
    // 00 80 FE FF is 0xFFFE8000, which is -98304 as a signed number. Over 65536 that makes -1.5,
    // so the sign has to survive the unpacking.
    ASSERT_EQ(limiter.UnpackValues({0x00, 0x80, 0xFE, 0xFF}, limiter.BlockId(), 0, units), kBlockOk);
    ASSERT_EQ(limiter.GetDoubleValue(0x360000, value), kBlockOk);
    EXPECT_EQ(value, -98304.0 / 65536.0);

    // The current loop values of the newest layout: Iq target 1.0 (2^16 of
    // 2^-16), Iq demand -0.5 (2^-14), the hall state 5 and the stator angle
    // 0xFFFF (unsigned).
    CCurrentLoopData loop;
    ApplyFirmwareLevel(loop, 54);
    // The bytes start at zero, so the fields not filled in below unpack from zero.
    ByteList image(50, 0);
    const ByteList target = {0x00, 0x00, 0x01, 0x00};
    std::copy(target.begin(), target.end(), image.begin());
    image[4] = 0x00;
    image[5] = 0xE0;   // -8192
    // The sub-index is not the position in the values array: the hall state is checked at
    // values[0x0B] and the stator angle at values[0x10].
    image[38] = 5;     // hall state, sub-index 16
    image[40] = 0xFF;  // stator angle, sub-index 17
    image[41] = 0xFF;
    ASSERT_EQ(loop.UnpackValues(image, loop.BlockId(), 0, units), kBlockOk);
    // Exact comparison is sound here, since these fractions are powers of two and the other two
    // are whole numbers.
    EXPECT_EQ(loop.values[0x00], 1.0);
    EXPECT_EQ(loop.values[0x01], -0.5);
    EXPECT_EQ(loop.values[0x0B], 5.0);
    // Read as a signed 16-bit field, the same two bytes would give -1.
    EXPECT_EQ(loop.values[0x10], 65535.0);
}

TEST(InputBlockValues, ValuesAfterConstruction)
{
    CDigitalInputData masks;
    // The mask at index 0x12 is the one that does not start at zero.
    for (uint32_t n = 0; n < CDigitalInputData::kMaskCount; ++n)
        EXPECT_EQ(masks.masks[n], n == 0x12 ? 0x8000u : 0u) << n;

    CCommandProfilerParameters profiler;
    // The decimal form of the limit, kept beside the exact constant so that the value is also
    // pinned to within 1e-9 by a number that does not come from the class.
    constexpr double kLimit = 32767.999999999767;
    // This is the largest value of a signed 48-bit field with 32 fractional bits: (2^47 - 1) /
    // 2^32 = 32768 - 2^-32. A double represents it exactly.
    EXPECT_EQ(CCommandProfilerParameters::kLargestLimit, 32768.0 - 0x1p-32);
    ApplyFirmwareLevel(profiler, 48);
    for (uint32_t id = 0x370000; id <= 0x370027; ++id) {
        double value = 0;
        ASSERT_EQ(profiler.GetDoubleValue(id, value), kBlockOk) << std::hex << id;
        const uint32_t low = id & 0xFF;
        // The codes listed here start at 1.0, while the others in the range start at the largest
        // limit.
        const bool rate = low == 0x15 || low == 0x16 || low == 0x18 || low == 0x19 || low == 0x23 || low == 0x24 ||
                          low == 0x26 || low == 0x27;
        EXPECT_NEAR(value, rate ? 1.0 : kLimit, 1e-9) << std::hex << id;
        EXPECT_EQ(value, rate ? 1.0 : CCommandProfilerParameters::kLargestLimit) << std::hex << id;
    }

    // The levels stand on both sides of 14, where the image grows from two bytes to four, and of
    // 48, where 0x2A0000 turns from the whole word into bit 0. A constructed word of 1 reads as 1
    // under either meaning.
    for (const uint32_t level : {1u, 13u, 14u, 47u, 48u, 54u}) {
        CDrivePowerUpData powerUp;
        ApplyFirmwareLevel(powerUp, level);
        uint32_t word = 0;
        EXPECT_EQ(powerUp.GetRawValue(0x2A0000, word), kBlockOk) << level;
        EXPECT_EQ(word, 1u) << level;
    }
    CDrivePowerUpData powerUp;
    EXPECT_EQ(powerUp.startUpPhaseDetectConfig, 0u);
    EXPECT_EQ(powerUp.unaddressedWord, 0u);

    CAnalogOutputData outputs;
    EXPECT_EQ(outputs.outputOneRightShift, 15u);
    EXPECT_EQ(outputs.outputTwoRightShift, 15u);
    EXPECT_EQ(outputs.outputOneGain, 1.500000006);
    EXPECT_EQ(outputs.outputTwoGain, 1.500000006);
    EXPECT_EQ(outputs.outputOneOffset, 0.0);
    EXPECT_EQ(outputs.outputTwoOffset, 0.0);
    // 131073 is 2 * 65536 + 1, so the whole source agrees with its upper half 2 and lower half 1
    // checked next. For output two, 4 is 0 * 65536 + 4.
    EXPECT_EQ(outputs.outputOneSource, 131073u);
    EXPECT_EQ(outputs.outputOneSourceUpper, 2u);
    EXPECT_EQ(outputs.outputOneSourceLower, 1u);
    EXPECT_EQ(outputs.outputTwoSource, 4u);
    EXPECT_EQ(outputs.outputTwoSourceUpper, 0u);
    EXPECT_EQ(outputs.outputTwoSourceLower, 4u);

    CCommandedInputData inputs;
    CCurrentLoopData loop;
    CDeadBandParameters deadBand;
    for (double v : inputs.inputs)
        EXPECT_EQ(v, 0.0);
    for (double v : loop.values)
        EXPECT_EQ(v, 0.0);
    // The OR is zero exactly when each of the five members is zero.
    EXPECT_EQ(deadBand.t1 | deadBand.w1 | deadBand.s1 | deadBand.tConfig1 | deadBand.s4, 0);
}

// A value set under a code of the older layout is the value of its code in
// the newer one: they share the member.
TEST(InputBlockValues, CodesThatShareAMember)
{
    const UnitScalingTable units;
    CDeadBandParameters deadBand;
    ApplyFirmwareLevel(deadBand, 20);
    ASSERT_EQ(deadBand.SetRawValue(0x530000, 1, units), kBlockOk);   // T1
    ASSERT_EQ(deadBand.SetRawValue(0x530002, 77, units), kBlockOk);  // S1
    // Raising the level on the same object switches the layout but must keep the members, which is
    // what lets the newer codes find the older values.
    ApplyFirmwareLevel(deadBand, 48);
    uint32_t value = 0;
    ASSERT_EQ(deadBand.GetRawValue(0x53000C, value), kBlockOk);  // T_config0
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(deadBand.GetRawValue(0x53000E, value), kBlockOk);  // S_Config0
    EXPECT_EQ(value, 77u);

    CCommandProfilerParameters profiler;
    ApplyFirmwareLevel(profiler, 21);
    ASSERT_EQ(profiler.SetDoubleValue(0x370004, 5.0, units), kBlockOk);   // ..._Custom
    ASSERT_EQ(profiler.SetDoubleValue(0x370016, 0.25, units), kBlockOk);  // deceleration, custom mode
    ApplyFirmwareLevel(profiler, 48);
    double d = 0;
    ASSERT_EQ(profiler.GetDoubleValue(0x37001A, d), kBlockOk);  // ..._Config0
    EXPECT_EQ(d, 5.0);
    ASSERT_EQ(profiler.GetDoubleValue(0x370024, d), kBlockOk);
    EXPECT_EQ(d, 0.25);
    // Still at its constructed limit, so the 5.0 set above reached configuration 0 without
    // spilling into this one.
    ASSERT_EQ(profiler.GetDoubleValue(0x37001E, d), kBlockOk);  // configuration 1 is its own
    EXPECT_EQ(d, CCommandProfilerParameters::kLargestLimit);
}

TEST(InputBlockValues, ResetValuesClearsTheTwoNewestCurrentLoopValuesForTheOldestVersion)
{
    for (uint32_t flag = 0; flag <= 4; ++flag) {
        SCOPED_TRACE(flag);
        CCurrentLoopData loop;
        // Filled with distinct values, none of them zero, so a cleared or moved element shows up.
        for (uint32_t n = 0; n < CCurrentLoopData::kValueCount; ++n)
            loop.values[n] = n + 1.5;
        loop.ResetValues(flag);
        // Flag 0 clears the elements 0x11 and 0x12; with flags 1 to 4 the whole array has to stay
        // as it was filled.
        for (uint32_t n = 0; n < CCurrentLoopData::kValueCount; ++n)
            EXPECT_EQ(loop.values[n], flag == 0 && (n == 0x11 || n == 0x12) ? 0.0 : n + 1.5) << n;
    }
}

// The power-up word: from level 48 bit codes of their own; below it the
// whole word under 0x2A0000 and the bit codes refused.
TEST(InputBlockValues, PowerUpBitCodes)
{
    // The result is expected of both the write and the read-back under the same code.
    struct Step {
        uint32_t id;
        uint32_t value;
        int32_t result;
    };
    struct Case {
        const char* name;
        uint32_t level;
        uint32_t word;  // before the steps
        std::vector<Step> steps;
        uint32_t after;
        uint32_t wholeWordCode;  // reads `after`
    };
    // At level 48 the codes 0x2A0000 and 0x2A0003 to 0x2A0006 address bits 0 to 4, and 0x2A0002
    // the whole word. The last row runs 0x1F to 0x1E, then 0x1C, leaves bit 2 set, drops bit 3 to
    // reach 0x14 and leaves bit 4 set. At 14 the same first step clears the whole word, and the
    // refused steps after it change nothing.
    const Case cases[] = {
        {"bit 2 at 48", 48, 1, {{0x2A0004, 1, kBlockOk}}, 5, 0x2A0002},
        {"bit 0 cleared at 48", 48, 0x1F, {{0x2A0000, 0, kBlockOk}}, 0x1E, 0x2A0002},
        {"whole word at 48", 48, 0x1F, {{0x2A0002, 0x0A, kBlockOk}}, 0x0A, 0x2A0002},
        {"whole word cleared at 14", 14, 0x1F, {{0x2A0000, 0, kBlockOk}}, 0, 0x2A0000},
        {"bit codes below 48",
         47,
         0x1E,
         {{0x2A0002, 0x1F, kBlockUnsuitable},
          {0x2A0003, 1, kBlockUnsuitable},
          {0x2A0004, 1, kBlockUnsuitable},
          {0x2A0005, 1, kBlockUnsuitable},
          {0x2A0006, 1, kBlockUnsuitable}},
         0x1E,
         0x2A0000},
        // The start-up options sequence: the word, then its bits by code.
        {"start-up options at 14",
         14,
         0x1F,
         {{0x2A0000, 0, kBlockOk},
          {0x2A0003, 1, kBlockUnsuitable},
          {0x2A0004, 1, kBlockUnsuitable},
          {0x2A0005, 1, kBlockUnsuitable},
          {0x2A0006, 1, kBlockUnsuitable}},
         0,
         0x2A0000},
        {"start-up options at 1",
         1,
         0,
         {{0x2A0000, 1, kBlockOk},
          {0x2A0003, 0, kBlockUnsuitable},
          {0x2A0004, 0, kBlockUnsuitable},
          {0x2A0005, 0, kBlockUnsuitable},
          {0x2A0006, 0, kBlockUnsuitable}},
         1,
         0x2A0000},
        {"start-up options at 48",
         48,
         0x1F,
         {{0x2A0000, 0, kBlockOk},
          {0x2A0003, 0, kBlockOk},
          {0x2A0004, 1, kBlockOk},
          {0x2A0005, 0, kBlockOk},
          {0x2A0006, 1, kBlockOk}},
         0x14,
         0x2A0002},
    };
    const UnitScalingTable units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrivePowerUpData block;
        ApplyFirmwareLevel(block, c.level);
        // Written straight to the member, so the starting word does not depend on the codes under
        // test.
        block.startUpSequenceControl = c.word;
        for (const Step& s : c.steps) {
            EXPECT_EQ(block.SetRawValue(s.id, s.value, units), s.result) << std::hex << s.id;
            // A marker value: a refused read must leave the caller's variable untouched.
            uint32_t read = 0xDEAD;
            const int32_t got = block.GetRawValue(s.id, read);
            EXPECT_EQ(got, s.result) << std::hex << s.id;
            if (s.result != kBlockOk)
                EXPECT_EQ(read, 0xDEADu);
        }
        EXPECT_EQ(block.startUpSequenceControl, c.after);
        uint32_t whole = 0;
        ASSERT_EQ(block.GetRawValue(c.wholeWordCode, whole), kBlockOk);
        EXPECT_EQ(whole, c.after);
        // The word travels once, as the first field.
        const ByteList image = block.PackValues(block.WriteEntryId(), units);
        // Stops the test before image[0] is read from an image that came back too short.
        ASSERT_GE(image.size(), 2u);
        EXPECT_EQ(image[0], c.after & 0xFF);
        // The word itself fits the first byte in these rows; the size shows whether the second
        // field, present from level 14, is there.
        EXPECT_EQ(image.size(), c.level >= 14 ? 4u : 2u);
    }
}

}  // namespace input_block_values_test
}  // namespace
