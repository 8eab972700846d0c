// Values by id: raw words and bit ranges, typed values, queues, sizes,
// request id lists and the byte-list helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestBlocks.h"

namespace {

using F = CBitFieldBlock;
using P = CProbeBlock;

// Handed to every setter in these tests. Default-constructed and const, it leaves written values
// as they are, so no expected number below includes a unit conversion.
const UnitScalingTable kNoUnits;

TEST(ParameterValues, BitRangesReadAndWriteTheirBitsOnly)
{
    // One row is one read and one write on the same starting word: `read` is the value expected
    // from `word`, and `wordAfter` is the whole word after `write` went in, so disturbed
    // neighbouring bits show up too.
    struct Case {
        const char* name;
        uint32_t id;
        uint32_t word;
        uint32_t read;
        uint32_t write;
        uint32_t wordAfter;
    };
    // For example, bits 9..15 of 0xFFFF read as 0xFFFF >> 9 = 127, and writing 0 leaves 0x01FF.
    // Bits 0..7 take only the low eight bits of 0x1FF: 0x1234 becomes 0x12FF, and bit 8 stays
    // clear instead of receiving the ninth bit.
    const Case cases[] = {
        {"bit 3 clear", F::kBit3, 0x00F0, 0, 1, 0x00F8},
        {"bit 3 keeps the low bit only", F::kBit3, 0x00F0, 0, 3, 0x00F8},
        {"bits 9..15", F::kTop, 0xFFFF, 127, 0, 0x01FF},
        {"bits 8..15", F::kHigh, 0x1234, 0x12, 0xAB, 0xAB34},
        {"bits 0..7", F::kLow, 0x1234, 0x34, 0x1FF, 0x12FF},
        {"whole word", F::kWord, 0x12345678, 0x12345678, 0xCAFEF00D, 0xCAFEF00D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F block;
        // Level 1 lists the whole word and all four ranges; without it the calls below would
        // answer kBlockUnsuitable.
        block.ApplySectionLayout(1, false);
        block.flags = c.word;
        // A seed that differs from every expected read, so a get that answers kBlockOk without
        // storing a value still fails.
        uint32_t value = 0xDEAD;
        ASSERT_EQ(block.GetRawValue(c.id, value), kBlockOk);
        EXPECT_EQ(value, c.read);
        ASSERT_EQ(block.SetRawValue(c.id, c.write, kNoUnits), kBlockOk);
        EXPECT_EQ(block.flags, c.wordAfter);
    }
}

// A bit view (or the whole word of a bit-field group) has bits only where
// the applied layout lists it: elsewhere a get or set answers 1 and changes
// nothing, instead of reaching bit 0. Other member types keep answering.
TEST(ParameterValues, BitViewsOutsideTheAppliedLayoutAnswerOneAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(F&)> prepare;
        uint32_t id;
    };
    // Level 2 lists kHigh and kLow but neither kBit3 nor kWord, so it serves for the two cases of
    // a layout that lacks the id.
    const Case cases[] = {
        {"no layout applied", [](F&) {}, F::kBit3},
        {"no layout applied, whole word", [](F&) {}, F::kWord},
        {"layout without the id", [](F& b) { b.ApplySectionLayout(2, false); }, F::kBit3},
        {"layout without the whole word", [](F& b) { b.ApplySectionLayout(2, false); }, F::kWord},
        {"after ClearLayout",
         [](F& b) {
             b.ApplySectionLayout(1, false);
             b.ClearLayout();
         },
         F::kTop},
        {"level without a layout",
         [](F& b) {
             b.ApplySectionLayout(1, false);
             // The level table of this block holds only 1 and 2. Asking for 9 must drop the level
             // 1 layout, which does list kBit3, and not leave it in force.
             b.ApplySectionLayout(9, false);
         },
         F::kBit3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F block;
        c.prepare(block);
        // Bit 0 of 0xABCD is set while the low bit of both values written below is clear, so a
        // write that slipped through to bit 0 would give 0xABCC.
        block.flags = 0xABCD;
        uint32_t value = 0xDEAD;
        EXPECT_EQ(block.GetRawValue(c.id, value), kBlockUnsuitable);
        EXPECT_EQ(value, 0xDEADu);
        EXPECT_EQ(block.PeekRawValue(c.id, value), kBlockUnsuitable);
        EXPECT_EQ(block.SetRawValue(c.id, 0x1234, kNoUnits), kBlockUnsuitable);
        EXPECT_EQ(block.SetRawValue(c.id, 0, kNoUnits), kBlockUnsuitable);
        EXPECT_EQ(block.flags, 0xABCDu);
        // A plain word answers whatever the layout.
        EXPECT_EQ(block.SetRawValue(F::kBefore, 9, kNoUnits), kBlockOk);
        EXPECT_EQ(block.before, 9u);
    }

    // The ids the layout holds keep their bits.
    F block;
    // Level 2 gives kHigh and kLow fields of their own, yet both still address the one word: the
    // low byte of 0xABCD reads 0xCD, and 0x12 in the high byte gives 0x12CD.
    block.ApplySectionLayout(2, false);
    block.flags = 0xABCD;
    uint32_t value = 0;
    EXPECT_EQ(block.GetRawValue(F::kLow, value), kBlockOk);
    EXPECT_EQ(value, 0xCDu);
    EXPECT_EQ(block.SetRawValue(F::kHigh, 0x12, kNoUnits), kBlockOk);
    EXPECT_EQ(block.flags, 0x12CDu);
}

TEST(ParameterValues, RawAndTypedAccessAnswerOneForUnsuitableTypes)
{
    P block;
    block.d = 2.5;
    block.s64 = 9;
    block.text = "abc";
    // The locals start at recognisable values because a refused get must leave its output argument
    // alone; raw, i64, d and text are compared with these seeds further down.
    uint32_t raw = 77;
    double d = 3.25;
    int64_t i64 = 5;
    float f = 1.0f;
    std::string text = "keep";

    EXPECT_EQ(block.GetRawValue(P::kText, raw), kBlockUnsuitable);
    EXPECT_EQ(block.GetTextValue(P::kU16, text), kBlockUnsuitable);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(block.GetFloatValue(P::kU16, f), kBlockUnsuitable);
    EXPECT_EQ(block.SetInt64Value(P::kS32, 1, kNoUnits), kBlockUnsuitable);

    // Double access to a value that is not a double answers 1 and does nothing.
    EXPECT_EQ(block.GetDoubleValue(P::kU16, d), kBlockUnsuitable);
    EXPECT_EQ(d, 3.25);
    // kU16 is bound to u32, so this is the member a wrongly accepted double write would change.
    block.u32 = 4;
    EXPECT_EQ(block.SetDoubleValue(P::kU16, 8.0, kNoUnits), kBlockUnsuitable);
    EXPECT_EQ(block.u32, 4u);

    // A scaled double member has no raw word and no 64-bit integer.
    EXPECT_EQ(block.GetRawValue(P::kS32D, raw), kBlockUnsuitable);
    // The member type decides here, not the wire type: kS32D travels as 32 bits but lives in a
    // double. This id and kU48D share the member d, so the single check for 2.5 covers both
    // refused writes.
    EXPECT_EQ(block.SetRawValue(P::kS32D, 1, kNoUnits), kBlockUnsuitable);
    EXPECT_EQ(block.GetInt64Value(P::kU48D, i64), kBlockUnsuitable);
    EXPECT_EQ(block.SetInt64Value(P::kU48D, 3, kNoUnits), kBlockUnsuitable);
    EXPECT_EQ(block.d, 2.5);
    EXPECT_EQ(raw, 77u);
    EXPECT_EQ(i64, 5);

    // Undeclared ids change nothing.
    EXPECT_EQ(block.SetRawValue(0x7C0FFF, 1, kNoUnits), kBlockUnsuitable);
    // Looking up an undeclared id still returns an entry, so callers have to test whether its
    // member is bound.
    EXPECT_EQ(block.GetEntryInfo(0x7C0FFF).member.IsBound(), false);
}

TEST(ParameterValues, TypedValuesReachTheirMembers)
{
    P block;
    // Ids that share a member are used in pairs, writing through one and reading through the
    // other. Here -5 goes in through kS16 and comes back through kS32 as 0xFFFFFFFB. No layout is
    // applied, since these member types do not need one.
    EXPECT_EQ(block.SetRawValue(P::kS16, static_cast<uint32_t>(-5), kNoUnits), kBlockOk);
    EXPECT_EQ(block.s32, -5);
    uint32_t raw = 0;
    EXPECT_EQ(block.GetRawValue(P::kS32, raw), kBlockOk);
    EXPECT_EQ(raw, 0xFFFFFFFBu);

    // The member keeps 2.5 although the wire type of kU16F is a 16-bit integer: setting a value
    // does not round it to its wire form.
    EXPECT_EQ(block.SetFloatValue(P::kU16F, 2.5f, kNoUnits), kBlockOk);
    float f = 0;
    EXPECT_EQ(block.GetFloatValue(P::kFloat, f), kBlockOk);
    EXPECT_EQ(f, 2.5f);

    EXPECT_EQ(block.SetDoubleValue(P::kS32D, std::nan(""), kNoUnits), kBlockOk);
    double d = 0;
    EXPECT_EQ(block.GetDoubleValue(P::kDouble, d), kBlockOk);
    EXPECT_TRUE(std::isnan(d));  // members may hold NaN

    EXPECT_EQ(block.SetInt64Value(P::kS48, -7, kNoUnits), kBlockOk);
    int64_t i64 = 0;
    EXPECT_EQ(block.GetInt64Value(P::kS64, i64), kBlockOk);
    EXPECT_EQ(i64, -7);
    block.u64 = 3;
    // A negative number does not fit the unsigned member and gets the same answer as a wrong type,
    // without wrapping to a huge value.
    EXPECT_EQ(block.SetInt64Value(P::kU48, -1, kNoUnits), kBlockUnsuitable);
    EXPECT_EQ(block.u64, 3u);

    EXPECT_EQ(block.SetTextValue(P::kText, std::string(40, 'z'), kNoUnits), kBlockOk);
    std::string text;
    EXPECT_EQ(block.GetTextValue(P::kText, text), kBlockOk);
    EXPECT_EQ(text.size(), 40u);
}

TEST(ParameterValues, DoubleQueueAndUnpackAction)
{
    P block;
    // A set appends to the queue, while a get answers lastReceived. That is why -4.0 comes back
    // below and not the queued 1.25.
    EXPECT_EQ(block.SetDoubleValue(P::kDoubles, 1.25, kNoUnits), kBlockOk);
    EXPECT_EQ(block.doubles.items.size(), 1u);
    block.doubles.lastReceived = -4.0;
    double d = 0;
    EXPECT_EQ(block.GetDoubleValue(P::kDoubles, d), kBlockOk);
    EXPECT_EQ(d, -4.0);

    // The unpack action belongs to the layout row of kNotify, so its level, 0x20 + 1 = 33, must be
    // applied before the set. The count of 1 also shows that the earlier kDoubles set did not
    // notify.
    block.ApplySectionLayout(P::LevelOf(P::kNotify), false);
    EXPECT_EQ(block.SetDoubleValue(P::kNotify, 2.0, kNoUnits), kBlockOk);
    EXPECT_EQ(block.dataReceivedCalls, 1);
}

TEST(ParameterValues, ReadingAQueuedWordConsumesItUnlessPeeked)
{
    P block;
    block.words.items = {11, 22};
    uint32_t value = 0;
    EXPECT_EQ(block.PeekRawValue(P::kWords, value), kBlockOk);
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(block.PeekRawValue(P::kWords, value), kBlockOk);
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(block.words.items.size(), 2u);

    EXPECT_EQ(block.GetRawValue(P::kWords, value), kBlockOk);
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(block.words.items.size(), 1u);
    // Takes the 22 and leaves the queue empty. The next get still answers kBlockOk and delivers 0,
    // so the return code does not tell an empty queue from a queued zero.
    block.GetRawValue(P::kWords, value);
    EXPECT_EQ(block.GetRawValue(P::kWords, value), kBlockOk);
    EXPECT_EQ(value, 0u);  // empty

    EXPECT_EQ(block.SetRawValue(P::kWords, 5, kNoUnits), kBlockOk);
    EXPECT_EQ(block.words.items.back(), 5u);
    EXPECT_EQ(block.SetRawValue(P::kInts, static_cast<uint32_t>(-3), kNoUnits), kBlockOk);
    EXPECT_EQ(block.ints.items.back(), -3);
    // The int queue reads like the double queue, from lastReceived: the peek gives -9 although -3
    // is waiting in items. Only the word queue hands out its front item.
    block.ints.lastReceived = -9;
    EXPECT_EQ(block.PeekRawValue(P::kInts, value), kBlockOk);
    EXPECT_EQ(value, static_cast<uint32_t>(-9));
}

TEST(ParameterValues, DataSizesOnSerialAndCan)
{
    F bits;
    bits.ApplySectionLayout(1, false);
    // The block id asks for the whole block: before, flags and after at 2 bytes each make 6. The
    // four bit ranges share the field of the whole word and add nothing.
    EXPECT_EQ(bits.GetDataSize(0x407D0000), 6u);
    EXPECT_EQ(bits.GetDataSize(F::kBefore), 2u);
    EXPECT_EQ(bits.SumFieldSizes(F::kAfter), 2u);  // no block transfer: the entry's own type
    EXPECT_EQ(bits.GetDataSize(0x7D00FF), 0u);

    P probe;
    probe.ApplySectionLayout(P::LevelOf(P::kU8), false);
    // An 8-bit value fills a 16-bit word on the serial link but a single byte on CAN, hence 2
    // against 1 for the same id.
    EXPECT_EQ(probe.GetDataSize(P::kU8), 2u);
    EXPECT_EQ(probe.SumFieldSizes(P::kU8), 1u);
    probe.ApplySectionLayout(P::LevelOf(P::kTrace), false);
    EXPECT_EQ(probe.GetDataSize(P::kTrace), 56u);
    EXPECT_EQ(probe.SumFieldSizes(P::kTrace), 112u);

    EXPECT_EQ(SerialFieldSize(7), 32u);
    EXPECT_EQ(CanFieldSize(29), 510u);
    EXPECT_EQ(SerialFieldSize(31), 0u);
}

TEST(ParameterValues, RequestIdListsCoverTheWholeBlockOnRequest)
{
    F block;
    block.ApplySectionLayout(1, false);
    std::vector<uint32_t> ids;
    block.ListRequestIds(F::kAfter, false, ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{F::kAfter}));

    ids.clear();
    // The requested id comes first and appears again at its own place in the block, so callers
    // must accept the duplicate.
    block.ListRequestIds(F::kAfter, true, ids);
    // The requested id, then every addressed id with the whole-word entry of
    // the bit-field group standing for its bit ranges.
    EXPECT_EQ(ids, (std::vector<uint32_t>{F::kAfter, F::kBefore, F::kWord, F::kAfter}));

    // The lone 1 shows that an undeclared id neither adds to the list nor clears it.
    ids = {1};
    block.ListRequestIds(0x7D00FF, true, ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1}));
}

