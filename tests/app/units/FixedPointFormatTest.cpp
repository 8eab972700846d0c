/*
 * Checks a number format built from a sign flag, total bits and fraction bits: the range and step
 * it derives and how it rounds values to that step. Quantize works on the plain value, while
 * QuantizeScaled works in display units and rounds to a decimal step. The last test covers
 * GetFixedPointFormat, whose callers share one object per format and may keep the pointer.
 */
#include "app/units/FixedPointFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Total includes the sign bit: 8 signed bits leave 7 for the magnitude, so the maximum is 2^7 - 1
// = 127. Fraction bits then divide the range: 8 unsigned bits with 10 fraction bits reach 255 /
// 1024. A format whose integer or fraction part is too wide gets zero for resolution, maximum and
// minimum alike.
TEST(FixedPointFormat, RangeAndResolution)
{
    struct Case {
        bool isSigned;
        int total;
        int fraction;
        double resolution;
        double maximum;
        double minimum;
    };
    const Case cases[] = {
        {true, 8, 0, 1, 127, -128},
        {false, 16, 0, 1, 65535, 0},
        {true, 16, 15, 1.0 / 32768, 0.999969482421875, -1},
        {false, 8, 10, 1.0 / 1024, 0.25 - 1.0 / 1024, 0},  // fewer total than fraction bits
        {true, 32, 16, 1.0 / 65536, 32768 - 1.0 / 65536, -32768},
        {false, 63, 0, 1, 9223372036854775807.0, 0},
        {true, 64, 0, 0, 0, 0},    // integer part beyond 63 bits
        {false, 70, 64, 0, 0, 0},  // fraction part beyond 63 bits
    };
    for (const Case& c : cases) {
        const FixedPointFormat f(c.isSigned, c.total, c.fraction);
        EXPECT_EQ(f.resolution, c.resolution) << c.isSigned << " " << c.total << "/" << c.fraction;
        EXPECT_EQ(f.maximum, c.maximum) << c.isSigned << " " << c.total << "/" << c.fraction;
        EXPECT_EQ(f.minimum, c.minimum) << c.isSigned << " " << c.total << "/" << c.fraction;
    }
}

// Infinities end at the limit on their side, like other values out of range, while NaN gives 0.
TEST(FixedPointFormat, QuantizeClampsAndRoundsHalfAwayFromZero)
{
    struct Case {
        bool isSigned;
        int total;
        int fraction;
        double value;
        double expected;
    };
    const double step15 = 1.0 / 32768;
    // In the last row the quotient is about 1e15 * 2^40, or 1.1e27, far above the 9.2e18 a 64-bit
    // integer holds. 1e15 + 0.25 is exact as a double, so a lost quarter would show.
    const Case cases[] = {
        {true, 8, 0, 127.4, 127},
        {true, 8, 0, -200, -128},
        {true, 8, 0, 2.5, 3},
        {true, 8, 0, -2.5, -3},
        {true, 8, 0, 126.4, 126},
        {true, 8, 0, 126.5, 127},  // within half a step of the maximum
        {true, 8, 0, -127.5, -128},
        {true, 8, 0, 0.4, 0},
        {true, 8, 0, kInf, 127},
        {true, 8, 0, -kInf, -128},
        {true, 8, 0, kNaN, 0},
        {false, 16, 0, 70000, 65535},
        {false, 16, 0, -5, 0},
        {false, 16, 0, 123.5, 124},
        {false, 16, 0, kNaN, 0},
        {true, 16, 15, 1.0, 1 - step15},
        {true, 16, 15, -3, -1},
        {true, 16, 15, 0.5 + step15 / 4, 0.5},
        {true, 16, 15, step15 / 2, step15},
        {true, 16, 15, -step15 / 2, -step15},
        // Quotients beyond 64-bit integers still round exactly.
        {false, 100, 40, 1e15 + 0.25, 1e15 + 0.25},
    };
    for (const Case& c : cases) {
        const FixedPointFormat f(c.isSigned, c.total, c.fraction);
        EXPECT_EQ(f.Quantize(c.value), c.expected)
            << c.isSigned << " " << c.total << "/" << c.fraction << " " << c.value;
    }
}

