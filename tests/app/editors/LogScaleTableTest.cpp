// The gain sliders' logarithmic scale: its values and the way back from a
// value to a slider position.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/editors/LogScaleTable.h"

namespace {

// The invariants of a built table: 0 first, whole steps at least p x step,
// never decreasing.
void ExpectScale(const LogScaleTable& table, double step, int count)
{
    ASSERT_EQ(table.GetCount(), count);
    EXPECT_EQ(table.ValueAt(0), 0.0);
    for (int p = 1; p <= count; ++p) {
        const double value = table.ValueAt(p);
        const double steps = value / step;
        EXPECT_NEAR(steps, std::round(steps), 1e-6 * steps) << p;
        EXPECT_GE(value, p * step * (1 - 1e-12)) << p;
        EXPECT_GE(value, table.ValueAt(p - 1)) << p;
    }
}

TEST(LogScaleTable, BuildSpansTheStepToTheMaximum)
{
    struct Case {
        double step;
        double maximum;
        int count;
        double last;
    };
    const Case cases[] = {
        {1, 1000, 500, 1000},
        {0.001, 2.5, 500, 2.5},
        // A step that does not divide the maximum: the nearest whole multiple...
        {0.3, 100, 100, 99.9},
        {0.3, 100.1, 100, 100.2},
        // ...or count x step when that is larger.
        {1, 20, 50, 50},
        {std::ldexp(1.0, -32), std::ldexp(1.0, 31), 500, std::ldexp(1.0, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        LogScaleTable table;
        table.Build(c.step, c.maximum, c.count);
        ExpectScale(table, c.step, c.count);
        EXPECT_NEAR(table.ValueAt(c.count), c.last, 1e-9 * c.last);
        EXPECT_EQ(table.ValueAt(1), c.step);
    }
    // The low end climbs one step at a time until the curve overtakes it.
    LogScaleTable table;
    table.Build(1, 1000, 500);
    for (int p = 1; p <= 10; ++p)
        EXPECT_EQ(table.ValueAt(p), p) << p;
    EXPECT_EQ(table.ValueAt(-1), 0.0);
    EXPECT_EQ(table.ValueAt(507), 1000);
}

TEST(LogScaleTable, PositionOfIsTheNearestPosition)
{
    LogScaleTable table;
    table.Build(1, 1000, 500);
    const int n = 500;
    for (int p = 0; p <= n; ++p) {
        const double value = table.ValueAt(p);
        const bool distinct = (p == 0 || table.ValueAt(p - 1) != value) && (p == n || table.ValueAt(p + 1) != value);
        if (distinct) {
            EXPECT_EQ(table.PositionOf(value), p);
        }
        if (p < n && table.ValueAt(p + 1) != value) {
            // A midpoint belongs to the upper position.
            const double middle = (value + table.ValueAt(p + 1)) / 2;
            EXPECT_EQ(table.PositionOf(middle), p + 1) << p;
            EXPECT_EQ(table.PositionOf(std::nextafter(middle, 0.0)), p) << p;
        }
    }
    EXPECT_EQ(table.PositionOf(0), 0);
    EXPECT_EQ(table.PositionOf(-5), 0);
    EXPECT_EQ(table.PositionOf(1e9), n);
    EXPECT_EQ(table.PositionOf(std::numeric_limits<double>::infinity()), n);
    EXPECT_EQ(table.PositionOf(std::nan("")), 0);
}

TEST(LogScaleTable, InputsWithoutAScaleGiveZeros)
{
    struct Case {
        const char* name;
        double step;
        double maximum;
        int count;
        int builtCount;
    };
    const Case cases[] = {
        {"zero step", 0, 1000, 500, 500},
        {"negative step", -1, 1000, 500, 500},
        {"maximum equal to the step", 2, 2, 500, 500},
        {"maximum below the step", 2, 1, 500, 500},
        {"infinite maximum", 1, std::numeric_limits<double>::infinity(), 500, 500},
        {"not-a-number step", std::nan(""), 1000, 500, 500},
        {"one position", 1, 1000, 1, 1},
        {"negative count", 1, 1000, -3, 0},
        {"too many positions", 1, 1000, LogScaleTable::kMaxCount + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogScaleTable table;
        table.Build(1, 1000, 500);  // a rebuild replaces an earlier table
        table.Build(c.step, c.maximum, c.count);
        EXPECT_EQ(table.GetCount(), c.builtCount);
        for (int p : {-1, 0, 1, c.builtCount, c.builtCount + 1})
            EXPECT_EQ(table.ValueAt(p), 0.0) << p;
        EXPECT_EQ(table.PositionOf(500), 0);
        EXPECT_EQ(table.PositionOf(0), 0);
    }
    LogScaleTable empty;
    EXPECT_EQ(empty.ValueAt(3), 0.0);
    EXPECT_EQ(empty.PositionOf(3), 0);
}

}  // namespace
