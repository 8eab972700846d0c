#include "app/units/Unit.h"
#include "UnitText.h"
#include "app/units/Quantity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Builds units with exponents that products and quotients of named units
// cannot reach.
class UnitTestAccess {
public:
    static Unit Make(std::vector<UnitTerm> terms, double factor)
    {
        Unit unit;
        unit.m_terms = std::move(terms);
        unit.m_factor = factor;
        return unit;
    }
};

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Units built here from their entries, independent of the registry.
const Unit rad(kBaseAngle, 1);
const Unit rev(kBaseAngle, 13, kTwoPi);
const Unit m(kBaseLength, 2);
const Unit in(kBaseLength, 17, 0.0254);
const Unit ft(kBaseLength, 18, 0.3048);
const Unit s(kBaseTime, 4);
const Unit minute(kBaseTime, 19, 60);
const Unit kg(kBaseMass, 6);
const Unit ratio(kBaseDimensionless, 11);
const Unit ct(kBaseDimensionless, 12);

Unit Quotient(const Unit& a, const Unit& b)
{
    Unit out;
    a.Divide(out, b);
    return out;
}

Unit Product(const Unit& a, const Unit& b)
{
    Unit out;
    a.Multiply(out, b);
    return out;
}

TEST(Unit, ConstructionAndCopies)
{
    const Unit empty;
    EXPECT_TRUE(empty.GetTerms().empty());
    EXPECT_EQ(empty.GetFactor(), 0);

    EXPECT_EQ(Describe(in), "2{17:1}");
    EXPECT_EQ(in.ToBase(10), 0.254);
    EXPECT_DOUBLE_EQ(in.FromBase(0.254), 10);

    Unit copy;
    copy.Assign(in);
    EXPECT_TRUE(copy.Equals(in));
    copy.Assign(copy);
    EXPECT_TRUE(copy.Equals(in));
}

TEST(Unit, ProductsKeepTermsAndEntriesOrdered)
{
    // (1/s) x in x ft x kg: terms in ascending base dimension, the length
    // entries in ascending id, the foot and inch history kept.
    Unit u = Quotient(Product(Product(kg, ft), in), s);
    EXPECT_DOUBLE_EQ(u.GetFactor(), 0.3048 * 0.0254);
    EXPECT_EQ(Describe(u), "2{17:1 18:1} 3{4:-1} 5{6:1}");

    // Multiplying by itself squares.
    Unit square(in);
    square.MultiplyBy(square);
    EXPECT_EQ(Describe(square), "2{17:2}");
    EXPECT_DOUBLE_EQ(square.GetFactor(), 0.0254 * 0.0254);
}

TEST(Unit, DividedByItselfIsTheEmptyUnitWithFactorOne)
{
    Unit rpm = Quotient(rev, minute);
    Unit self(rpm);
    self.DivideBy(self);
    EXPECT_EQ(Describe(self), "");
    EXPECT_EQ(self.GetFactor(), 1);

    const Unit other = Quotient(in, in);
    EXPECT_TRUE(other.GetTerms().empty());
    EXPECT_TRUE(self.IsCompatible(other));
    EXPECT_TRUE(self.Equals(other));
    EXPECT_FALSE(self.IsCompatible(ct));
}

TEST(Unit, CancelledExponentsDisappearWithinTolerance)
{
    // 1.000005 - 1 lies within 0.00001: the entry and its term go.
    const Unit nearly = UnitTestAccess::Make({{kBaseLength, {{17, 1.000005f}}}}, 0.0254);
    EXPECT_TRUE(Quotient(nearly, in).GetTerms().empty());

    // 1.00002 - 1 does not.
    const Unit beyond = UnitTestAccess::Make({{kBaseLength, {{17, 1.00002f}}}}, 0.0254);
    const Unit left = Quotient(beyond, in);
    ASSERT_EQ(left.GetTerms().size(), 1u);
    ASSERT_EQ(left.GetTerms()[0].entries.size(), 1u);
    EXPECT_NEAR(left.GetTerms()[0].entries[0].exponent, 0.00002, 1e-6);

    // A cancelled entry leaves the other entries of its term.
    const Unit inFt = Product(in, ft);
    const Unit back = Quotient(inFt, ft);
    EXPECT_TRUE(back.Equals(in));
}

