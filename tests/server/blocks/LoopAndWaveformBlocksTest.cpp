// The position loop, velocity loop, velocity status, velocity indication and
// waveform generator blocks: their images by feature level with each
// field at its byte offset, the packing of their scaled values, the two
// direction bits, and the text checks and corrections of their project
// entries.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BlockLevels.h"
#include "server/blocks/PositionLoopData.h"
#include "server/blocks/VelocityIndicationData.h"
#include "server/blocks/VelocityLoopControlData.h"
#include "server/blocks/VelocityModeData.h"
#include "server/blocks/WaveFormGeneratorData.h"
#include "server/params/ProjectTextFile.h"

namespace {
namespace loop_and_waveform_blocks_test {

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// Wraps construction of a block type in a Factory, so that tables can mix types and each row gets
// a new object. The returned std::unique_ptr<Block> converts to one of CParameterData, so Block
// has to derive from it.
template <class Block>
Factory Make()
{
    return [] { return std::make_unique<Block>(); };
}

// Little-endian field of an image; 0 past its end.
uint32_t FieldAt(const ByteList& image, std::size_t offset, std::size_t width)
{
    // Byte i is shifted up by 8 * i bits: 05 00 gives 5 and 00 01 gives 256. The result has 32
    // bits, so a width above 4 would not work. A missing byte counts as zero, which means a short
    // image shows up only where the expected field is not zero there.
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        if (offset + i < image.size())
            value |= static_cast<uint32_t>(image[offset + i]) << (8 * i);
    return value;
}

// A project section kept in memory.
class MemoryTextFile : public IProjectTextFile {
public:
    // Lines are appended in the order of writing and nothing is replaced, so a key written twice
    // would stay visible as two lines.
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        sections[section].push_back(key + "=" + value);
        return true;
    }
    // Hands out a copy of the section's lines. For an unknown section it returns false and leaves
    // the caller's list as it was.
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override
    {
        const auto found = sections.find(section);
        if (found == sections.end())
            return false;
        lines = found->second;
        return true;
    }
    // The value written under `key`, or "(none)".
    std::string Value(const std::string& section, const std::string& key) const
    {
        // A line matches when it begins with the key and the equals sign together, so a key that
        // is merely the beginning of a longer one does not match. The first matching line wins,
        // and the text after the sign is returned as written.
        const auto found = sections.find(section);
        if (found != sections.end())
            for (const std::string& line : found->second)
                if (line.rfind(key + "=", 0) == 0)
                    return line.substr(key.size() + 1);
        return "(none)";
    }
    // Lines by section name, in writing order. It is public so that tests can count the sections
    // or edit lines between writing and reading.
    std::map<std::string, std::vector<std::string>> sections;
};

// Pins down which layout a feature level selects, and the size and entry codes that follow from
// it.
TEST(LoopAndWaveformBlocks, ImageSizesAndEntryIdsByLevel)
{
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        uint32_t chosen;  // the registered level the feature table picks
        uint32_t bytes;
        uint32_t readId;
        uint32_t writeId;
    };
    // The chosen level is the highest registered one that does not exceed the level asked for:
    // position 28 falls back to 15, and 29 gets its own layout. A newer layout need not be larger:
    // velocity status goes from 20 bytes to 28 at level 42, back to 20 at 45 and up to 28 again at
    // 50. Its write entry is 0, unlike that of the other blocks.
    const Case cases[] = {
        {"position 1", Make<CPositionLoopData>(), 1, 1, 22, 0x10005, 0x10005},
        {"position 14", Make<CPositionLoopData>(), 14, 1, 22, 0x10005, 0x10005},
        {"position 15", Make<CPositionLoopData>(), 15, 15, 26, 0x10006, 0x10006},
        {"position 28", Make<CPositionLoopData>(), 28, 15, 26, 0x10006, 0x10006},
        {"position 29", Make<CPositionLoopData>(), 29, 29, 46, 0x1000B, 0x1000B},
        {"position 54", Make<CPositionLoopData>(), 54, 29, 46, 0x1000B, 0x1000B},
        {"velocity loop 1", Make<CVelocityLoopControlData>(), 1, 1, 22, 0x1F0005, 0x1F0005},
        {"velocity loop 14", Make<CVelocityLoopControlData>(), 14, 1, 22, 0x1F0005, 0x1F0005},
        {"velocity loop 15", Make<CVelocityLoopControlData>(), 15, 15, 26, 0x1F0006, 0x1F0006},
        {"velocity loop 29", Make<CVelocityLoopControlData>(), 29, 29, 42, 0x1F000A, 0x1F000A},
        {"velocity status 1", Make<CVelocityModeData>(), 1, 1, 20, 0x320004, 0},
        {"velocity status 41", Make<CVelocityModeData>(), 41, 1, 20, 0x320004, 0},
        {"velocity status 42", Make<CVelocityModeData>(), 42, 42, 28, 0x320006, 0},
        {"velocity status 44", Make<CVelocityModeData>(), 44, 42, 28, 0x320006, 0},
        {"velocity status 45", Make<CVelocityModeData>(), 45, 45, 20, 0x320004, 0},
        {"velocity status 49", Make<CVelocityModeData>(), 49, 45, 20, 0x320004, 0},
        {"velocity status 50", Make<CVelocityModeData>(), 50, 50, 28, 0x320006, 0},
        {"velocity indication 1", Make<CVelocityIndicationData>(), 1, 1, 24, 0x330005, 0x330005},
        {"velocity indication 30", Make<CVelocityIndicationData>(), 30, 1, 24, 0x330005, 0x330005},
        {"velocity indication 31", Make<CVelocityIndicationData>(), 31, 31, 28, 0x330006, 0x330006},
        {"waveform 1", Make<CWaveFormGeneratorData>(), 1, 1, 26, 0x2E0006, 0x2E0006},
        {"waveform 54", Make<CWaveFormGeneratorData>(), 54, 1, 26, 0x2E0006, 0x2E0006},
    };
    const UnitScalingTable units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParameterData> block = c.make();
        // Has to come first, since the size, the entry codes and the packed image below all depend
        // on the layout picked here.
        EXPECT_EQ(ApplyFirmwareLevel(*block, c.level), c.chosen);
        EXPECT_EQ(block->GetDataSize(block->BlockId()), c.bytes);
        EXPECT_EQ(block->ReadEntryId(), c.readId);
        EXPECT_EQ(block->WriteEntryId(), c.writeId);
        // Packed under the read entry, because velocity status has 0 as its write entry. The
        // length really produced must agree with the size the block reports.
        EXPECT_EQ(block->PackValues(block->ReadEntryId(), units).size(), c.bytes);
    }
}

