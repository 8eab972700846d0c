// The judgement of an auto-commutation record without its page: the hall
// phasing of a sequence and its angles, the findings of a rejected hall
// table, and synchronisation counts as commutation angles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/motor/AutoCommEvaluation.h"

namespace {

using qvx_motor::AutoCommutationData;

AutoCommutationData Record(const std::vector<std::int32_t>& sequence, const std::vector<double>& angles)
{
    AutoCommutationData data;
    std::memset(&data, 0, sizeof data);
    for (std::size_t i = 0; i < 6; ++i) {
        data.hallSequence[i] = sequence[i];
        data.hallStateAngle[sequence[i]] = angles[i];
    }
    return data;
}

TEST(AutoCommEvaluation, HallPhasingFromTheSequenceAndItsAngles)
{
    const std::vector<double> even = {0, 60, 120, 180, 240, 300};
    struct Case {
        const char* name;
        std::vector<std::int32_t> sequence;
        std::vector<double> angles;
        const char* phasing;
    };
    const Case cases[] = {
        {"60 forward", {1, 3, 7, 6, 4, 0}, even, "60"},
        {"60 backward, read from state 1", {6, 7, 3, 1, 0, 4}, even, "60"},
        {"120 forward", {1, 5, 4, 6, 2, 3}, even, "120"},
        {"120 backward", {1, 3, 2, 6, 4, 5}, even, "120"},
        {"no state 1", {2, 3, 7, 6, 4, 0}, even, "Other"},
        {"another order", {1, 3, 6, 7, 4, 0}, even, "Other"},
        {"354 is -6: outside", {1, 3, 7, 6, 4, 0}, {354, 60, 120, 180, 240, 300}, "Other"},
        {"355 is -5: inside", {1, 3, 7, 6, 4, 0}, {355, 60, 120, 180, 240, 300}, "60"},
        {"65 inside the bound", {1, 3, 7, 6, 4, 0}, {0, 65, 120, 180, 240, 300}, "60"},
        {"45 is Other", {1, 5, 4, 6, 2, 3}, {0, 45, 120, 180, 240, 300}, "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qvx_motor::ClassifyHallPhasing(Record(c.sequence, c.angles), 5.0), c.phasing);
    }
}

TEST(AutoCommEvaluation, ARejectedHallTableNamesStuckSensorsOrInconsistentTransitions)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> sequence;
        std::int32_t mask;
        std::string text;
    };
    const Case cases[] = {
        // States 1, 2, 3 only: hall 3 (bit 2) never set.
        {"hall 3 off", {1, 3, 2, 1, 3, 2}, 0b1110, "Invalid Hall Sensor(s):\n-  Hall Sensor 3 is always off."},
        // States 4 to 7 only: hall 3 always on; hall 1 and 2 move.
        {"hall 3 on", {4, 5, 7, 6, 4, 5}, 0xF0, "Invalid Hall Sensor(s):\n-  Hall Sensor 3 is always on."},
        {"two stuck",
         {1, 1, 1, 1, 1, 1},
         0b10,
         "Invalid Hall Sensor(s):\n-  Hall Sensor 1 is always on.\n-  Hall Sensor 2 is always off.\n-  Hall Sensor 3 "
         "is always off."},
        {"every sensor moves", {1, 3, 7, 6, 4, 0}, 0xDB, "AutoCommutation has detected inconsistent Hall transitions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoCommutationData data = Record(c.sequence, {10, 20, 30, 40, 50, 60});
        data.hallStateMask = c.mask;
        EXPECT_EQ(qvx_motor::DescribeHallError(data), c.text);
        EXPECT_EQ(data.hallStateMask, 255);
        for (double angle : data.hallStateAngle)
            EXPECT_EQ(angle, 0.0);
    }
}

TEST(AutoCommEvaluation, SynchronisationCountsBecomeCommutationAngles)
{
    struct Case {
        std::int32_t counts;
        std::int32_t perCycle;
        int angle;
    };
    const Case cases[] = {
        {0, 4000, 49151},     // 270 degrees
        {1000, 4000, 0},      // 90 + 270 wraps to 0
        {2000, 4000, 16384},  // 90 degrees (182.04444 lies just below 65536 / 360)
        {123, 0, 0},          // no counts per cycle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        EXPECT_EQ(qvx_motor::ConvertCountsToCommutationAngle(c.counts, c.perCycle), c.angle);
    }
    // Counts near 2^32 taken unsigned: a 32-bit product would overflow; the
    // angle stays within one cycle.
    const int wide = qvx_motor::ConvertCountsToCommutationAngle(-1, 4000);
    EXPECT_GE(wide, 0);
    EXPECT_LT(wide, 65536);
    const double degrees = std::fmod(4294967295.0 * 65536.0 / 4000.0 / 182.04444 + 270.0, 360.0);
    EXPECT_EQ(wide, static_cast<int>(degrees * 182.04444));
}

TEST(AutoCommEvaluation, TheProposedResolutionKeepsThePresentWithinOneAndAHalfPercent)
{
    struct Case {
        const char* name;
        std::int32_t countsPerCycle;
        double indexPeriod;
        qvx_motor::ResolutionInputs in;
        const char* proposal;
        std::int32_t countsAfter;
    };
    // 8 poles: lines = counts per cycle × 0.25 × 4 = counts per cycle.
    const Case cases[] = {
        {"2060 against 2048 (0.6 %)", 2060, 0, {.presentText = "2048", .poles = 8, .encoderResult = 1}, "2048", 2060},
        {"2100 against 2048 (2.5 %)", 2100, 0, {.presentText = "2048", .poles = 8, .encoderResult = 1}, "2100", 2100},
        {"from the index period",
         2000,
         8400,
         {.presentText = "2048", .poles = 8, .encoderResult = 1, .indexResult = 1},
         "2100",
         2000},
        {"encoder not taken: 0", 2100, 0, {.presentText = "2048", .poles = 8, .encoderResult = 0}, "0", 0},
        {"present 0 takes the proposal", 1000, 0, {.presentText = "0", .poles = 8, .encoderResult = 1}, "1000", 1000},
        {"no counts, present 0", 0, 0, {.presentText = "0", .poles = 8, .encoderResult = 1}, "0", 0},
        {"linear, pitch 2",
         800,
         0,
         {.presentText = "90", .linear = true, .polePitch = 2.0, .encoderResult = 1},
         "100",
         800},
        {"linear, pitch 0: nothing to propose",
         800,
         0,
         {.presentText = "90", .linear = true, .polePitch = 0.0, .encoderResult = 1},
         "90",
         800},
        // Option 6: bits. 4 × 1024 lines = 2^12.
        {"bits kept", 1024, 0, {.presentText = "12", .optionCode = 6, .poles = 8, .encoderResult = 1}, "12", 1024},
        {"bits proposed", 4096, 0, {.presentText = "12", .optionCode = 6, .poles = 8, .encoderResult = 1}, "14", 4096},
        // Option codes 2 and 3: counts × pole pairs / 256.
        {"option 2, snaps to the present counts",
         1030,
         0,
         {.presentText = "16",
          .optionCode = 2,
          .optionCode2Or3 = true,
          .poles = 8,
          .encoderResult = 1,
          .presentCountsPerCycle = 1024.0},
         "16",
         1024},
        {"option 2, proposal",
         2048,
         0,
         {.presentText = "16",
          .optionCode = 2,
          .optionCode2Or3 = true,
          .poles = 8,
          .encoderResult = 1,
          .presentCountsPerCycle = 1024.0},
         "32.0000",
         2048},
        {"option 2, encoder not taken",
         2048,
         0,
         {.presentText = "16", .optionCode = 2, .optionCode2Or3 = true, .poles = 8, .encoderResult = -1},
         "0",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoCommutationData data;
        std::memset(&data, 0, sizeof data);
        data.countsPerCycle = c.countsPerCycle;
        data.indexPeriod = c.indexPeriod;
        qvx_motor::ResolutionInputs in = c.in;
        EXPECT_EQ(qvx_motor::ProposeEncoderResolution(data, in), c.proposal);
        EXPECT_EQ(data.countsPerCycle, c.countsAfter);
    }
}

TEST(AutoCommEvaluation, CommutationModesFromTheTypeTheSyncAndTheBoxes)
{
    struct Case {
        const char* name;
        qvx_motor::CommutationModeInputs in;
        int motorType;
        int syncMode;
    };
    const Case cases[] = {
        {"Trapezoidal, None, no box", {.type = 1, .sync = 0, .presentMotorType = 0x12}, 0x11, 8},
        {"None with the index ticked", {.type = 2, .sync = 0, .presentMotorType = 0, .indexTicked = true}, 2, 0x41},
        {"None with the halls ticked", {.type = 2, .sync = 0, .hallsTicked = true}, 2, 0x40},
        {"None, present word with bit 2", {.type = 2, .sync = 0, .presentMotorType = 4}, 6, 0x40},
        {"Halls", {.type = 2, .sync = 1, .hallsTicked = true}, 2, 6},
        {"Index without halls", {.type = 2, .sync = 2}, 2, 0x23},
        {"Index for a resolver", {.type = 2, .sync = 2, .resolver = true}, 2, 3},
        {"Index with halls", {.type = 2, .sync = 2, .hallsTicked = true, .resolver = true}, 2, 7},
        {"present word 3 stays", {.type = 1, .sync = 1, .presentMotorType = 3}, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int motorType = -1;
        int syncMode = -1;
        qvx_motor::ComputeCommutationModes(c.in, motorType, syncMode);
        EXPECT_EQ(motorType, c.motorType);
        EXPECT_EQ(syncMode, c.syncMode);
    }
}

}  // namespace
