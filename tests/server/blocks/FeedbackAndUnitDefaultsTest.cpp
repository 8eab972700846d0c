// The block operations that derive settings from a feedback type or a loop
// feedback source, and the value checks that the project migration asks
// blocks for.

#include <gtest/gtest.h>

#include <vector>

#include "server/blocks/CurrentLoopControlData.h"
#include "server/blocks/EncoderData.h"
#include "server/blocks/FaultHandlerParamData.h"
#include "server/blocks/MotorFeedbackParameters.h"
#include "server/blocks/StoredMotorData2.h"
#include "server/blocks/StoredUserUnits.h"

namespace {
namespace feedback_and_unit_defaults_test {

TEST(FeedbackDefaults, CurrentLoopByFeedbackType)
{
    struct Case {
        uint32_t type;
        int32_t counts;
        uint32_t synchronization;
        uint32_t mask;
        std::vector<uint32_t> hallAngles;
    };
    const std::vector<uint32_t> zeros(8, 0);
    // The non-zero angles are 1 to 5 times 10920. Entry 3 is 0 as well, so a zero angle does not
    // by itself mark an excluded state; mask 126, binary 01111110, leaves out bits 0 and 7 only.
    const std::vector<uint32_t> hall = {0, 10920, 54600, 0, 32760, 21840, 43680, 0};
    // Types 0 and 3 get the hall angles and mask 126, while the other rows get zeros and 255.
    const Case cases[] = {
        {0, 2000, 5, 126, hall},
        {1, 8192, 3, 255, zeros},
        {2, 0x20000, 8, 255, zeros},
        {3, 0x20000, 5, 126, hall},
        {4, 8192, 3, 255, zeros},
        {5, 8192, 3, 255, zeros},
        {6, 0x8000, 8, 255, zeros},
        {7, 0x8000, 8, 255, zeros},
        // Above 7 only the hall values are cleared.
        {8, 1250, 6, 255, zeros},
    };
    for (const Case& c : cases) {
        // A fresh block keeps one type's values out of the next row. It also explains the row for
        // type 8: nothing in the test sets 1250 or 6, so they are the values the block starts
        // with.
        CCurrentLoopControlData block;
        // Starting from 7 makes both outcomes visible, the 43690 of the hall types and the 0 of
        // the others.
        block.nullTorqueHallSynchronizationAngle1 = 7;
        block.encoderDirection = 1;
        block.peakCurrentLimit = 3.5;
        block.peakCurrentHoldTime = 1500;
        block.torqueLoopProportionalGain = 2.25;
        block.fluxRefIntegralGain = 0.5;
        block.ApplyFeedbackDefaults(c.type);
        EXPECT_EQ(block.encoderCountsPerElectricalCycle, c.counts) << c.type;
        EXPECT_EQ(block.synchronizationMode, c.synchronization) << c.type;
        EXPECT_EQ(block.validHallStateMask, c.mask) << c.type;
        EXPECT_EQ(std::vector<uint32_t>(std::begin(block.hallAngles), std::end(block.hallAngles)), c.hallAngles)
            << c.type;
        // The expected mask serves as the test for a hall type: 126 goes with 43690 and 10922, and
        // 255 with two zeros.
        EXPECT_EQ(block.nullTorqueHallSynchronizationAngle1, c.mask == 126 ? 43690u : 0u) << c.type;
        EXPECT_EQ(block.nullTorqueHallSynchronizationAngle2, c.mask == 126 ? 10922u : 0u) << c.type;
        EXPECT_EQ(block.encoderDirection, 1u) << c.type;
        // Limits and gains are no commutation values.
        EXPECT_EQ(block.peakCurrentLimit, 3.5) << c.type;
        EXPECT_EQ(block.peakCurrentHoldTime, 1500u) << c.type;
        EXPECT_EQ(block.torqueLoopProportionalGain, 2.25) << c.type;
        EXPECT_EQ(block.fluxRefIntegralGain, 0.5) << c.type;
    }

    // The two synchronization-mode ids of the older and newer layouts are
    // one value.
    CCurrentLoopControlData block;
    // The value goes in through one id and comes back through the other, so both must be bound to
    // the same field.
    ASSERT_EQ(block.SetRawValue(0x3002C, 34, {}), kBlockOk);
    uint32_t value = 0;
    ASSERT_EQ(block.GetRawValue(0x30013, value), kBlockOk);
    EXPECT_EQ(value, 34u);
}

TEST(FeedbackDefaults, StoredSetsAndSerialEncoderByFeedbackType)
{
    struct Case {
        uint32_t type;
        uint32_t device;   // from a device of 7 before
        float resolution;  // from 5000 before
        uint32_t encoderType, interpolation, format;
    };
    // Types 6 and 7 are the rows that leave encoder type 1 and interpolation 0, and type 7 alone
    // changes the format, to 254. Type 9 gets the same serial encoder values as type 0, but device
    // 5.
    const Case cases[] = {
        {0, 3, 4000.0f, 1, 0, 16}, {1, 4, 5000.0f, 1, 0, 16},  {2, 5, 4096.0f, 1, 0, 16},   {3, 3, 4096.0f, 1, 0, 16},
        {5, 4, 5000.0f, 1, 0, 16}, {6, 1, 65536.0f, 3, 8, 16}, {7, 5, 65536.0f, 4, 8, 254}, {9, 5, 5000.0f, 1, 0, 16},
    };
    for (const Case& c : cases) {
        CStoredMotorData2 motor;
        // No row expects 7, so a call that left the device alone would fail for any type.
        motor.motorFeedbackDevice = 7;
        motor.SetFeedbackDeviceFromType(c.type);
        EXPECT_EQ(motor.motorFeedbackDevice, c.device) << c.type;

        CEncoderData encoder;
        encoder.SetResolutionFromFeedbackType(c.type);
        // An expected 5000 equals the value before the call, so those rows show what the result
        // is, not that the call wrote it.
        EXPECT_EQ(encoder.encoderResF, c.resolution) << c.type;

        CMotorFeedbackParameters feedback;
        feedback.ApplySerialEncoderDefaults(c.type);
        EXPECT_EQ(feedback.serialEncoderType, c.encoderType) << c.type;
        EXPECT_EQ(feedback.positionInterpolation, c.interpolation) << c.type;
        EXPECT_EQ(feedback.serialEncoderFormat, c.format) << c.type;
        EXPECT_EQ(feedback.serialEncoderResolution, 16u) << c.type;
    }
}

TEST(FeedbackDefaults, AnalogFeedbackSelection)
{
    struct Case {
        uint32_t linear, position, velocity;
        uint32_t positionGeometry, positionUnit, velocityGeometry, velocityUnit;
    };
    // 9 stands for "unchanged" (the values before the call).
    const Case cases[] = {
        {1, 20, 23, 1, 2, 1, 34},
        {0, 24, 22, 9, 9, 0, 24},
        {0, 21, 4, 0, 13, 9, 9},
        {1, 7, 4, 9, 9, 9, 9},
    };
    for (const Case& c : cases) {
        CEncoderData block;
        block.analogFeedbackPositionScaling = block.analogFeedbackVelocityScaling = 3.5f;
        block.analogFeedbackPositionGeometry = block.analogFeedbackPositionUnitId = 9;
        block.analogFeedbackVelocityGeometry = block.analogFeedbackVelocityUnitId = 9;
        block.UpdateFeedbackSelection(c.linear, c.position, c.velocity);
        // Both scalings go to 0 in each row, including the last, where no geometry or unit
        // changes.
        EXPECT_EQ(block.analogFeedbackPositionScaling, 0.0f);
        EXPECT_EQ(block.analogFeedbackVelocityScaling, 0.0f);
        EXPECT_EQ(block.analogFeedbackPositionGeometry, c.positionGeometry) << c.position;
        EXPECT_EQ(block.analogFeedbackPositionUnitId, c.positionUnit) << c.position;
        EXPECT_EQ(block.analogFeedbackVelocityGeometry, c.velocityGeometry) << c.velocity;
        EXPECT_EQ(block.analogFeedbackVelocityUnitId, c.velocityUnit) << c.velocity;
    }
}

TEST(FeedbackDefaults, UserUnitsNormalisation)
{
    struct Case {
        uint32_t source;
        uint32_t flag;  // the block's Load_Coordinate_System is 1
        const char* label;
        int32_t result;
        int32_t positionUnit;
    };
    // Source 7 succeeds with either flag, source 18 only when the flag equals the block's 1, and
    // sources 0, 4 and 19 end in a reset, for 4 and 19 despite a matching flag. On success the
    // position unit starts from the page's distance, where index 2 gives 0x202. For source 18 a
    // unit found in the label replaces it, as "mils" does with 0x707.
    const Case cases[] = {
        {7, 0, "", 1, 0x202},    // 0x201: distance index 2
        {7, 1, "mm", 1, 0x202},  // source 7: flag and label do not count
        {18, 1, "Lines / Rev", 1, 0x202},
        {18, 1, "um mm", 1, 0x303},
        {18, 1, "cm", 1, 0x202},
        {18, 1, "mils", 1, 0x707},
        {18, 1, "Lines ft", 1, 0x606},  // the "in" of "Lines" comes first
        {18, 1, "ft", 1, 0x505},
        {18, 1, "counts", 1, 0x202},  // no token: the page's distance
        {18, 0, "mm", 0, 0x101},      // flag differs: reset
        {4, 1, "mm", 0, 0x101},
        {0, 0, "Rev", 0, 0x101},
        {19, 1, "Rev", 0, 0x101},
    };
    for (const Case& c : cases) {
        CStoredUserUnits block;
        block.loadCoordinateSystem = 1;
        // The text holds two labels of 16 characters each, padded with spaces. On success the same
        // text is expected on the load side, padding included.
        block.userPositionAndVelocityLabels = "Turns           Turns/s         ";
        // The factors 2, 3, 4 and 5 all differ, so one that lands in the wrong load field shows
        // up. The load position factor starts at 6, which neither outcome expects: success gives 4
        // and a reset gives 1.
        block.userPositionPreScaling = 2.0;
        block.userVelocityPreScaling = 3.0;
        block.userPositionScaleFactor = 4.0;
        block.userVelocityScaleFactor = 5.0;
        block.loadPositionScaleFactor = 6.0;
        // What neither branch touches: acceleration, torque and temperature
        // items, their labels, and the three motor page values.
        block.userAccelerationVelocityDistanceUnit = 0x303;
        block.userAccelerationVelocityTimeUnit = 0x404;
        block.userAccelerationTimeUnit = 0x101;
        block.userTorqueForce = 0x303;
        block.userTorqueDistanceUnit = 0x505;
        block.userTemperatureUnit = 0x202;
        block.userAccelerationPreScaling = block.userTorquePreScaling = 7.0;
        block.userAccelerationScaleFactor = block.userTorqueScaleFactor = 8.0;
        block.userTemperaturePreScaling = block.userTemperatureScaleFactor = 9.0;
        block.loadAccelerationPreScaleFactor = block.loadTorquePreScaleFactor = 10.0;
        block.loadAccelerationScaleFactor = block.loadTorqueScaleFactor = 11.0;
        block.userAccelerationAndTorqueLabels = "Rev/s2          Nm              ";
        block.loadAccelerationAndTorqueLabels = "Load acc        Load torque     ";
        block.userTemperatureLabel = "Kelvin";
        block.motorPageTemperature = 3;
        // With 4 here and 0x202 expected, the position unit must come from the 2 in
        // motorPageVelocityDistanceAndTime, not from this distance.
        block.motorPageDistance = 4;
        // The copy is taken after the setup and before the call. Taken any later it would hold the
        // changed values, and the comparisons against it would prove nothing.
        const CStoredUserUnits before(block);
        EXPECT_EQ(block.NormalizeUnits(c.source, c.flag, c.label), c.result) << c.source << " " << c.label;
        EXPECT_EQ(block.userAccelerationVelocityDistanceUnit, before.userAccelerationVelocityDistanceUnit);
        EXPECT_EQ(block.userAccelerationVelocityTimeUnit, before.userAccelerationVelocityTimeUnit);
        EXPECT_EQ(block.userAccelerationTimeUnit, before.userAccelerationTimeUnit);
        EXPECT_EQ(block.userTorqueForce, before.userTorqueForce);
        EXPECT_EQ(block.userTorqueDistanceUnit, before.userTorqueDistanceUnit);
        EXPECT_EQ(block.userTemperatureUnit, before.userTemperatureUnit);
        EXPECT_EQ(block.userAccelerationPreScaling, 7.0);
        EXPECT_EQ(block.userTorqueScaleFactor, 8.0);
        EXPECT_EQ(block.userTemperaturePreScaling, 9.0);
        EXPECT_EQ(block.userTemperatureScaleFactor, 9.0);
        EXPECT_EQ(block.loadAccelerationPreScaleFactor, 10.0);
        EXPECT_EQ(block.loadTorquePreScaleFactor, 10.0);
        EXPECT_EQ(block.loadAccelerationScaleFactor, 11.0);
        EXPECT_EQ(block.loadTorqueScaleFactor, 11.0);
        EXPECT_EQ(block.userAccelerationAndTorqueLabels, before.userAccelerationAndTorqueLabels);
        EXPECT_EQ(block.loadAccelerationAndTorqueLabels, before.loadAccelerationAndTorqueLabels);
        EXPECT_EQ(block.userTemperatureLabel, "Kelvin");
        EXPECT_EQ(block.motorPageTemperature, 3);
        // The test never assigns this value, so 0x201 is what the block starts with. On success
        // its 2 becomes the velocity distance unit 0x202 and its 1 the time unit 0x101.
        EXPECT_EQ(block.motorPageVelocityDistanceAndTime, 0x201);
        EXPECT_EQ(block.motorPageDistance, 4);
        EXPECT_EQ(block.userPositionUnit, c.positionUnit) << c.source << " " << c.label;
        // The checked user factors are 1.0 after either outcome. On success their old values
        // reappear in the load fields, so they have to be copied before the user side is reset.
        EXPECT_EQ(block.userPositionPreScaling, 1.0);
        EXPECT_EQ(block.userVelocityScaleFactor, 1.0);
        if (c.result == 1) {
            // A label changes the position unit but not this one: with "mils" the position unit is
            // 0x707 while the velocity distance stays at 0x202.
            EXPECT_EQ(block.userVelocityDistanceUnit, 0x202);
            EXPECT_EQ(block.userVelocityTimeUnit, 0x101);
            EXPECT_EQ(block.loadPositionAndVelocityLabels, "Turns           Turns/s         ");
            EXPECT_EQ(block.loadPositionPreScaleFactor, 2.0);
            EXPECT_EQ(block.loadVelocityPreScaleFactor, 3.0);
            EXPECT_EQ(block.loadPositionScaleFactor, 4.0);
            EXPECT_EQ(block.loadVelocityScaleFactor, 5.0);
        } else {
            // A reset takes nothing from the page value 0x201: distance is 0x101 and time 0x202,
            // the reverse of the success case, and the load labels are fixed texts.
            EXPECT_EQ(block.userVelocityDistanceUnit, 0x101);
            EXPECT_EQ(block.userVelocityTimeUnit, 0x202);
            EXPECT_EQ(block.loadPositionAndVelocityLabels, "Load Distance   Load Velocity   ");
            EXPECT_EQ(block.loadPositionScaleFactor, 1.0);
        }
    }
}

TEST(FeedbackDefaults, ExtendedEventActions)
{
    CFaultHandlerParamData block;
    EXPECT_FALSE(block.UsesExtendedEventActions());
    // The phase detect action's own code does not count, nor does the
    // element that belongs to no code.
    ASSERT_EQ(block.SetRawValue(0x28000D, 9, {}), kBlockOk);
    // Both 9 and 10 would count in an ordinary action, so only their place keeps the answer false.
    // They stay set during the checks that follow.
    block.actions[0x0C] = 10;
    EXPECT_FALSE(block.UsesExtendedEventActions());
    // 7 and 12 are the neighbours just outside the codes that count, 8 to 11.
    for (uint32_t code : {7u, 12u}) {
        ASSERT_EQ(block.SetRawValue(0x280003, code, {}), kBlockOk);
        EXPECT_FALSE(block.UsesExtendedEventActions()) << code;
    }
    // One action with a counted code is enough, even though 0x280003 still holds 12 from the loop
    // above. Testing 8 and 11 shows that both ends of the range are included.
    for (uint32_t code : {8u, 11u}) {
        ASSERT_EQ(block.SetRawValue(0x280039, code, {}), kBlockOk);
        EXPECT_TRUE(block.UsesExtendedEventActions()) << code;
    }
}

}  // namespace feedback_and_unit_defaults_test
}  // namespace