// The displayed value is rounded, not the raw step count. With scale 10 and factor 2, 1234 shows
// as 2468 and becomes 2470; rounding to 123 raw steps first would give 2460. A negative factor
// flips the sign but leaves the number of decimals alone.
TEST(FixedPointFormat, QuantizeScaledRoundsToTheVisibleDecimalStep)
{
    struct Case {
        bool isSigned;
        int total;
        int fraction;
        double value;
        double scale;
        double factor;
        double expected;
    };
    const Case cases[] = {
        // One drive step is 0.001: three decimals.
        {true, 16, 0, 1.23456, 0.001, 1, 1.235},
        {true, 16, 0, -1.23456, 0.001, 1, -1.235},
        {true, 16, 0, 1.23456, 0.001, -1, -1.235},
        {true, 16, 0, 100, 0.001, 1, 32.767},  // magnitude clamped to the range
        {true, 16, 0, kInf, 0.001, 1, 32.767},
        // One drive step is 10: tens.
        {false, 16, 0, 1234, 10, 1, 1230},
        {false, 16, 0, 1234, 10, 2, 2470},
        // A display factor of 1000 turns the 0.001 step into whole units.
        {true, 16, 0, 1.23456, 0.001, 1000, 1235},
    };
    for (const Case& c : cases) {
        const FixedPointFormat f(c.isSigned, c.total, c.fraction);
        EXPECT_NEAR(f.QuantizeScaled(c.value, c.scale, c.factor), c.expected, std::fabs(c.expected) * 1e-12)
            << c.value << " " << c.scale << " " << c.factor;
    }
}

TEST(FixedPointFormat, QuantizeScaledGivesZeroForTheZeroStepAndUnusableInput)
{
    const FixedPointFormat f(true, 16, 0);
    // Columns are value, scale and factor. 0.0004 at scale 0.001 is 0.4 of a step and rounds to
    // nothing. An infinite scale or factor gives 0, unlike an infinite value, which is clamped to
    // the range.
    const double zeroes[][3] = {
        {0.0004, 0.001, 1}, {-0.0004, 0.001, 1}, {0, 0.001, 1}, {kNaN, 0.001, 1}, {1, kNaN, 1},  {1, 0.001, kNaN},
        {1, kInf, 1},       {1, 0.001, kInf},    {1, 0, 1},     {0, 0, 1},        {1, 0.001, 0},
    };
    for (const auto& z : zeroes) {
        const double r = f.QuantizeScaled(z[0], z[1], z[2]);
        EXPECT_EQ(r, 0.0) << z[0] << " " << z[1] << " " << z[2];
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit needs its own check: -0.0004 must
        // not come back as a negative zero.
        EXPECT_FALSE(std::signbit(r)) << z[0] << " " << z[1] << " " << z[2];
    }
    // A format without range holds nothing.
    EXPECT_EQ(FixedPointFormat(true, 64, 0).QuantizeScaled(5, 1, 1), 0.0);
}

TEST(FixedPointFormat, QuantizeScaledBeyondTheDecimalSearchReturnsTheValue)
{
    // A step of 1e15 display units and values near 1e20.
    const FixedPointFormat wide(false, 32, 0);
    EXPECT_DOUBLE_EQ(wide.QuantizeScaled(1e20, 1e15, 1), 1e20);
    // A step of about 5e-22 display units.
    const FixedPointFormat fine(true, 32, 31);
    EXPECT_DOUBLE_EQ(fine.QuantizeScaled(1e-13, 1e-12, 1), 1e-13);
    // So many fraction bits that neighbouring steps are the same double.
    const FixedPointFormat dense(false, 63, 60);
    // Doubles near 3 lie 2^-51 apart, 512 times the 2^-60 step of this format.
    EXPECT_DOUBLE_EQ(dense.QuantizeScaled(3, 1, 1), 3);
}

TEST(FixedPointFormat, SharedDescriptorsAreCreatedOncePerFormat)
{
    const FixedPointFormat* a = GetFixedPointFormat(true, 16, 15);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Matches(true, 16, 15));
    EXPECT_FALSE(a->Matches(false, 16, 15));
    EXPECT_EQ(a->minimum, -1);

    const FixedPointFormat* u = GetFixedPointFormat(false, 16, 15);
    EXPECT_NE(u, a);
    EXPECT_TRUE(u->Matches(false, 16, 15));
    EXPECT_EQ(u->minimum, 0);

    // Many more formats leave the first descriptor where and what it was.
    std::vector<const FixedPointFormat*> others;
    // The loop never asks for 16/15, so the lookups after it show that adding formats neither
    // moved nor replaced a and u.
    for (int bits = 1; bits <= 64; ++bits) {
        others.push_back(GetFixedPointFormat(true, bits, bits / 2));
        others.push_back(GetFixedPointFormat(false, bits, 0));
    }
    EXPECT_EQ(GetFixedPointFormat(true, 16, 15), a);
    EXPECT_EQ(GetFixedPointFormat(false, 16, 15), u);
    EXPECT_EQ(a->maximum, 0.999969482421875);
    for (int bits = 1; bits <= 64; ++bits) {
        // Two pointers were stored per round, signed first: those for 16 bits sit at 30 and 31.
        const std::size_t i = static_cast<std::size_t>(bits - 1) * 2;
        EXPECT_EQ(GetFixedPointFormat(true, bits, bits / 2), others[i]);
        EXPECT_EQ(GetFixedPointFormat(false, bits, 0), others[i + 1]);
    }
}

}  // namespace
