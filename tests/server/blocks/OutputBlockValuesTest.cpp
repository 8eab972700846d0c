// Values of the digital output configuration, analog input configuration
// and digital input and output value blocks: what a value set by id becomes
// on the wire, what a drive image becomes as a value, the values after
// construction, and the codes of one set that share a member.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "BlockLevels.h"
#include "server/blocks/AnalogInputData.h"
#include "server/blocks/DigitalInputValue.h"
#include "server/blocks/DigitalOutputData.h"
#include "server/blocks/DigitalOutputValue.h"

namespace {
namespace output_block_values_test {

// Unit factors as the store has them after construction for class 4 (0.05,
// the analog input volts); the others convert nothing.
class AnalogUnits {
public:
    // The table entry stores a pointer to factor_, not its value. The object must outlive each use
    // of the table, and the table of a copy would still point at the factor of the original.
    AnalogUnits()
    {
        UnitScalingTable::UnitEntry entry;
        entry.pairs[0] = {&factor_, nullptr};
        table_.SetUnit(4, entry);
    }
    const UnitScalingTable& Table() const { return table_; }

private:
    // An offset goes out as value * 0.05 * 2^14. So 1.0 gives 819.2, sent as 819 (33 03), and a
    // raw 8192 reads back as 0.5 / 0.05 = 10.
    double factor_ = 0.05;
    UnitScalingTable table_;
};

// Gives an empty list when the range passes the end of the image, so a short image fails the
// comparison instead of being read out of bounds.
ByteList Slice(const ByteList& image, std::size_t offset, std::size_t size)
{
    if (offset + size > image.size())
        return {};
    return ByteList(image.begin() + static_cast<std::ptrdiff_t>(offset),
                    image.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(OutputBlockValues, ValuesSetByIdOnTheWire)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CParameterData>()> make;
        uint32_t level;
        // The setter is held as a function, so that one table can mix values given as doubles with
        // values given raw.
        std::function<int32_t(CParameterData&, const UnitScalingTable&)> set;
        std::size_t offset;  // of the field in the whole image
        ByteList bytes;      // the field, little-endian
    };
    // Captures by copy, because the returned setter runs long after id and v have gone out of
    // scope.
    auto setDouble = [](uint32_t id, double v) {
        return [=](CParameterData& b, const UnitScalingTable& u) { return b.SetDoubleValue(id, v, u); };
    };
    auto setRaw = [](uint32_t id, uint32_t v) {
        return [=](CParameterData& b, const UnitScalingTable& u) { return b.SetRawValue(id, v, u); };
    };
    auto outputs = [] { return std::make_unique<CDigitalOutputData>(); };
    auto inputs = [] { return std::make_unique<CAnalogInputData>(); };
    // Offsets follow from the message order. 0x110058 is at sub-index 28, so it starts at 27 * 2 =
    // 54. 0x15002B comes after one group of 24 bytes, a pair of 6 and an offset of 2, so at 32. An
    // offset of 50 would be 40960, above the int16 limit, and goes out as 32767 (FF 7F).
    const Case cases[] = {
        {"mask of 0x12345 at level 1", outputs, 1, setRaw(0x11002F, 0x12345), 94, {0xFF, 0xFF}},
        {"mask of 0x12345 at level 54", outputs, 54, setRaw(0x110058, 0x12345), 54, {0xFF, 0xFF}},
        {"mask of 0xFFFF", outputs, 54, setRaw(0x11006B, 0xFFFF), 202, {0xFF, 0xFF}},
        {"active level mask", outputs, 6, setRaw(0x110000, 0x0102), 0, {0x02, 0x01}},
        {"offset 1.0", inputs, 1, setDouble(0x150000, 1.0), 0, {0x33, 0x03}},
        {"offset -10.0", inputs, 1, setDouble(0x150006, -10.0), 18, {0x00, 0xE0}},
        {"offset 50 saturates", inputs, 29, setDouble(0x150018, 50.0), 72, {0xFF, 0x7F}},
        {"offset -50 saturates", inputs, 48, setDouble(0x15002E, -50.0), 42, {0x00, 0x80}},
        {"scale factor -2", inputs, 29, setRaw(0x150011, 0xFFFFFFFE), 50, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"scale factor of set 1 under its level-48 id",
         inputs,
         48,
         setRaw(0x15002B, 0x01020304),
         32,
         {0x04, 0x03, 0x02, 0x01}},
    };
    const AnalogUnits units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = c.make();
        // A result of 0 would mean that no layout applies, and the image would then hold no fields
        // to compare.
        ASSERT_NE(ApplyFirmwareLevel(*block, c.level), 0u);
        ASSERT_EQ(c.set(*block, units.Table()), kBlockOk);
        // The write id stands at the last field, so the image is complete and the offsets count
        // from its start.
        const ByteList image = block->PackValues(block->WriteEntryId(), units.Table());
        EXPECT_EQ(Slice(image, c.offset, c.bytes.size()), c.bytes);
    }
}

TEST(OutputBlockValues, AnalogInputImageAsValues)
{
    const AnalogUnits units;
    CAnalogInputData inputs;
    ApplyFirmwareLevel(inputs, 1);
    // Each input takes six bytes, two for the offset and four for the scale factor. Input 2
    // therefore starts at 6, and the factor of input 4 at 18 + 2 = 20.
    ByteList image(24, 0);
    image[0] = 0x00;  // input 1 offset 8192: 10 V
    image[1] = 0x20;
    image[6] = 0x00;  // input 2 offset -4096: -5 V
    image[7] = 0xF0;
    image[20] = 0xFF;  // input 4 scale factor -1
    image[21] = 0xFF;
    image[22] = 0xFF;
    image[23] = 0xFF;
    ASSERT_EQ(inputs.UnpackValues(image, inputs.BlockId(), 0, units.Table()), kBlockOk);
    double d = 0;
    ASSERT_EQ(inputs.GetDoubleValue(0x150000, d), kBlockOk);
    EXPECT_EQ(d, 10.0);
    ASSERT_EQ(inputs.GetDoubleValue(0x150002, d), kBlockOk);
    EXPECT_EQ(d, -5.0);
    EXPECT_EQ(inputs.scaleFactors[3], -1);
    // A scale factor is 1 after construction, so the 0 shows that the image was written over it.
    EXPECT_EQ(inputs.scaleFactors[0], 0);
}

// The level-48 ids hold sets 0 and 1 under new names; sets 2 and 3 are
// their own.
TEST(OutputBlockValues, CodesThatShareAMember)
{
    const AnalogUnits units;
    CAnalogInputData inputs;
    ApplyFirmwareLevel(inputs, 48);
    double d = 0;
    // 0x150028 and 0x150008 are both the first offset of set 1. The value is written through one
    // id and read through the other, then the other way round.
    ASSERT_EQ(inputs.SetDoubleValue(0x150028, 2.5, units.Table()), kBlockOk);
    ASSERT_EQ(inputs.GetDoubleValue(0x150008, d), kBlockOk);
    EXPECT_EQ(d, 2.5);
    ASSERT_EQ(inputs.SetDoubleValue(0x150008, -1.25, units.Table()), kBlockOk);
    ASSERT_EQ(inputs.GetDoubleValue(0x150028, d), kBlockOk);
    EXPECT_EQ(d, -1.25);
    // 0x150010 belongs to set 2, so writing it must leave set 1 as it was.
    ASSERT_EQ(inputs.SetDoubleValue(0x150010, 7.0, units.Table()), kBlockOk);
    ASSERT_EQ(inputs.GetDoubleValue(0x150008, d), kBlockOk);
    EXPECT_EQ(d, -1.25);
    ASSERT_EQ(inputs.SetDoubleValue(0x150006, 3.0, units.Table()), kBlockOk);
    ASSERT_EQ(inputs.GetDoubleValue(0x150026, d), kBlockOk);
    EXPECT_EQ(d, 3.0);
    ASSERT_EQ(inputs.SetRawValue(0x150021, 77, units.Table()), kBlockOk);
    uint32_t raw = 0;
    ASSERT_EQ(inputs.GetRawValue(0x150001, raw), kBlockOk);
    EXPECT_EQ(raw, 77u);
    // The first scale factor of set 3 still has its initial 1. It can be read although level 48
    // does not address it.
    ASSERT_EQ(inputs.GetRawValue(0x150019, raw), kBlockOk);
    EXPECT_EQ(raw, 1u);

    // What set 1 was given under its level-29 id goes out at level 48.
    ApplyFirmwareLevel(inputs, 29);
    // The fourth scale factor of set 1. At level 48 it is the last field, at 24 + 18 + 2 = 44.
    ASSERT_EQ(inputs.SetRawValue(0x15000F, 0x0A0B0C0D, units.Table()), kBlockOk);
    ApplyFirmwareLevel(inputs, 48);
    const ByteList image = inputs.PackValues(inputs.WriteEntryId(), units.Table());
    EXPECT_EQ(Slice(image, 44, 4), (ByteList{0x0D, 0x0C, 0x0B, 0x0A}));
}

TEST(OutputBlockValues, ValuesAfterConstruction)
{
    CDigitalOutputData outputs;
    // Low codes of the masks that start as 0x8000; the others start as 0.
    const std::vector<uint32_t> lastOutput = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0E, 0x12, 0x56};
    for (uint32_t n = 0; n < CDigitalOutputData::kMaskCount; ++n) {
        // Starts at 1, which is neither expected value, so a call that leaves it unwritten fails.
        uint32_t value = 1;
        ASSERT_EQ(outputs.GetRawValue(0x110000 + n, value), kBlockOk) << n;
        const bool set = std::find(lastOutput.begin(), lastOutput.end(), n) != lastOutput.end();
        EXPECT_EQ(value, set ? 0x8000u : 0u) << std::hex << n;
    }