// Every field set to a raw value of its own lands at its byte offset.
TEST(LoopAndWaveformBlocks, EachFieldSitsAtItsOffset)
{
    // The value is given as the raw number expected on the wire; the test multiplies it by the
    // scale to get the value to set.
    struct Field {
        uint32_t id;
        double scale;  // 0: an integer member set by its raw value
        uint32_t raw;
        std::size_t offset;
        std::size_t width;
    };
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        std::vector<Field> fields;
    };
    const double g32 = PowerOfTwo(-32);
    const double g41 = PowerOfTwo(-41);
    const double g28 = PowerOfTwo(-28);
    const double g16 = PowerOfTwo(-16);
    // Close to 2^-30 but given as a rounded decimal, as the amplitude scale below is for 2^-18.
    // The rounding matters when a value is packed: 1.0 divided by this amplitude scale falls just
    // short of 262144.
    const double slope = 9.31322574615e-10;
    const double amplitude = 3.814697266e-06;
    // The raw numbers differ from field to field within a block, so two swapped fields or a wrong
    // offset cannot pass unnoticed. The layouts have no padding: the position direction takes
    // bytes 20 and 21, and the next four-byte field starts at 22. Raw values with the top bit set,
    // such as 0xFA000006 for the negative velocity limit, cover negative numbers.
    const Case cases[] = {
        {"position 29",
         Make<CPositionLoopData>(),
         29,
         {{0x10000, g32, 0x01000001, 0, 4},
          {0x10001, g41, 0x02000002, 4, 4},
          {0x10002, g28, 0x03000003, 8, 4},
          {0x10003, g28, 0x04000004, 12, 4},
          {0x10004, g28, 0x05000005, 16, 4},
          {0x10005, 0, 3, 20, 2},
          {0x10006, g16, 0x00006006, 22, 4},
          {0x10007, g32, 0x07000007, 26, 4},
          {0x10008, g41, 0x08000008, 30, 4},
          {0x10009, g28, 0x09000009, 34, 4},
          {0x1000A, g28, 0x0A00000A, 38, 4},
          {0x1000B, g28, 0x0B00000B, 42, 4}}},
        {"velocity loop 29",
         Make<CVelocityLoopControlData>(),
         29,
         {{0x1F0000, 0, 2, 0, 2},
          {0x1F0001, slope, 0x01000001, 2, 4},
          {0x1F0002, g16, 0x02000002, 6, 4},
          {0x1F0003, g32, 0x03000003, 10, 4},
          {0x1F0004, g16, 0x04000004, 14, 4},
          {0x1F0005, g16, 0x05000005, 18, 4},
          {0x1F0006, g16, 0x00060006, 22, 4},
          {0x1F0007, g16, 0x07000007, 26, 4},
          {0x1F0008, g32, 0x08000008, 30, 4},
          {0x1F0009, g16, 0x09000009, 34, 4},
          {0x1F000A, g16, 0x0A00000A, 38, 4}}},
        {"velocity indication 31",
         Make<CVelocityIndicationData>(),
         31,
         {{0x330000, g16, 0x01000001, 0, 4},
          {0x330001, g16, 0x02000002, 4, 4},
          {0x330002, g16, 0x03000003, 8, 4},
          {0x330003, g16, 0x04000004, 12, 4},
          {0x330004, g16, 0x05000005, 16, 4},
          {0x330005, g16, 0xFA000006, 20, 4},
          {0x330006, g16, 0x07000007, 24, 4}}},
        {"waveform",
         Make<CWaveFormGeneratorData>(),
         1,
         {{0x2E0000, 0, 3, 0, 2},
          {0x2E0001, 0, 0x00012345, 2, 4},
          {0x2E0002, 0, 0x00023456, 6, 4},
          {0x2E0003, amplitude, 0x00040004, 10, 4},
          {0x2E0004, g16, 0xFFFB0005, 14, 4},
          {0x2E0005, slope, 0x06000006, 18, 4},
          {0x2E0006, slope, 0x07000007, 22, 4}}},
    };
    const UnitScalingTable units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParameterData> block = c.make();
        ApplyFirmwareLevel(*block, c.level);
        // All fields are set before the image is packed once, so a field that overwrote its
        // neighbour would be caught by the checks that follow.
        for (const Field& f : c.fields) {
            // A scale of exactly 0 is the mark for an integer member. For the others the raw
            // number goes through int32_t first, so 0xFFFB0005 becomes -327675 and, at 2^-16, a
            // value just above -5 instead of a large positive one.
            if (f.scale == 0)
                ASSERT_EQ(block->SetRawValue(f.id, f.raw, units), kBlockOk);
            else
                ASSERT_EQ(block->SetDoubleValue(f.id, static_cast<int32_t>(f.raw) * f.scale, units), kBlockOk)
                    << std::hex << f.id;
        }
        const ByteList image = block->PackValues(block->BlockId(), units);
        for (const Field& f : c.fields)
            EXPECT_EQ(FieldAt(image, f.offset, f.width), f.raw) << std::hex << f.id;

        // The drive's image read back gives the same values.
        std::unique_ptr<CParameterData> reader = c.make();
        // The reader needs the same level as the writer, otherwise it would take the bytes apart
        // by another layout.
        ApplyFirmwareLevel(*reader, c.level);
        ASSERT_EQ(reader->UnpackValues(image, reader->BlockId(), 0, units), kBlockOk);
        // Comparing the repacked image covers each byte at once, without naming the members of the
        // different block types.
        EXPECT_EQ(reader->PackValues(reader->BlockId(), units), image);
    }
}

