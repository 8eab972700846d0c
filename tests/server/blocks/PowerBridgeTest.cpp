/*
 * Checks a feedback loop between a bridge block and the unit table it is decoded with. The table
 * and the bridge both point at cells[1]: unpacking an answer reads the bus voltage through
 * cells[0], then stores its reciprocal in cells[1] for unit class 3 values.
 */
#include <gtest/gtest.h>

#include "server/blocks/PowerBridge.h"

namespace {
namespace power_bridge_test {

TEST(PowerBridge, EachAnswerDerivesTheUnitClassThreeFactorFromTheBusVoltage)
{
    // Unit class 2 converts with 0.00221 (a power-board-derived cell), unit
    // class 3 with the bridge's own factor.
    double cells[2] = {0.00221, 0.0};
    UnitScalingTable units;
    units.SetUnit(2, {{{{&cells[0], nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}}});
    units.SetUnit(3, {{{{&cells[1], nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}}});

    CPowerBridge bridge;
    bridge.BindScaleFactor(&cells[1]);
    bridge.ApplySectionLayout(1, true);
    EXPECT_EQ(bridge.GetDataSize(CPowerBridge::kBlockId), 8u);
    const ByteList answer = {0x10, 0x27, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00};  // bus 10000, phase A 8192
    ASSERT_EQ(bridge.UnpackValues(answer, CPowerBridge::kBlockId, 0, units), kBlockOk);
    // 10000 / 16384 is about 0.6104, and dividing by 0.00221 gives a bus voltage near 276.18.
    const double bus = 10000.0 * PowerOfTwo(-14) / 0.00221;
    EXPECT_NEAR(bridge.busVoltage, bus, 1e-9);
    EXPECT_NEAR(cells[1], 1.0 / bus, 1e-12);
    ASSERT_EQ(bridge.UnpackValues(answer, CPowerBridge::kBlockId, 0, units), kBlockOk);
    // Phase A is checked after a second identical answer, when cells[1] already holds 1 / bus on
    // entry: 8192 / 16384 is 0.5, hence half the bus voltage.
    EXPECT_NEAR(bridge.phaseAVoltage, bus / 2, 1e-9);

    ASSERT_EQ(bridge.UnpackValues(ByteList(8, 0), CPowerBridge::kBlockId, 0, units), kBlockOk);
    // A zero bus voltage has no reciprocal, so the factor becomes 0.
    EXPECT_EQ(cells[1], 0.0);

    bridge.ApplySectionLayout(53, true);
    EXPECT_EQ(bridge.GetDataSize(CPowerBridge::kBlockId), 10u);
    EXPECT_EQ(bridge.WriteEntryId(), 0u);
}

}  // namespace power_bridge_test
}  // namespace