    CAnalogInputData inputs;
    ApplyFirmwareLevel(inputs, 29);
    const ByteList image = inputs.PackValues(inputs.ReadEntryId(), UnitScalingTable());
    ByteList expected;
    // Four sets of four inputs, each with offset 0 and scale factor 1 in six bytes: 96 bytes in
    // all.
    for (int n = 0; n < 16; ++n)
        expected.insert(expected.end(), {0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
    EXPECT_EQ(image, expected);

    CDigitalInputValue in;
    CDigitalOutputValue out;
    uint32_t value = 1;
    ASSERT_EQ(in.GetRawValue(0x160000, value), kBlockOk);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(out.GetRawValue(0x170000, value), kBlockOk);
    EXPECT_EQ(value, 32768u);
}

TEST(OutputBlockValues, StatesFromTheDrive)
{
    const UnitScalingTable units;
    CDigitalInputValue in;
    ApplyFirmwareLevel(in, 54);
    ASSERT_EQ(in.UnpackValues({0x05, 0x00}, 0x160000, 0, units), kBlockOk);
    uint32_t value = 0;
    ASSERT_EQ(in.GetRawValue(0x160000, value), kBlockOk);
    EXPECT_EQ(value, 5u);

    CDigitalOutputValue out;
    ApplyFirmwareLevel(out, 1);
    // Here the image is unpacked under the block id, above under the field id; for a block of one
    // field both cover the same two bytes.
    ASSERT_EQ(out.UnpackValues({0x34, 0x12}, out.BlockId(), 0, units), kBlockOk);
    ASSERT_EQ(out.GetRawValue(0x170000, value), kBlockOk);
    EXPECT_EQ(value, 0x1234u);
    // Nothing of a reading is ever written.
    EXPECT_EQ(out.WriteEntryId(), 0u);
    EXPECT_EQ(in.WriteEntryId(), 0u);
}

}  // namespace output_block_values_test
}  // namespace
