// Byte images: every wire type in its serial and CAN form, saturation,
// doubles that are not numbers, 48-bit bounds, texts, byte lists, queues,
// PVT points, bit-field words and the block checksum.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "TestBlocks.h"

namespace {

using P = CProbeBlock;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The parentheses matter: braces would build a list of two bytes, the value and the count.
ByteList Repeat(uint8_t byte, std::size_t n)
{
    return ByteList(n, byte);
}

// The probe with only `id` in its layout.
struct Probe {
    // Applies the level that holds this one id, so FieldList() has a single field and at(0) is the
    // field under test. The same layout serves both forms: PackValues gives the serial image and
    // PackField the CAN bytes.
    explicit Probe(uint32_t id) { block.ApplySectionLayout(P::LevelOf(id), false); }
    P block;
};

// One value with its two images. The setter writes the member directly, so no conversion happens
// before the packing under test.
struct PackCase {
    const char* name;
    uint32_t id;
    std::function<void(P&)> set;
    ByteList serial;
    ByteList can;
};

// An empty table, which leaves values unconverted by unit; the scale of the field still applies.
const UnitScalingTable kNoUnits;

// Narrow types differ by form. Serial clamps to the range and sends an 8-bit value as two bytes;
// CAN keeps the low bytes. So -40000, or FFFF63C0, is 8000 on serial and 63C0 on CAN, and 70000,
// or 11170, is FFFF and 1170. The signed 48-bit limits hold in both forms.
TEST(ParameterPacking, EachWireTypeInItsSerialAndCanForm)
{
    // Scaled fields are divided by their scale and cut toward zero: 1.5 at 2^-14 is 24576, or 6000
    // in hex, and 12.9 becomes 12. On CAN, 5e9 in a 32-bit field loses its upper part and leaves
    // 2A05F200. A queue packs its front item, and an empty integer queue packs zeros.
    const PackCase cases[] = {
        {"s16 in range", P::kS16, [](P& b) { b.s32 = 1234; }, {0xD2, 0x04}, {0xD2, 0x04}},
        {"s16 below range", P::kS16, [](P& b) { b.s32 = -40000; }, {0x00, 0x80}, {0xC0, 0x63}},
        {"u16 above range", P::kU16, [](P& b) { b.u32 = 70000; }, {0xFF, 0xFF}, {0x70, 0x11}},
        {"s32", P::kS32, [](P& b) { b.s32 = -2; }, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"u32", P::kU32, [](P& b) { b.u32 = 0xDEADBEEF; }, {0xEF, 0xBE, 0xAD, 0xDE}, {0xEF, 0xBE, 0xAD, 0xDE}},
        {"u8 above range", P::kU8, [](P& b) { b.u32 = 0x1FF; }, {0xFF, 0x00}, {0xFF}},
        {"u8", P::kU8, [](P& b) { b.u32 = 5; }, {0x05, 0x00}, {0x05}},
        {"s8 below range", P::kS8, [](P& b) { b.s32 = -200; }, {0x80, 0xFF}, {0x38}},
        // The CAN byte is the plain two's complement (-16 is F0, not F8).
        {"s8 negative", P::kS8, [](P& b) { b.s32 = -16; }, {0xF0, 0xFF}, {0xF0}},
        {"s8 -1", P::kS8, [](P& b) { b.s32 = -1; }, {0xFF, 0xFF}, {0xFF}},
        {"s48 above range",
         P::kS48,
         [](P& b) { b.s64 = int64_t{1} << 47; },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"s48 below range",
         P::kS48,
         [](P& b) { b.s64 = -(int64_t{1} << 48); },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {"s48 -1", P::kS48, [](P& b) { b.s64 = -1; }, Repeat(0xFF, 6), Repeat(0xFF, 6)},
        // 2^48 does not fit: the largest value goes out, not six zero bytes.
        {"u48 at 2^48", P::kU48, [](P& b) { b.u64 = uint64_t{1} << 48; }, Repeat(0xFF, 6), Repeat(0xFF, 6)},
        {"s64",
         P::kS64,
         [](P& b) { b.s64 = -2; },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"u64", P::kU64, [](P& b) { b.u64 = ~uint64_t{0}; }, Repeat(0xFF, 8), Repeat(0xFF, 8)},

        {"scaled s16 below range", P::kS16D, [](P& b) { b.d = -40000.7; }, {0x00, 0x80}, {0xC0, 0x63}},
        {"scaled u16 negative", P::kU16D, [](P& b) { b.d = -3.7; }, {0x00, 0x00}, {0xFD, 0xFF}},
        {"scaled u16 above range", P::kU16D, [](P& b) { b.d = 70000.2; }, {0xFF, 0xFF}, {0x70, 0x11}},
        {"scaled u16 truncates", P::kU16D, [](P& b) { b.d = 12.9; }, {0x0C, 0x00}, {0x0C, 0x00}},
        {"scaled s32 at 2^-14", P::kS32D, [](P& b) { b.d = 1.5; }, {0x00, 0x60, 0x00, 0x00}, {0x00, 0x60, 0x00, 0x00}},
        {"scaled s32 saturates in both forms",
         P::kS32D,
         [](P& b) { b.d = 1e12; },
         {0xFF, 0xFF, 0xFF, 0x7F},
         {0xFF, 0xFF, 0xFF, 0x7F}},
        {"scaled u32 negative", P::kU32D, [](P& b) { b.d = -1.0; }, {0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"scaled u32 above range",
         P::kU32D,
         [](P& b) { b.d = 5e9; },
         {0xFF, 0xFF, 0xFF, 0xFF},
         {0x00, 0xF2, 0x05, 0x2A}},
        {"scaled u8 above range", P::kU8D, [](P& b) { b.d = 255.9; }, {0xFF, 0x00}, {0xFF}},
        {"scaled s8 below range", P::kS8D, [](P& b) { b.d = -128.5; }, {0x80, 0xFF}, {0x80}},
        {"scaled s48 above range",
         P::kS48D,
         [](P& b) { b.d = 1e20; },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"scaled u48 at 2^48", P::kU48D, [](P& b) { b.d = 281474976710656.0; }, Repeat(0xFF, 6), Repeat(0xFF, 6)},
        {"scaled u48 negative", P::kU48D, [](P& b) { b.d = -5.0; }, Repeat(0x00, 6), Repeat(0x00, 6)},
        {"scaled s64 above range",
         P::kS64D,
         [](P& b) { b.d = 1e30; },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"scaled u64 above range", P::kU64D, [](P& b) { b.d = 1e30; }, Repeat(0xFF, 8), Repeat(0xFF, 8)},
        {"scaled u64 negative", P::kU64D, [](P& b) { b.d = -1.0; }, Repeat(0x00, 8), Repeat(0xFF, 8)},
        {"float scaled to u16", P::kU16F, [](P& b) { b.f = 12.9f; }, {0x0C, 0x00}, {0x0C, 0x00}},

        // Not a number packs as 0; infinity saturates like any out-of-range value.
        {"NaN on u16", P::kU16D, [](P& b) { b.d = kNaN; }, {0x00, 0x00}, {0x00, 0x00}},
        {"NaN on s32", P::kS32D, [](P& b) { b.d = kNaN; }, Repeat(0x00, 4), Repeat(0x00, 4)},
        {"NaN on u64", P::kU64D, [](P& b) { b.d = kNaN; }, Repeat(0x00, 8), Repeat(0x00, 8)},
        {"+inf on s16", P::kS16D, [](P& b) { b.d = kInf; }, {0xFF, 0x7F}, {0xFF, 0xFF}},
        {"-inf on s16", P::kS16D, [](P& b) { b.d = -kInf; }, {0x00, 0x80}, {0x00, 0x00}},
        {"+inf on s32", P::kS32D, [](P& b) { b.d = kInf; }, {0xFF, 0xFF, 0xFF, 0x7F}, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"-inf on u16", P::kU16D, [](P& b) { b.d = -kInf; }, {0x00, 0x00}, {0x00, 0x00}},
        {"+inf on u48", P::kU48D, [](P& b) { b.d = kInf; }, Repeat(0xFF, 6), Repeat(0xFF, 6)},
        {"NaN in a float member", P::kU16F, [](P& b) { b.f = std::nanf(""); }, {0x00, 0x00}, {0x00, 0x00}},

        {"float", P::kFloat, [](P& b) { b.f = 1.5f; }, {0x00, 0x00, 0xC0, 0x3F}, {0x00, 0x00, 0xC0, 0x3F}},
        {"double", P::kDouble, [](P& b) { b.d = 1.5; }, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"byte list", P::kBytes, [](P& b) { b.bytes = {1, 2, 3}; }, {1, 2, 3}, {1, 2, 3}},
        {"int queue",
         P::kInts,
         [](P& b) { b.ints.items = {-2, 5}; },
         {0xFE, 0xFF, 0xFF, 0xFF},
         {0xFE, 0xFF, 0xFF, 0xFF}},
        {"empty int queue", P::kInts, [](P&) {}, Repeat(0, 4), Repeat(0, 4)},
        {"double queue",
         P::kDoubles,
         [](P& b) { b.doubles.items = {-2.5}; },
         {0xFE, 0xFF, 0xFF, 0xFF},
         {0xFE, 0xFF, 0xFF, 0xFF}},
        {"trace blocks pack nothing", P::kTrace, [](P& b) { b.bytes = {1, 2}; }, {}, {}},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each form gets its own block, because packing a queue removes the item it sends.
        Probe serial(c.id);
        c.set(serial.block);
        EXPECT_EQ(serial.block.PackValues(c.id, kNoUnits), c.serial);

        Probe can(c.id);
        c.set(can.block);
        // PackField appends to what the image holds.
        ByteList image{0xAA};
        can.block.PackField(image, can.block.FieldList().at(0), kNoUnits);
        // front() and begin() + 1 need a non-empty image.
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.front(), 0xAA);
        EXPECT_EQ(ByteList(image.begin() + 1, image.end()), c.can);
    }
}

// Input bytes for both forms and one check on the member. The check must hold for either form, so
// it masks the bits in which the two differ, as in the u8 case.
struct UnpackCase {
    const char* name;
    uint32_t id;
    ByteList serial;
    ByteList can;
    std::function<void(const P&)> check;
    // False where the field empties the image instead: the trace block takes the rest, and a
    // cut-short field uses up what is left.
    bool consumesExactly = true;  // the CAN field takes its own bytes and no more
};

TEST(ParameterPacking, EachWireTypeUnpacksFromItsSerialAndCanForm)
{
    const UnpackCase cases[] = {
        {"s16", P::kS16, {0x00, 0x80}, {0x00, 0x80}, [](const P& b) { EXPECT_EQ(b.s32, -32768); }},
        {"u16", P::kU16, {0xFF, 0xFF}, {0xFF, 0xFF}, [](const P& b) { EXPECT_EQ(b.u32, 65535u); }},
        {"s32", P::kS32, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFE, 0xFF, 0xFF, 0xFF}, [](const P& b) { EXPECT_EQ(b.s32, -2); }},
        {"u32",
         P::kU32,
         {0xEF, 0xBE, 0xAD, 0xDE},
         {0xEF, 0xBE, 0xAD, 0xDE},
         [](const P& b) { EXPECT_EQ(b.u32, 0xDEADBEEFu); }},
        // Serial keeps the 16-bit value as it came; CAN reads one byte.
        {"u8", P::kU8, {0x34, 0x12}, {0x34}, [](const P& b) { EXPECT_EQ(b.u32 & 0xFF, 0x34u); }},
        {"s8", P::kS8, {0xF0, 0xFF}, {0xF0}, [](const P& b) { EXPECT_EQ(b.s32, -16); }},
        // The signed 48-bit code sign-extends; the unsigned one does not.
        {"s48", P::kS48, Repeat(0xFF, 6), Repeat(0xFF, 6), [](const P& b) { EXPECT_EQ(b.s64, -1); }},
        {"u48", P::kU48, Repeat(0xFF, 6), Repeat(0xFF, 6),
         [](const P& b) { EXPECT_EQ(b.u64, (uint64_t{1} << 48) - 1); }},
        {"s64", P::kS64, Repeat(0xFF, 8), Repeat(0xFF, 8), [](const P& b) { EXPECT_EQ(b.s64, -1); }},
        {"scaled s32 at 2^-14",
         P::kS32D,
         {0x00, 0x60, 0x00, 0x00},
         {0x00, 0x60, 0x00, 0x00},
         [](const P& b) { EXPECT_EQ(b.d, 1.5); }},
        {"scaled u32 full range", P::kU32D, Repeat(0xFF, 4), Repeat(0xFF, 4),
         [](const P& b) { EXPECT_EQ(b.d, 4294967295.0); }},
        {"scaled s16", P::kS16D, {0xFE, 0xFF}, {0xFE, 0xFF}, [](const P& b) { EXPECT_EQ(b.d, -2.0); }},
        {"float member of u16", P::kU16F, {0x0C, 0x00}, {0x0C, 0x00}, [](const P& b) { EXPECT_EQ(b.f, 12.0f); }},
        {"float",
         P::kFloat,
         {0x00, 0x00, 0xC0, 0x3F},
         {0x00, 0x00, 0xC0, 0x3F},
         [](const P& b) { EXPECT_EQ(b.f, 1.5f); }},
        {"double",
         P::kDouble,
         {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
         {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
         [](const P& b) { EXPECT_EQ(b.d, 1.5); }},
        {"word queue",
         P::kWords,
         {0x34, 0x12},
         {0x34, 0x12},
         [](const P& b) {
             // Leaves the lambda alone when it fails, which is enough to keep front() off an empty
             // queue.
             ASSERT_EQ(b.words.items.size(), 1u);
             EXPECT_EQ(b.words.items.front(), 0x1234u);
         }},
        {"double queue",
         P::kDoubles,
         {0xFD, 0xFF, 0xFF, 0xFF},
         {0xFD, 0xFF, 0xFF, 0xFF},
         [](const P& b) { EXPECT_EQ(b.doubles.lastReceived, -3.0); }},
        // Serial: every remaining byte; CAN: four bytes dropped first.
        {"trace block",
         P::kTrace,
         {1, 2, 3, 4, 5},
         {9, 9, 9, 9, 1, 2, 3, 4, 5},
         [](const P& b) {
             EXPECT_EQ(b.bytes, (ByteList{1, 2, 3, 4, 5}));
         },
         false},
        // A field cut short by the end of the image delivers nothing.
        {"partial s32", P::kS32, {0x01, 0x02}, {0x01, 0x02}, [](const P& b) { EXPECT_EQ(b.s32, 7); }, false},
    };
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe serial(c.id);
        // A starting value that the partial case expects to find again. The whole s32, s16 and s8
        // fields overwrite it.
        serial.block.s32 = 7;
        EXPECT_EQ(serial.block.UnpackValues(c.serial, c.id, 0, kNoUnits), kBlockOk);
        c.check(serial.block);

        Probe can(c.id);
        can.block.s32 = 7;
        ByteList image = c.can;
        // One foreign byte after the field. It must be all that remains, which catches a field
        // that takes too much or too little.
        if (c.consumesExactly)
            image.push_back(0x5A);
        can.block.UnpackField(image, can.block.FieldList().at(0), 0, kNoUnits);
        c.check(can.block);
        if (c.consumesExactly)
            EXPECT_EQ(image, ByteList{0x5A});
        else
            EXPECT_TRUE(image.empty());
    }
}

// Both forms use up the four bytes, but only the serial one records the value. The CAN field
// leaves lastReceived at 0, so code that waits for a reply there must not look at this member.
TEST(ParameterPacking, IntQueueReplyIsTheLastReceivedValueOnSerialOnly)
{
    Probe serial(P::kInts);
    serial.block.UnpackValues({0xFE, 0xFF, 0xFF, 0xFF}, P::kInts, 0, kNoUnits);
    EXPECT_EQ(serial.block.ints.lastReceived, -2);

    Probe can(P::kInts);
    ByteList image{0xFE, 0xFF, 0xFF, 0xFF};
    can.block.UnpackField(image, can.block.FieldList().at(0), 0, kNoUnits);
    EXPECT_EQ(can.block.ints.lastReceived, 0);
    EXPECT_TRUE(image.empty());
}

// Packing multiplies by the unit factors and divides by the scale: 1.0 * 3 * 2 / 0.5 = 12.
// Unpacking goes the other way: 6 * 0.5 / (1 * 2) = 1.5.
TEST(ParameterPacking, UnitFactorsAndScaleConvertBothWays)
{
    double a = 3.0;
    double b = 2.0;
    UnitScalingTable units;
    UnitScalingTable::UnitEntry entry;
    // The table keeps the addresses of a and b, not their values, so both must outlive the table
    // and its copies.
    entry.pairs[0] = {&a, nullptr};
    entry.pairs[1] = {&b, nullptr};
    units.SetUnit(5, entry);

    Probe probe(P::kUnitD);  // unit class 5, scale 0.5
    probe.block.d = 1.0;
    EXPECT_EQ(probe.block.PackValues(P::kUnitD, units), (ByteList{12, 0, 0, 0}));

    // The table reads the owner's cells as they are now.
    const UnitScalingTable copy = units;
    // Changed after the copy was made, and the copy still follows: 1.0 * 1 * 2 / 0.5 = 4.
    a = 1.0;
    EXPECT_EQ(probe.block.PackValues(P::kUnitD, copy), (ByteList{4, 0, 0, 0}));

    probe.block.UnpackValues({6, 0, 0, 0}, P::kUnitD, 0, copy);
    EXPECT_EQ(probe.block.d, 1.5);
    // Classes 20 and above use entry 1: no conversion by default.
    EXPECT_EQ(units.FactorA(25), 1.0);
}

// A raw value unpacked through a unit factor and packed again through the
// same factor is the same raw value: the product may land a rounding step
// below the integer, which truncation toward zero must not turn into the
// integer below (a phase voltage of -32768 at a bus voltage of 13.2 V
// came back as -32767).
TEST(ParameterPacking, UnpackedValuesPackToTheirOwnRawValue)
{
    const double busVoltages[] = {13.201269089366514, 3.0, 7.1, 0.3, 48.0, 1e-3};
    // Factors such as 1 / 7.1 have no exact binary form, so the way there and back may miss the
    // integer by a rounding step.
    for (const double bus : busVoltages) {
        // Read through its address, so it has to stay in scope while this table is used.
        double factor = 1.0 / bus;
        UnitScalingTable units;
        UnitScalingTable::UnitEntry entry;
        entry.pairs[0] = {&factor, nullptr};
        units.SetUnit(5, entry);
        Probe probe(P::kUnitD);  // unit class 5, scale 0.5
        int failures = 0;
        // The step of 7 takes some 11400 values of both signs without testing each one.
        for (int32_t raw = -40000; raw <= 40000; raw += 7) {
            // Shifting the unsigned copy gives the two's complement bytes, low byte first, for
            // negative values too.
            const auto u = static_cast<uint32_t>(raw);
            const ByteList image{static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                                 static_cast<uint8_t>(u >> 24)};
            ASSERT_EQ(probe.block.UnpackValues(image, P::kUnitD, 0, units), kBlockOk);
            // The count rises on a mismatch only, and just the first three are reported, so a
            // general failure does not flood the log.
            if (probe.block.PackValues(P::kUnitD, units) != image && ++failures <= 3)
                ADD_FAILURE() << "bus " << bus << ", raw " << raw;
        }
        EXPECT_EQ(failures, 0) << "bus " << bus;
    }
    // A value that is not an integer after scaling still truncates toward zero.
    double one = 1.0;
    UnitScalingTable units;
    UnitScalingTable::UnitEntry entry;
    entry.pairs[0] = {&one, nullptr};
    units.SetUnit(5, entry);
    Probe probe(P::kUnitD);
    // Divided by the scale of 0.5 this is -2.9998 and must go out as -2. The tolerance that
    // restores exact raw values therefore has to be smaller than 0.0002.
    probe.block.d = -1.4999;  // raw -2.9998
    EXPECT_EQ(probe.block.PackValues(P::kUnitD, units), (ByteList{0xFE, 0xFF, 0xFF, 0xFF}));
    // The positive counterpart: 2.9998 becomes 2, so the cut is toward zero and not downward.
    probe.block.d = 1.4999;
    EXPECT_EQ(probe.block.PackValues(P::kUnitD, units), (ByteList{2, 0, 0, 0}));
}

TEST(ParameterPacking, TextsAreThirtyTwoBytes)
{
    Probe probe(P::kText);
    probe.block.text = "AB";
    ByteList expected{0x41, 0x42};
    // A short text is filled up with zero bytes.
    expected.resize(32, 0);
    EXPECT_EQ(probe.block.PackValues(P::kText, kNoUnits), expected);

    // A longer text is cut to its field.
    probe.block.text = std::string(40, 'x');
    EXPECT_EQ(probe.block.PackValues(P::kText, kNoUnits), Repeat('x', 32));
    // Exactly 32 characters fill the field and leave no room for a terminator, so a reader must
    // stop at the field's end.
    probe.block.text = std::string(32, 'y');
    EXPECT_EQ(probe.block.PackValues(P::kText, kNoUnits), Repeat('y', 32));

    // A field of FF bytes reads as an empty text.
    probe.block.UnpackValues(Repeat(0xFF, 32), P::kText, 0, kNoUnits);
    EXPECT_EQ(probe.block.text, "");

    // On the way in, FF bytes are skipped and a zero ends the text: the C after the FF is kept and
    // the D after the zero is not.
    ByteList received{'A', 'B', 0xFF, 'C', 0, 'D'};
    received.resize(32, 0xFF);
    probe.block.UnpackValues(received, P::kText, 0, kNoUnits);
    EXPECT_EQ(probe.block.text, "ABC");
}

TEST(ParameterPacking, ByteListsEndTheSerialImageAndMergeOnRequest)
{
    P block;
    block.ApplySectionLayout(100, false);  // a byte list, then a word
    block.bytes = {1, 2};
    block.u32 = 0x0304;
    // The list ends the image, so the word behind it is not sent.
    EXPECT_EQ(block.PackValues(P::kU16, kNoUnits), (ByteList{1, 2}));
    // The size still counts both fields, two bytes each, although the image above has only two
    // bytes.
    EXPECT_EQ(block.GetDataSize(P::kU16), 4u);

    // The list takes all the remaining bytes whatever its former length, and nothing is left for
    // the word, which keeps 0x0304.
    EXPECT_EQ(block.UnpackValues({7, 8, 9}, P::kU16, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(block.bytes, (ByteList{7, 8, 9}));
    EXPECT_EQ(block.u32, 0x0304u);
    // The third argument chooses the mode: 0 replaces the list, 1 appends to it.
    block.UnpackValues({10}, P::kU16, 1, kNoUnits);
    EXPECT_EQ(block.bytes, (ByteList{7, 8, 9, 10}));

    // On CAN the byte list does not end the image.
    ByteList image;
    block.PackField(image, block.FieldList()[0], kNoUnits);
    block.PackField(image, block.FieldList()[1], kNoUnits);
    // The word follows the list, low byte first. A receiver of such an image needs the list's
    // length from elsewhere, as the bytes carry no mark between the two.
    EXPECT_EQ(image, (ByteList{7, 8, 9, 10, 4, 3}));
}

// Packing takes items off the queue, so three calls give three different images. A queued word is
// cut to its low 16 bits, not clamped as a plain u16 is: 0x12345 goes out as 2345.
TEST(ParameterPacking, QueuesAreReadAtTheFrontAndEmptyQueuesGiveZeros)
{
    Probe probe(P::kWords);
    probe.block.words.items = {0x12345, 7};
    EXPECT_EQ(probe.block.PackValues(P::kWords, kNoUnits), (ByteList{0x45, 0x23}));
    EXPECT_EQ(probe.block.PackValues(P::kWords, kNoUnits), (ByteList{0x07, 0x00}));
    EXPECT_EQ(probe.block.PackValues(P::kWords, kNoUnits), (ByteList{0x00, 0x00}));
}

TEST(ParameterPacking, PvtPointsInSerialAndCanForm)
{
    // The values show which members travel and how. 100000.9 and -5.5 are cut to 100000 and -5,
    // and 0x12345 exceeds both time fields. The relative position of 1.0 has no place in either
    // image.
    const PvtPointRecord point{.relativePosition = 1.0,
                               .absolutePosition = 100000.9,
                               .velocity = -5.5,
                               .acceleration = 0.0,
                               .time = 0x12345,
                               .clearCount = 2,
                               .sequenceNumber = 7,
                               .kind = 3};
    Probe serial(P::kPvtSerial);
    serial.block.points.points = {point};
    // Sixteen bytes: position and velocity as 32-bit values, then 16-bit words for time, sequence
    // number, kind and clear count. The time keeps its low word, 2345.
    EXPECT_EQ(
        serial.block.PackValues(P::kPvtSerial, kNoUnits),
        (ByteList{0xA0, 0x86, 0x01, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x07, 0x00, 0x03, 0x00, 0x02, 0x00}));
    // Packing took the point off the queue.
    EXPECT_TRUE(serial.block.points.points.empty());
    // An empty queue gives no bytes in the serial form, unlike the CAN form below, which sends
    // eight zeros.
    EXPECT_TRUE(serial.block.PackValues(P::kPvtSerial, kNoUnits).empty());

    Probe can(P::kPvtCan);
    can.block.points.points = {point};
    ByteList image;
    can.block.PackField(image, can.block.FieldList().at(0), kNoUnits);
    // Eight bytes, one CAN frame: three each for position and velocity, one for the time, cut to
    // 45, and one for the sequence number. Kind and clear count are left out.
    EXPECT_EQ(image, (ByteList{0xA0, 0x86, 0x01, 0xFB, 0xFF, 0xFF, 0x45, 0x07}));
    // PackField appends, so the first point has to be removed before the second call.
    image.clear();
    can.block.PackField(image, can.block.FieldList().at(0), kNoUnits);
    EXPECT_EQ(image, Repeat(0, 8));
    // The CAN form is not part of a serial image.
    EXPECT_TRUE(can.block.PackValues(P::kPvtCan, kNoUnits).empty());
}

// Two hooks with different rules: the data-received one belongs to the field's unpack action, the
// values-updated one to the call itself.
TEST(ParameterPacking, UnpackActionCallsTheHookOnceAfterTheImage)
{
    Probe probe(P::kNotify);
    probe.block.UnpackValues({5, 0, 0, 0}, P::kNotify, 0, kNoUnits);
    EXPECT_EQ(probe.block.d, 5.0);
    EXPECT_EQ(probe.block.dataReceivedCalls, 1);
    EXPECT_EQ(probe.block.valuesUpdatedCalls, 1);

    // An undeclared id stores nothing but still reports the update.
    probe.block.UnpackValues({9, 0, 0, 0}, 0x7C0FFF, 0, kNoUnits);
    EXPECT_EQ(probe.block.d, 5.0);
    EXPECT_EQ(probe.block.valuesUpdatedCalls, 2);
    EXPECT_TRUE(probe.block.PackValues(0x7C0FFF, kNoUnits).empty());
}

TEST(ParameterPacking, CanBlockTransferPacksTheWholeBlock)
{
    P block;
    block.ApplySectionLayout(101, false);  // s8 then u16, both block transfer
    block.s32 = -16;
    block.u32 = 0x1234;
    // The s8 takes one byte and the u16 two, with no padding between them.
    const ByteList image = block.PackBlockParts(0x407C0000, kNoUnits);
    EXPECT_EQ(image, (ByteList{0xF0, 0x34, 0x12}));
    // With block transfer, a single field's id stands for the whole block, in the bytes as well as
    // in the size of 3.
    EXPECT_EQ(block.PackBlockParts(P::kS8, kNoUnits), image);
    EXPECT_EQ(block.SumFieldSizes(P::kS8), 3u);

    // A second block, so the values found must come from the image and not from the setup.
    P other;
    other.ApplySectionLayout(101, false);
    EXPECT_EQ(other.UnpackBlockParts(image, 0x407C0000, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(other.s32, -16);
    EXPECT_EQ(other.u32, 0x1234u);
}

// Three bytes fill the first word and half of the second. The half is dropped, so slots 1 and 2
// keep their starting values 11 and 12, and the call still reports success. A caller cannot tell a
// short image from a full one by the result.
TEST(ParameterPacking, UnpackingStopsWhereTheImageEnds)
{
    CColumnBlock block;
    block.ApplySectionLayout(1, false);  // six 16-bit fields
    EXPECT_EQ(block.UnpackValues({0x21, 0x00, 0x22}, CColumnBlock::kBlockId, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(block.slots[0], 0x21u);
    EXPECT_EQ(block.slots[1], 11u);
    EXPECT_EQ(block.slots[2], 12u);
}

// ---- bit-field words ----

using F = CBitFieldBlock;

// Several ids share the member flags. Both layouts must send its word once between its neighbours,
// so the image is six bytes long in either case.
TEST(ParameterPacking, ABitFieldGroupTravelsAsOneWord)
{
    for (uint32_t level : {1u, 2u}) {
        SCOPED_TRACE(level);
        F block;
        block.ApplySectionLayout(level, false);
        block.before = 1;
        block.flags = 0xABCD;
        block.after = 2;
        const ByteList image = block.PackValues(0x407D0000, kNoUnits);
        EXPECT_EQ(image, (ByteList{0x01, 0x00, 0xCD, 0xAB, 0x02, 0x00}));
        EXPECT_EQ(block.GetDataSize(0x407D0000), 6u);

        // Starts from a fresh block, so the three values can only come from the image.
        F other;
        other.ApplySectionLayout(level, false);
        other.UnpackValues(image, 0x407D0000, 0, kNoUnits);
        EXPECT_EQ(other.before, 1u);
        EXPECT_EQ(other.flags, 0xABCDu);
        EXPECT_EQ(other.after, 2u);
    }
    F block;
    block.ApplySectionLayout(1, false);
    // The word before, the shared word and the word after: the group counts as one field.
    EXPECT_EQ(block.FieldList().size(), 3u);
    // More than 16 bits, so the word is clamped to FFFF instead of being cut to 2345.
    block.flags = 0x12345;
    // An id of the group gives the image from the block's first word through the group's word; the
    // word after it is not included.
    EXPECT_EQ(block.PackValues(F::kHigh, kNoUnits), (ByteList{0x00, 0x00, 0xFF, 0xFF}));
    // Spread over sub-indices 2 and 3, the word still travels once.
    block.ApplySectionLayout(2, false);
    block.flags = 0xABCD;
    EXPECT_EQ(block.PackValues(F::kLow, kNoUnits), (ByteList{0x00, 0x00, 0xCD, 0xAB}));
    EXPECT_EQ(block.GetDataSize(F::kLow), 4u);
}

// ---- block checksum ----

using S = CStoredBlock;

// Builds the expected image independently of the block: a 16-bit speed and a 32-bit offset, low
// byte first, then the checksum of these six bytes.
ByteList StoredImage(uint32_t speed, int32_t offset)
{
    ByteList image{static_cast<uint8_t>(speed), static_cast<uint8_t>(speed >> 8)};
    for (int i = 0; i < 4; ++i)
        image.push_back(static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * i)));
    const uint16_t sum = CCRC().Compute(image.data(), static_cast<int32_t>(image.size()));
    // High byte first, unlike the data. This order makes the checksum over all eight bytes come
    // out as zero.
    image.push_back(static_cast<uint8_t>(sum >> 8));
    image.push_back(static_cast<uint8_t>(sum));
    return image;
}

TEST(ParameterPacking, StoredBlockImageEndsInItsChecksum)
{
    S block;
    block.ApplySectionLayout(1, false);
    block.speed = 1000;
    block.offset = -5;
    // A stale checksum that packing must replace with the computed one.
    block.checksum = 0x1111;

    const ByteList image = block.PackValues(S::kBlockId, kNoUnits);
    // The checks below read eight bytes and index up to 7.
    ASSERT_EQ(image.size(), 8u);
    EXPECT_EQ(image, StoredImage(1000, -5));
    // The residue over data and checksum is zero.
    EXPECT_EQ(CCRC().Compute(image.data(), 8), 0);
    // The member holds the checksum byte-swapped: packed little-endian it
    // gives the same two bytes.
    EXPECT_EQ(block.checksum, static_cast<uint32_t>(image[6] | (image[7] << 8)));
    // Any id of the block packs the whole block; so does the CAN form.
    EXPECT_EQ(block.PackValues(S::kSpeed, kNoUnits), image);
    EXPECT_EQ(block.PackBlockParts(S::kOffset, kNoUnits), image);
    EXPECT_EQ(block.GetDataSize(S::kSpeed), 8u);
    EXPECT_EQ(block.SumFieldSizes(S::kSpeed), 8u);
    EXPECT_TRUE(block.HasDefaults());
}

// Both forms reject a wrong checksum. The serial form makes an exception for the checksums 0000
// and CDCD and takes such data unchecked, while the CAN form tests them like the rest.
TEST(ParameterPacking, StoredBlockChecksumIsTestedUnlessErasedOrDefault)
{
    struct Case {
        const char* name;
        ByteList image;
        int32_t serialResult;
        int32_t canResult;
    };
    ByteList good = StoredImage(1000, -5);
    ByteList corrupt = good;
    // Flips one bit of the speed and leaves the checksum as it was.
    corrupt[1] ^= 0x40;
    ByteList erased = good;
    // The data stay intact, so a rejection of this image is due to its checksum bytes.
    erased[6] = erased[7] = 0x00;
    ByteList factory = good;
    factory[6] = factory[7] = 0xCD;
    const Case cases[] = {
        {"valid", good, kBlockOk, kBlockOk},
        {"corrupt", corrupt, kBlockChecksumFailed, kBlockChecksumFailed},
        {"checksum 0000", erased, kBlockOk, kBlockChecksumFailed},
        {"checksum CDCD", factory, kBlockOk, kBlockChecksumFailed},
        {"too short", ByteList{0x12}, kBlockChecksumFailed, kBlockChecksumFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool can : {false, true}) {
            S block;
            block.ApplySectionLayout(1, false);
            // Values that no image contains. Finding 7 afterwards proves that a rejected image was
            // refused as a whole, with no field stored before the checksum was tested.
            block.speed = 7;
            block.offset = 7;
            // The two calls differ in form alone and take the same bytes and block id.
            const int32_t result = can ? block.UnpackBlockParts(c.image, S::kBlockId, 0, kNoUnits)
                                       : block.UnpackValues(c.image, S::kBlockId, 0, kNoUnits);
            const int32_t expected = can ? c.canResult : c.serialResult;
            EXPECT_EQ(result, expected) << (can ? "CAN" : "serial");
            if (expected == kBlockOk) {
                EXPECT_EQ(block.speed, 1000u);
                EXPECT_EQ(block.offset, -5);
            } else {
                EXPECT_EQ(block.speed, 7u);
                EXPECT_EQ(block.offset, 7);
            }
        }
    }
}

}  // namespace

namespace {

// Sizing an image takes nothing from the block: queued words, values and
// points stay queued and the checksum member keeps its value, and the size
// is the one the packing then gives.
TEST(ParameterPacking, SizingAnImageLeavesQueuesAndChecksumAlone)
{
    const PvtPointRecord point{.absolutePosition = 5.0, .time = 3, .sequenceNumber = 1, .kind = 3};
    struct Case {
        const char* name;
        uint32_t id;
        std::function<void(P&)> fill;
        // Takes the block as const, so that counting cannot itself remove an item.
        std::function<std::size_t(const P&)> queued;
        // The size of one item, although two are queued. The CAN point gives 0 because it has no
        // part in a serial image.
        uint32_t size;
    };
    const Case cases[] = {
        {"word queue", P::kWords,
         [](P& b) {
             b.words.items = {1, 2};
         },
         [](const P& b) { return b.words.items.size(); }, 2},
        {"int queue", P::kInts,
         [](P& b) {
             b.ints.items = {-1, 2};
         },
         [](const P& b) { return b.ints.items.size(); }, 4},
        {"double queue", P::kDoubles,
         [](P& b) {
             b.doubles.items = {1.5, 2.5};
         },
         [](const P& b) { return b.doubles.items.size(); }, 4},
        {"serial PVT point", P::kPvtSerial,
         [&](P& b) {
             b.points.points = {point, point};
         },
         [](const P& b) { return b.points.points.size(); }, 16},
        {"CAN PVT point", P::kPvtCan,
         [&](P& b) {
             b.points.points = {point, point};
         },
         [](const P& b) { return b.points.points.size(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe(c.id);
        c.fill(probe.block);
        EXPECT_EQ(probe.block.GetPackedSize(c.id, kNoUnits), c.size);
        // Asked twice, since a call that took an item or changed the block could still return the
        // right size the first time.
        EXPECT_EQ(probe.block.GetPackedSize(c.id, kNoUnits), c.size);
        EXPECT_EQ(c.queued(probe.block), 2u);
        // Packing comes last, because it does take an item and would upset the count of 2 above.
        EXPECT_EQ(probe.block.PackValues(c.id, kNoUnits).size(), c.size);
    }

    CStoredBlock stored;
    stored.ApplySectionLayout(1, false);
    stored.speed = 1000;
    stored.checksum = 0x1111;
    // The size includes the two checksum bytes, though the checksum is not stored for it.
    EXPECT_EQ(stored.GetPackedSize(CStoredBlock::kBlockId, kNoUnits), 8u);
    EXPECT_EQ(stored.checksum, 0x1111u);
    EXPECT_EQ(stored.PackValues(CStoredBlock::kBlockId, kNoUnits).size(), 8u);
    // Packing does rewrite the member. This shows that the unchanged 0x1111 above was due to the
    // sizing call and not to a block that leaves its checksum alone.
    EXPECT_NE(stored.checksum, 0x1111u);

    // An id the block does not declare has no image.
    CStoredBlock undeclared;
    EXPECT_EQ(undeclared.GetPackedSize(0x7E0009, kNoUnits), 0u);
}

}  // namespace