// Checks which fields each layout of the status fills, how the unit factor enters their values,
// and that the block writes nothing to a project.
TEST(LoopAndWaveformBlocks, VelocityStatusFieldsAndTheirUnit)
{
    double period = 0.001;  // twice the switching period
    UnitScalingTable units;
    // The entry points at period, which is declared before units and so outlives it. The other two
    // pairs stay empty.
    units.SetUnit(13, {{{{&period, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}}});
    for (uint32_t level : {44u, 45u, 50u}) {
        SCOPED_TRACE(level);
        CVelocityModeData status;
        ApplyFirmwareLevel(status, level);
        // The layout of level 45 ends after five fields; those of 44 and 50 carry two more.
        const std::size_t fields = level == 45 ? 5 : 7;
        ByteList image;
        for (std::size_t i = 0; i < fields; ++i) {
            // Gives 1.0, -2.0, 3.0 and so on at 16 fractional bits. Changing both the size and the
            // sign from field to field makes a mix-up visible.
            const int32_t raw = static_cast<int32_t>((i + 1) * 0x10000) * (i % 2 ? -1 : 1);
            // Appends the number low byte first. The cast to unsigned before the shift keeps
            // negative numbers to a plain move of their bits.
            for (int b = 0; b < 4; ++b)
                image.push_back(static_cast<uint8_t>(static_cast<uint32_t>(raw) >> (8 * b)));
        }
        ASSERT_EQ(status.UnpackValues(image, status.BlockId(), 0, units), kBlockOk);
        // Listed in the order of the fields in the image, so index i here matches the i-th number
        // built above.
        const double values[] = {status.feedback, status.measuredPostFilter, status.target, status.demand,
                                 status.error,    status.reference,          status.offset};
        for (std::size_t i = 0; i < 7; ++i) {
            // Unpacking divides by the unit factor: the second field is -2.0 / 0.001 = -2000. At
            // level 45 the last two members have no bytes in the image and must stay at 0.
            const double expected = i < fields ? static_cast<double>(i + 1) * (i % 2 ? -1 : 1) / period : 0.0;
            // Compares within a few units in the last place, since 0.001 has no exact binary form
            // and the block may round differently from this expression.
            EXPECT_DOUBLE_EQ(values[i], expected) << i;
        }
        const ParameterEntry described = status.GetRequestInfo(0x320001, true);
        EXPECT_EQ(described.description, "Velocity Measured - Post Filter");
        EXPECT_EQ(described.pdoMappable, 1u);
        EXPECT_EQ(described.access, 1u);
        EXPECT_EQ(status.GetRequestInfo(0x320000, true).description, "");

        // Nothing of it goes to a project.
        MemoryTextFile file;
        // Having nothing to write still counts as success; the empty section map shows that not
        // even a section was started.
        EXPECT_TRUE(status.FormatTextEntries(file, units));
        EXPECT_TRUE(file.sections.empty());
    }
}

// Covers the rounding and the limits applied when a value is turned into its raw number, on the
// packed bytes and not on the value kept in the block.
TEST(LoopAndWaveformBlocks, ScaledValuesPackTruncatedAndSaturated)
{
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        uint32_t id;
        bool integer;  // set by its raw value
        double value;
        std::size_t offset;
        std::size_t width;
        uint32_t raw;
    };
    // Scaled values are cut off, not rounded: 0.2 * 65536 = 13107.2 gives 13107, and amplitude 1.0
    // gives 262143 because its scale is slightly above 2^-18. A gain of 0.5 would need 2^31 and
    // stops at 2147483647, while 0.25 gives exactly 2^30. A negative amplitude stops at 0. 70000
    // fits the four-byte period count as it is, but the two-byte signal type stops at 65535.
    const Case cases[] = {
        {"position gain 0.5 saturates", Make<CPositionLoopData>(), 29, 0x10000, false, 0.5, 0, 4, 2147483647u},
        {"position gain 0.25", Make<CPositionLoopData>(), 29, 0x10000, false, 0.25, 0, 4, 1073741824u},
        {"position set-1 gain 0.25", Make<CPositionLoopData>(), 29, 0x10007, false, 0.25, 26, 4, 1073741824u},
        {"position decay rate 0.2", Make<CPositionLoopData>(), 15, 0x10006, false, 0.2, 22, 4, 13107u},
        {"velocity integral gain 0.25", Make<CVelocityLoopControlData>(), 1, 0x1F0003, false, 0.25, 10, 4, 0x40000000u},
        {"velocity decay rate 0.2", Make<CVelocityLoopControlData>(), 15, 0x1F0006, false, 0.2, 22, 4, 13107u},
        {"amplitude -1 saturates at 0", Make<CWaveFormGeneratorData>(), 1, 0x2E0003, false, -1.0, 10, 4, 0u},
        {"amplitude 1.0", Make<CWaveFormGeneratorData>(), 1, 0x2E0003, false, 1.0, 10, 4, 262143u},
        {"period count 70000", Make<CWaveFormGeneratorData>(), 1, 0x2E0001, true, 70000, 2, 4, 70000u},
        {"signal type 70000 saturates", Make<CWaveFormGeneratorData>(), 1, 0x2E0000, true, 70000, 0, 2, 65535u},
    };
    const UnitScalingTable units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParameterData> block = c.make();
        ApplyFirmwareLevel(*block, c.level);
        // Integer members are set by raw number and scaled ones by double, so the table's single
        // double column is cast back here. The integers in it are small enough to be exact.
        if (c.integer)
            ASSERT_EQ(block->SetRawValue(c.id, static_cast<uint32_t>(c.value), units), kBlockOk);
        else
            ASSERT_EQ(block->SetDoubleValue(c.id, c.value, units), kBlockOk);
        // The setters above report kBlockOk for the out-of-range rows as well; the limit shows in
        // the bytes.
        const ByteList image = block->PackValues(block->BlockId(), units);
        EXPECT_EQ(FieldAt(image, c.offset, c.width), c.raw);
    }
}