TEST(Unit, Equality)
{
    EXPECT_FALSE(rev.Equals(rad));  // different entries and factors
    EXPECT_FALSE(Unit(kBaseAngle, 13, 1).Equals(rad));
    EXPECT_FALSE(Unit(kBaseAngle, 1, 2).Equals(rad));
    // Same dimension built differently: m x m is not in x ft.
    EXPECT_FALSE(Product(m, m).Equals(Product(in, ft)));
    EXPECT_TRUE(Product(in, ft).Equals(Product(ft, in)));
    const Unit close = UnitTestAccess::Make({{kBaseLength, {{17, 1.000009f}}}}, 0.0254);
    EXPECT_TRUE(close.Equals(in));
    const Unit apart = UnitTestAccess::Make({{kBaseLength, {{17, 1.00002f}}}}, 0.0254);
    EXPECT_FALSE(apart.Equals(in));
}

TEST(Unit, Compatibility)
{
    const Unit radPerS = Quotient(rad, s);
    const Unit rpm = Quotient(rev, minute);
    const Unit newton = Quotient(Quotient(Product(kg, m), s), s);
    const Unit lb = Quotient(Quotient(Product(Unit(kBaseMass, 7, 14.593902937), ft), s), s);
    const Unit lbIn = Product(lb, in);
    const Unit nm = Product(newton, m);
    const Unit ctPerS = Quotient(ct, s);
    const Unit inPerFt = Quotient(in, ft);  // a length term whose exponents sum to 0

    struct Case {
        const Unit& a;
        const Unit& b;
        bool compatible;
    };
    const Case cases[] = {
        {radPerS, rpm, true},    {lbIn, nm, true},        {ct, ratio, false},   {ct, rad, false},
        {m, s, false},           {ct, ctPerS, false},     {in, m, true},        {ctPerS, ctPerS, true},
        {inPerFt, Unit(), true}, {inPerFt, ratio, false}, {rad, Unit(), false}, {nm, newton, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsCompatible(c.b), c.compatible);
        EXPECT_EQ(c.b.IsCompatible(c.a), c.compatible);
        EXPECT_EQ(c.a.HasSameDimension(c.b), c.compatible);
    }
}

TEST(Quantity, ConvertFrom)
{
    Quantity radians(rad);
    radians.ConvertFrom(Quantity(1, rev));
    EXPECT_DOUBLE_EQ(radians.value, kTwoPi);

    Quantity rps(Quotient(rev, s));
    rps.ConvertFrom(Quantity(60, Quotient(rev, minute)));
    EXPECT_DOUBLE_EQ(rps.value, 1);
    EXPECT_TRUE(rps.unit.Equals(Quotient(rev, s)));  // the unit stays

    Quantity counts(5, ct);
    counts.ConvertFrom(Quantity(3, rad));
    EXPECT_EQ(counts.value, 0);

    Quantity self(0.1, Quotient(rev, minute));
    self.ConvertFrom(self);
    EXPECT_EQ(self.value, 0.1);

    // No value fits an empty unit; a NaN result counts as 0.
    Quantity empty(7, Unit());
    empty.ConvertFrom(Quantity(3, Quotient(in, in)));
    EXPECT_EQ(empty.value, 0);
    Quantity nan(7, m);
    nan.ConvertFrom(Quantity(std::numeric_limits<double>::quiet_NaN(), in));
    EXPECT_EQ(nan.value, 0);

    EXPECT_DOUBLE_EQ(Quantity(2, ft).GetBaseValue(), 0.6096);
    Quantity copy(m);
    copy.Assign(Quantity(4, ft));
    EXPECT_EQ(copy.value, 4);
    EXPECT_TRUE(copy.unit.Equals(ft));
}

}  // namespace