TEST(ParameterValues, ByteListHelpers)
{
    P block;
    ByteList target{9};
    // A nonzero last argument appends to the target, and 0 replaces its content.
    block.MergeByteList(target, {1, 2}, 1);
    EXPECT_EQ(target, (ByteList{9, 1, 2}));
    block.MergeByteList(target, {3}, 0);
    EXPECT_EQ(target, (ByteList{3}));

    ByteList source{1, 2, 3, 4};
    // Both bounds are inclusive, so 0 to 3 takes four bytes. The bytes are moved: they leave the
    // source, and the old content of the target is dropped.
    block.SliceByteList(target, source, 0, 3);
    EXPECT_EQ(target, (ByteList{1, 2, 3, 4}));
    EXPECT_TRUE(source.empty());
    source = {1, 2, 3, 4};
    block.SliceByteList(target, source, 0, 1);
    EXPECT_EQ(target, (ByteList{1, 2}));
    EXPECT_EQ(source, (ByteList{3, 4}));
}

TEST(ParameterValues, PowerOfTwo)
{
    // Exact comparison is sound because a double holds these powers of two without rounding. The
    // static_assert keeps the function usable in constant expressions, which the layout tables
    // need for their scales.
    EXPECT_EQ(PowerOfTwo(0), 1.0);
    EXPECT_EQ(PowerOfTwo(16), 65536.0);
    EXPECT_EQ(PowerOfTwo(-14), 1.0 / 16384.0);
    EXPECT_EQ(PowerOfTwo(-41), std::ldexp(1.0, -41));
    static_assert(PowerOfTwo(3) == 8.0);
}

}  // namespace