// Reads the members right after construction, with no level applied, so these values do not depend
// on a layout.
TEST(LoopAndWaveformBlocks, DefaultsOfTheSettings)
{
    CPositionLoopData position;
    EXPECT_EQ(position.integratorDecayRate, 0.2);
    EXPECT_EQ(position.feedbackDirection, 0);
    // The gains start at zero while the decay rate does not, so a constructed block is not simply
    // all zeros.
    EXPECT_EQ(position.proportionalGainSet1, 0.0);
    CVelocityLoopControlData velocity;
    EXPECT_EQ(velocity.feedbackFilterCoefficient, 0.9999999);
    EXPECT_EQ(velocity.integratorDecayRate, 0.2);
    EXPECT_EQ(velocity.accelerationFeedForwardGain, 0.0);
    // The two acceleration feed-forward gains start differently: this one at 0.999999, the one
    // without the set suffix at 0.
    EXPECT_EQ(velocity.accelerationFeedForwardGainSet1, 0.999999);
    CVelocityIndicationData indication;
    EXPECT_EQ(indication.motorOverSpeedLimit, 200000.0);
    EXPECT_EQ(indication.zeroSpeedLimit, 100.0);
    EXPECT_EQ(indication.positiveVelocityLimit, 1000.0);
    // The negative limit is stored with its sign, as the mirror of the positive one.
    EXPECT_EQ(indication.negativeVelocityLimit, -1000.0);
    EXPECT_EQ(indication.velocityLoopIntegratorDecayWindow, 0.0);
    CWaveFormGeneratorData waveform;
    EXPECT_EQ(waveform.signalType, 1u);
    EXPECT_EQ(waveform.periodCount, 20000u);
    // Half of the period count checked above.
    EXPECT_EQ(waveform.dutyCycleCompareCount, 10000u);
    EXPECT_EQ(waveform.amplitude, 0.0);
}

// Bit 0 and bit 1 of the direction have codes of their own but no storage of their own: a write
// through one code has to show under the others.
TEST(LoopAndWaveformBlocks, DirectionBitsAreViewsOfTheDirection)
{
    struct Case {
        const char* name;
        Factory make;
        uint32_t direction;
        uint32_t bit0;
        uint32_t bit1;
        std::size_t offset;  // of the direction in the image
    };
    const Case cases[] = {
        {"position", Make<CPositionLoopData>(), 0x10005, 0x1000C, 0x1000D, 20},
        {"velocity", Make<CVelocityLoopControlData>(), 0x1F0000, 0x1F000B, 0x1F000C, 0},
    };
    const UnitScalingTable units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParameterData> block = c.make();
        // The lowest level at which the two bit codes are accepted.
        ApplyFirmwareLevel(*block, 29);
        // Starts at a value the direction does not have, so the 0 checked below must come from the
        // read.
        uint32_t value = 0xFFFF;
        ASSERT_EQ(block->GetRawValue(c.direction, value), kBlockOk);
        EXPECT_EQ(value, 0u);
        // Setting bit 1 in a direction of 0 gives 2, and bit 0 still reads 0.
        ASSERT_EQ(block->SetRawValue(c.bit1, 1, units), kBlockOk);
        ASSERT_EQ(block->GetRawValue(c.direction, value), kBlockOk);
        EXPECT_EQ(value, 2u);
        ASSERT_EQ(block->GetRawValue(c.bit0, value), kBlockOk);
        EXPECT_EQ(value, 0u);
        // The change must also reach the wire, in the two bytes of the direction itself.
        EXPECT_EQ(FieldAt(block->PackValues(block->BlockId(), units), c.offset, 2), 2u);

        // Bit 0 set by its view leaves bit 1; each view clears only its bit.
        ASSERT_EQ(block->SetRawValue(c.bit0, 1, units), kBlockOk);
        ASSERT_EQ(block->GetRawValue(c.direction, value), kBlockOk);
        EXPECT_EQ(value, 3u);
        // With both bits set the direction is 3; clearing bit 1 has to leave 1, not 0.
        ASSERT_EQ(block->SetRawValue(c.bit1, 0, units), kBlockOk);
        ASSERT_EQ(block->GetRawValue(c.direction, value), kBlockOk);
        EXPECT_EQ(value, 1u);
        ASSERT_EQ(block->GetRawValue(c.bit1, value), kBlockOk);
        EXPECT_EQ(value, 0u);

        // They share the direction's field: no bytes, no key of their own.
        for (uint32_t view : {c.bit0, c.bit1}) {
            // The view reports the sub-index and size of the direction. It has no key names, so a
            // project entry carries the direction once and not a second time through its bits.
            const ParameterEntry e = block->GetRequestInfo(view, false);
            EXPECT_EQ(e.subIndex, block->GetRequestInfo(c.direction, false).subIndex);
            EXPECT_TRUE(e.binding.keyNames.empty());
            EXPECT_EQ(block->GetDataSize(view), block->GetDataSize(c.direction));
        }

        // Before level 29 the views have no layout: they answer 1 and
        // change nothing.
        for (uint32_t level : {15u, 28u, 1u}) {
            // 28 is the last level before the views appear; 15 and 1 stand for the two older
            // layouts.
            SCOPED_TRACE(level);
            std::unique_ptr<CParameterData> older = c.make();
            ApplyFirmwareLevel(*older, level);
            // With the direction at 1, both writes below would be noticed if they got through:
            // setting bit 1 would make it 3 and clearing bit 0 would make it 0.
            ASSERT_EQ(older->SetRawValue(c.direction, 1, units), kBlockOk);
            EXPECT_EQ(older->SetRawValue(c.bit1, 1, units), kBlockUnsuitable);
            EXPECT_EQ(older->SetRawValue(c.bit0, 0, units), kBlockUnsuitable);
            // A refused read must leave this marker in place.
            uint32_t read = 0xDEAD;
            EXPECT_EQ(older->GetRawValue(c.bit0, read), kBlockUnsuitable);
            EXPECT_EQ(read, 0xDEADu);
            ASSERT_EQ(older->GetRawValue(c.direction, read), kBlockOk);
            EXPECT_EQ(read, 1u);
        }
    }
}

// Checks the text of single entries without writing it to a block. The accepted range can depend
// on the level as well as on the entry.
TEST(LoopAndWaveformBlocks, TextChecksOfTheEntries)
{
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        uint32_t id;
        const char* text;
        bool accepted;
    };
    // The rows sit at or near the bounds. A direction may reach 3 from level 29 but only 1 before
    // it. The decay rates differ between the blocks: position refuses 1.5, velocity still takes
    // 100. The filter coefficient refuses 0 and takes 1. The text check can be narrower than the
    // setter: a period count of 70000 is refused here, although SetRawValue takes it and it packs
    // unchanged.
    const Case cases[] = {
        {"position direction 3 at 29", Make<CPositionLoopData>(), 29, 0x10005, "3", true},
        {"position direction 3 at 28", Make<CPositionLoopData>(), 28, 0x10005, "3", false},
        {"position direction 2 at 14", Make<CPositionLoopData>(), 14, 0x10005, "2", false},
        {"position direction 1 at 14", Make<CPositionLoopData>(), 14, 0x10005, "1", true},
        {"position decay rate 1.5", Make<CPositionLoopData>(), 15, 0x10006, "1.5", false},
        {"position gain 0.5", Make<CPositionLoopData>(), 29, 0x10007, "0.5", false},
        {"position gain 0.4999999997", Make<CPositionLoopData>(), 29, 0x10007, "0.4999999997", true},
        {"velocity direction 2 at 29", Make<CVelocityLoopControlData>(), 29, 0x1F0000, "2", true},
        {"velocity direction 2 at 15", Make<CVelocityLoopControlData>(), 15, 0x1F0000, "2", false},
        {"velocity direction 2 at 1", Make<CVelocityLoopControlData>(), 1, 0x1F0000, "2", false},
        {"velocity decay rate 150", Make<CVelocityLoopControlData>(), 15, 0x1F0006, "150", false},
        {"velocity decay rate 100", Make<CVelocityLoopControlData>(), 15, 0x1F0006, "100", true},
        {"velocity integral gain 0.5", Make<CVelocityLoopControlData>(), 15, 0x1F0003, "0.5", false},
        {"velocity integral gain 0.4999999999", Make<CVelocityLoopControlData>(), 15, 0x1F0003, "0.4999999999", true},
        {"velocity set-1 integral gain 0.5", Make<CVelocityLoopControlData>(), 29, 0x1F0008, "0.5", false},
        {"velocity filter coefficient 0", Make<CVelocityLoopControlData>(), 15, 0x1F0001, "0", false},
        {"velocity filter coefficient 1", Make<CVelocityLoopControlData>(), 15, 0x1F0001, "1", true},
        {"velocity gain 32768", Make<CVelocityLoopControlData>(), 15, 0x1F0002, "32768", false},
        {"negative velocity limit 1", Make<CVelocityIndicationData>(), 1, 0x330005, "1", false},
        {"negative velocity limit -1", Make<CVelocityIndicationData>(), 1, 0x330005, "-1", true},
        {"positive velocity limit -1", Make<CVelocityIndicationData>(), 1, 0x330004, "-1", false},
        {"signal type 5", Make<CWaveFormGeneratorData>(), 1, 0x2E0000, "5", false},
        {"signal type 4", Make<CWaveFormGeneratorData>(), 1, 0x2E0000, "4", true},
        {"period count 70000", Make<CWaveFormGeneratorData>(), 1, 0x2E0001, "70000", false},
        {"duty cycle count 65535", Make<CWaveFormGeneratorData>(), 1, 0x2E0002, "65535", true},
        {"slope 5", Make<CWaveFormGeneratorData>(), 1, 0x2E0005, "5.0", false},
        {"offset -32768", Make<CWaveFormGeneratorData>(), 1, 0x2E0004, "-32768", false},
    };
    double period = 0.001;
    UnitScalingTable units;
    // Supplies a factor for unit class 15, so the checks run with a real conversion in the table.
    // The entry points at period, which therefore has to outlive the loop.
    units.SetUnit(15, {{{{&period, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParameterData> block = c.make();
        ApplyFirmwareLevel(*block, c.level);
        std::string messages;
        // The entry is looked up after the level is applied, since its bounds follow the level:
        // the same text "3" passes for the position direction at 29 and fails at 28.
        EXPECT_EQ(CParameterData::ValidateTextValue(block->GetEntryInfo(c.id), c.text, messages, units), c.accepted)
            << messages;
        // A refusal has to explain itself, and an accepted text must leave no message behind.
        EXPECT_EQ(messages.empty(), c.accepted) << messages;
    }
}

// A value that breaks its rule is corrected in the block as it is written.
TEST(LoopAndWaveformBlocks, WritingCorrectsToTheNearerBound)
{
    // A row puts a value in the block, names the text expected in the project and tests the member
    // afterwards.
    struct Case {
        const char* name;
        Factory make;
        uint32_t level;
        // Writes the member directly, so the value arrives in the block without passing a setter
        // or a text check.
        std::function<void(CParameterData&)> set;
        const char* section;
        const char* key;
        std::string written;
        // Applied twice: to the block that was written and to the one that read the text back.
        std::function<bool(CParameterData&)> holds;
    };
    // A cast to a reference throws std::bad_cast on a wrong block type, so a row that pairs the
    // wrong factory and accessor fails instead of touching foreign memory.
    auto position = [](CParameterData& b) -> CPositionLoopData& { return dynamic_cast<CPositionLoopData&>(b); };
    auto velocity = [](CParameterData& b) -> CVelocityLoopControlData& {
        return dynamic_cast<CVelocityLoopControlData&>(b);
    };
    auto waveform = [](CParameterData& b) -> CWaveFormGeneratorData& {
        return dynamic_cast<CWaveFormGeneratorData&>(b);
    };
    // The row lambdas capture the three accessors by reference, so those have to stay declared
    // above the table. A value above its range moves to the upper bound: 150 to 100, signal type 5
    // to 4, and direction 2 to 1 at level 15. Direction 3 at level 29 is within range and passes
    // unchanged. The slope 5.0 ends just below 4, and its text shows the same double with 20
    // significant digits.
    const Case cases[] = {
        {"velocity decay rate 150", Make<CVelocityLoopControlData>(), 15,
         [&](CParameterData& b) { velocity(b).integratorDecayRate = 150; }, "Velocity Section", "Integrator_Decay_Rate",
         "100", [&](CParameterData& b) { return velocity(b).integratorDecayRate == 100; }},
        {"velocity direction 2 at 15", Make<CVelocityLoopControlData>(), 15,
         [&](CParameterData& b) { velocity(b).feedbackDirection = 2; }, "Velocity Section", "Feedback_Direction", "1",
         [&](CParameterData& b) { return velocity(b).feedbackDirection == 1; }},
        {"position direction 2 at 15", Make<CPositionLoopData>(), 15,
         [&](CParameterData& b) { position(b).feedbackDirection = 2; }, "Position Section", "Feedback_Direction", "1",
         [&](CParameterData& b) { return position(b).feedbackDirection == 1; }},
        {"position direction 3 at 29", Make<CPositionLoopData>(), 29,
         [&](CParameterData& b) { position(b).feedbackDirection = 3; }, "Position Section", "Feedback_Direction", "3",
         [&](CParameterData& b) { return position(b).feedbackDirection == 3; }},
        {"signal type 5", Make<CWaveFormGeneratorData>(), 1, [&](CParameterData& b) { waveform(b).signalType = 5; },
         "Waveform Generator Section", "Signal_Type", "4",
         [&](CParameterData& b) { return waveform(b).signalType == 4; }},
        {"lower half slope 5.0", Make<CWaveFormGeneratorData>(), 1,
         [&](CParameterData& b) { waveform(b).lowerHalfSlope = 5.0; }, "Waveform Generator Section", "Lower_Half_Slope",
         "3.9999999999068669432", [&](CParameterData& b) { return waveform(b).lowerHalfSlope == 3.999999999906867; }},
    };
    const UnitScalingTable units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParameterData> block = c.make();
        ApplyFirmwareLevel(*block, c.level);
        c.set(*block);
        MemoryTextFile file;
        // Writing succeeds even though the value had to be corrected, and it changes the block
        // itself, which the check of the member below relies on.
        EXPECT_TRUE(block->FormatTextEntries(file, units));
        EXPECT_EQ(file.Value(c.section, c.key), c.written);
        EXPECT_TRUE(c.holds(*block));

        // What was written reads back without a complaint.
        std::unique_ptr<CParameterData> reader = c.make();
        // The same level as the writer's, because the range that the text is checked against
        // depends on it.
        ApplyFirmwareLevel(*reader, c.level);
        std::string messages;
        // The corrected text must pass the reader's own checks, so writing and reading have to
        // agree on the bounds.
        EXPECT_TRUE(reader->ReadTextEntries(file, messages, units)) << messages;
        EXPECT_TRUE(c.holds(*reader));
    }
}

// Follows the waveform settings through a whole cycle: written under their full keys, two of them
// renamed to the short ones, then read into a second block.
TEST(LoopAndWaveformBlocks, WaveformEntriesUnderTheirKeysAndAliases)
{
    const UnitScalingTable units;
    CWaveFormGeneratorData source;
    ApplyFirmwareLevel(source, 1);
    // The signal type, both counts and the amplitude differ from their constructed values, so an
    // entry that the reader skipped would be noticed.
    source.signalType = 3;
    source.periodCount = 4000;
    source.dutyCycleCompareCount = 1000;
    // This and the other fractions below have exact binary forms, so the comparisons after the
    // trip through text can be exact.
    source.amplitude = 12.5;
    source.offset = -3.25;
    source.lowerHalfSlope = 0.5;
    source.upperHalfSlope = 1.5;
    MemoryTextFile file;
    ASSERT_TRUE(source.FormatTextEntries(file, units));
    ASSERT_EQ(file.sections.size(), 1u);
    // A reference into the file's own map, so the renaming below changes what the reader will see.
    std::vector<std::string>& lines = file.sections["Waveform Generator Section"];
    ASSERT_EQ(lines.size(), 7u);
    // The expected order of writing; the loop compares position by position, so a reordering fails
    // as well as a wrong name.
    const char* keys[] = {"Signal_Type", "Period_Count",     "Duty_Cycle_Compare_Count", "Amplitude",
                          "Offset",      "Lower_Half_Slope", "Upper_Half_Slope"};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('=')), keys[i]);

    // The slopes read under their short keys too.
    for (std::string& line : lines) {
        // The prefix includes the equals sign, and only the key is replaced; the text of the value
        // is carried over as it is. A line renamed here no longer matches the second test.
        if (line.rfind("Lower_Half_Slope=", 0) == 0)
            line = "L_H_S=" + line.substr(std::strlen("Lower_Half_Slope="));
        if (line.rfind("Upper_Half_Slope=", 0) == 0)
            line = "U_H_S=" + line.substr(std::strlen("Upper_Half_Slope="));
    }
    // A separate block, so the values checked below can only have come through the text.
    CWaveFormGeneratorData reader;
    ApplyFirmwareLevel(reader, 1);
    std::string messages;
    ASSERT_TRUE(reader.ReadTextEntries(file, messages, units)) << messages;
    EXPECT_EQ(reader.signalType, 3u);
    EXPECT_EQ(reader.periodCount, 4000u);
    EXPECT_EQ(reader.dutyCycleCompareCount, 1000u);
    EXPECT_EQ(reader.amplitude, 12.5);
    EXPECT_EQ(reader.offset, -3.25);
    // The two slopes arrived under L_H_S and U_H_S, as their full keys are no longer in the
    // section.
    EXPECT_EQ(reader.lowerHalfSlope, 0.5);
    EXPECT_EQ(reader.upperHalfSlope, 1.5);

    // Each field travels by itself on a CAN link.
    for (uint32_t id = 0x2E0000; id <= 0x2E0006; ++id)
        EXPECT_EQ(reader.GetRequestInfo(id, false).blockTransfer, 1u) << std::hex << id;
}

}  // namespace loop_and_waveform_blocks_test
}  // namespace
