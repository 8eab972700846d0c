/*
 * Checks the transfers for the velocity, position and current loops, the biquad filters and the
 * command limiters against a fake server. Fixtures define the server's codes, and most tests read
 * them into the drive model and copy that to the edited model before editing. WriteToDrive then
 * sends the differences, and the tests compare the logged calls and the values both models take
 * back. Most scales depend on the board ratings: 20000 Hz gives a loop rate of 10000, and the peak
 * current of 10 enters the current scales. A frequency of 0 therefore blocks such values.
 */
#include "LoopTransferRig.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/CurrentFDLimiter.h"
#include "app/model/Encoder.h"
#include "app/model/MotorInductionDynamics.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/VelocityFDLimiter.h"
#include "app/model/transfer/BiquadFilterTransfer.h"
#include "app/model/transfer/CommandLimiterTransfer.h"
#include "app/model/transfer/CurrentLoopTransfer.h"
#include "app/model/transfer/PositionLoopTransfer.h"
#include "app/model/transfer/VelocityLoopTransfer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// The upper half of a code is its class. The inertia and stop codes lie in classes 0x42 and 0x44,
// outside those of the loops, so a block write of a loop's class does not cover them.
constexpr int kFilter = 0x1F0001;
constexpr int kVelocityDecay = 0x1F0006;
constexpr int kInertia = 0x42000A;
constexpr int kQuickStop = 0x440003;
constexpr int kPositionDecay = 0x10006;
constexpr int kStop = 0x440002;

// The gain set is dereferenced unchecked; the tests use sets 0 and 1.
VelocityLoopSettings& VelocityLoop(DriveModel& model, int set)
{
    return model.GetControl().GetGainSet(set)->GetVelocityLoop();
}

PositionLoopSettings& PositionLoop(DriveModel& model, int set)
{
    return model.GetControl().GetGainSet(set)->GetPositionLoop();
}

// Looks at sets only, so a write of the code without a set does not count.
bool Sent(const Fake& fake, int code)
{
    const std::vector<int> codes = SetCodes(fake);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The bandwidth of a filter coefficient at a loop rate, as the drive's
// first-order filter has it.
double Bandwidth(double coefficient, double rate)
{
    // This inverts coefficient = 1 - exp(-2 * pi * bandwidth / rate). A coefficient of 0.5 at a
    // rate of 10000 gives about 1103.18. The coefficient must be below 1, since the logarithm has
    // no finite value there.
    return -std::log(1.0 - coefficient) * rate / (2.0 * std::numbers::pi);
}

// The decay code is not defined here, so by default the drive has no integrator decay; tests that
// need it define it themselves.
class VelocityLoopTest : public LoopRig {
protected:
    void SetUp() override
    {
        LoopRig::SetUp();
        GiveBoards(20000.0, 10.0);
        fake.Define(0x1F000B, 0);
        fake.Define(0x1F000C, 0);
        for (int code : {0x1F0002, 0x1F0003, 0x1F0004, 0x1F0005, 0x1F0007, 0x1F0008, 0x1F0009, 0x1F000A})
            fake.Define(code, 0.0);
        // A coefficient below 1 means that the filter is on, which the filter tests rely on as
        // their starting state.
        fake.Define(kFilter, 0.25);
        fake.Define(kInertia, 0.0);
        fake.Define(kQuickStop, 0.0);
    }
    // Both models take the server's values.
    void Synchronise()
    {
        // RevertEdits copies from the drive model, so the read has to come first.
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        fake.ClearLog();
    }

    VelocityLoopTransfer transfer{&fake, &drive, &edited};
};

// A coefficient of 1 or more means that the filter is off, and it reads as a bandwidth of 0. Below
// 1 it is converted at the loop rate of 10000.
TEST_F(VelocityLoopTest, FilterCoefficientReadsAsBandwidth)
{
    struct Case {
        double coefficient;
        double bandwidth;
        bool enabled;
    };
    const Case cases[] = {
        {1.0, 0.0, false}, {1.5, 0.0, false}, {0.5, std::log(2.0) * 10000.0 / (2 * std::numbers::pi), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coefficient);
        // Both fields are first set to values the case does not expect, so a read that leaves them
        // untouched fails.
        VelocityLoop(drive, 0).SetFeedbackFilterBandwidth(123.0);
        VelocityLoop(drive, 0).SetFeedbackFilterEnabled(!c.enabled);
        fake.Define(kFilter, c.coefficient);
        transfer.ReadIntoModel(0);
        EXPECT_NEAR(VelocityLoop(drive, 0).GetFeedbackFilterBandwidth(), c.bandwidth, 1e-9);
        EXPECT_EQ(VelocityLoop(drive, 0).GetFeedbackFilterEnabled(), c.enabled);
    }
    // The last case checked against a plain number: ln 2 * 10000 / (2 * pi) is about 1103.18.
    EXPECT_NEAR(VelocityLoop(drive, 0).GetFeedbackFilterBandwidth(), 1103.18, 0.005);
}

// What is sent follows from the bandwidth together with the enable flag. A changed bandwidth goes
// out as 1 while the filter is off, but a changed flag alone sends nothing.
TEST_F(VelocityLoopTest, FilterBandwidthIsSentAsCoefficient)
{
    struct Case {
        const char* name;
        bool enabled;
        double bandwidth;
        std::vector<ExpectedCall> sent;
        // Expected in both models after the write; it is 0 once a coefficient of 1 has been sent.
        double bandwidthAfter;
    };
    // The bandwidth that the starting coefficient of 0.25 reads as, about 457.9.
    const double before = Bandwidth(0.25, 10000.0);
    const Case cases[] = {
        {"the bandwidth of 0.5 goes out as 0.5",
         true,
         Bandwidth(0.5, 10000.0),
         {SetDouble(kFilter, 0.5), Write(kFilter, true)},
         Bandwidth(0.5, 10000.0)},
        {"with the filter off any bandwidth goes out as 1",
         false,
         500.0,
         {SetDouble(kFilter, 1.0), Write(kFilter, true)},
         0.0},
        {"switching the filter alone sends nothing", false, before, {}, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have changed the coefficient, so it is put back to 0.25 and read
        // again.
        fake.Define(kFilter, 0.25);
        Synchronise();
        ASSERT_TRUE(VelocityLoop(edited, 0).GetFeedbackFilterEnabled());
        VelocityLoop(edited, 0).SetFeedbackFilterEnabled(c.enabled);
        VelocityLoop(edited, 0).SetFeedbackFilterBandwidth(c.bandwidth);

        EXPECT_TRUE(transfer.WriteToDrive(true, true));
        ExpectSent(fake, c.sent);
        EXPECT_NEAR(VelocityLoop(drive, 0).GetFeedbackFilterBandwidth(), c.bandwidthAfter, 1e-9);
        EXPECT_NEAR(VelocityLoop(edited, 0).GetFeedbackFilterBandwidth(), c.bandwidthAfter, 1e-9);
        // The filter is shared by the gain sets, so the write must also bring set 1 up to date.
        EXPECT_EQ(VelocityLoop(edited, 1).GetFeedbackFilterBandwidth(),
                  VelocityLoop(edited, 0).GetFeedbackFilterBandwidth());
    }
}

// Polarity has a code for each gain set, 0x1F000B and 0x1F000C. A change in set 1 must not send
// the code of set 0.
TEST_F(VelocityLoopTest, GainSetOnePolarityAloneSendsOnlyItsCode)
{
    Synchronise();
    VelocityLoop(edited, 1).SetFeedbackPolarity(1);
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    ExpectSent(fake, {SetInt(0x1F000C, 1), Write(0x1F000C, false)});
    EXPECT_EQ(VelocityLoop(drive, 1).GetFeedbackPolarity(), 1);
}

// The drive has one value for each of these fields, while the model has two gain sets. Set 1 must
// follow set 0 after a read in the drive model and after a write in the edited one.
TEST_F(VelocityLoopTest, GainSetOneSharesGainSetZerosFieldsAfterReadAndWrite)
{
    // Defining the code makes the decay available, which the read then has to record in both gain
    // sets.
    fake.Define(kVelocityDecay, 0.375);
    fake.Define(kQuickStop, 0.5);
    fake.Define(kFilter, 0.5);
    transfer.ReadIntoModel(0);
    auto expectShared = [](DriveModel& model) {
        const VelocityLoopSettings& set0 = VelocityLoop(model, 0);
        const VelocityLoopSettings& set1 = VelocityLoop(model, 1);
        EXPECT_EQ(set1.GetFeedbackFilterBandwidth(), set0.GetFeedbackFilterBandwidth());
        EXPECT_EQ(set1.GetIntegratorDecayAvailable(), set0.GetIntegratorDecayAvailable());
        EXPECT_EQ(set1.GetIntegratorDecayRate(), set0.GetIntegratorDecayRate());
        EXPECT_EQ(set1.GetQuickStopDecelerationLimit(), set0.GetQuickStopDecelerationLimit());
    };
    {
        SCOPED_TRACE("read");
        EXPECT_TRUE(VelocityLoop(drive, 1).GetIntegratorDecayAvailable());
        EXPECT_EQ(VelocityLoop(drive, 1).GetIntegratorDecayRate(), 0.375);
        EXPECT_GT(VelocityLoop(drive, 1).GetFeedbackFilterBandwidth(), 0.0);
        expectShared(drive);
    }
    transfer.RevertEdits();
    // Only set 0 is edited; the values expected in set 1 below can come only from the write.
    VelocityLoop(edited, 0).SetIntegratorDecayRate(0.625);
    // The limit comes back rounded to the drive's step, 2^-32 * 10000 * 10000 or about 0.023, so
    // it can be off by half of that, within the tolerance of 0.02.
    VelocityLoop(edited, 0).SetQuickStopDecelerationLimit(1000.0);
    VelocityLoop(edited, 0).SetFeedbackFilterBandwidth(200.0);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    {
        SCOPED_TRACE("write");
        EXPECT_EQ(VelocityLoop(edited, 1).GetIntegratorDecayRate(), 0.625);
        // One drive step of the limit is 2^-32 counts per sample squared.
        EXPECT_NEAR(VelocityLoop(edited, 1).GetQuickStopDecelerationLimit(), 1000.0, 0.02);
        expectShared(edited);
    }
}

// A block write commits the velocity class first and then the two codes outside it. Those two go
// out unverified although verification was asked for. All three are attempted even if one fails; a
// failed class or inertia write makes the result false, a failed quick stop write does not.
TEST_F(VelocityLoopTest, BlockModeWritesTheClassThenBothSingleCodes)
{
    struct Case {
        int failing;
        bool result;
    };
    const Case cases[] = {{0, true}, {kQuickStop, true}, {kInertia, false}, {0x401F0000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // These hide the fixture's members, so a failure set up for one case does not reach the
        // next. The models are equal, which is why no set is expected.
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        fake.Define(kInertia, 0.0);
        fake.Define(kQuickStop, 0.0);
        // A failing code of 0 stands for the case in which nothing fails.
        if (c.failing)
            fake.Fail(c.failing, Fake::kWrite);
        VelocityLoopTransfer transfer(&fake, &drive, &edited);
        EXPECT_EQ(transfer.WriteToDrive(false, true), c.result);
        ExpectSent(fake, {Write(0x401F0000, true), Write(kInertia, false), Write(kQuickStop, false)});
    }
}

TEST_F(VelocityLoopTest, RangesAndValues)
{
    double resolution = 0.0;
    // Starts at -1 so that a GetRange call that leaves it alone does not pass for a minimum of 0.
    double minimum = -1.0;
    double maximum = 0.0;
    transfer.GetRange(0x1F0003, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_GT(maximum, 0.0);
    transfer.GetRange(kQuickStop, &resolution, &minimum, &maximum);
    EXPECT_GT(resolution, 0.0);
    // The smallest quick stop deceleration is one drive step, so 0 lies outside the range.
    EXPECT_EQ(minimum, resolution);
    // GetValue answers 0 for the polarity code even with the polarity at 1, while the filter code
    // below gives the edited bandwidth.
    VelocityLoop(edited, 0).SetFeedbackPolarity(1);
    EXPECT_EQ(transfer.GetValue(0x1F000B, 1.0), 0.0);
    VelocityLoop(edited, 0).SetFeedbackFilterBandwidth(321.5);
    EXPECT_EQ(transfer.GetValue(kFilter, 1.0), 321.5);
}

// The velocity gains relate position counts to velocity counts. If both come from the same motor
// encoder with a shift of 2, one velocity count is 2^2 = 4 position counts, and the eight scales
// drop to a quarter.
TEST_F(VelocityLoopTest, MotorFeedbackRatioDividesTheGainScales)
{
    Encoder encoder(kDeviceMotorFeedback, kFeedbackEncoder);
    encoder.SetResolution(1000.0);
    encoder.SetInterpolationShift(2);  // position counts four times the velocity counts
    edited.GetPowerStage().SetMotorFeedback(&encoder);
    DriveConfigurationSettings& configuration = edited.GetControl().GetDriveConfiguration();
    configuration.SetSource(kSlotVelocityFeedback, ControlSource(kSourceMotorFeedback, 0));
    // The feedback sources and the encoder are set in the edited model, so GetScale must work from
    // that one.
    transfer.SetSelectEdited(1);

    for (int code : {0x1F0002, 0x1F0003, 0x1F0004, 0x1F0005, 0x1F0007, 0x1F0008, 0x1F0009, 0x1F000A}) {
        SCOPED_TRACE(code);
        // With position taken from another encoder the interpolation has no part in the ratio,
        // which gives the undivided scale.
        configuration.SetSource(kSlotPositionFeedback, ControlSource(kSourceAuxiliaryEncoder, 0));
        const double single = transfer.GetScale(code);
        configuration.SetSource(kSlotPositionFeedback, ControlSource(kSourceMotorFeedback, 0));
        const double quarter = transfer.GetScale(code);
        EXPECT_GT(single, 0.0);
        EXPECT_DOUBLE_EQ(quarter, single / 4.0);
    }
}

// The scale of this value hangs on a constant that is chosen by motor type, velocity source,
// encoder lines and poles. The test works back from the scale to the constant: 6 corresponds to
// 10000^2 / (2 * 10 * 6), about 833333.
TEST_F(VelocityLoopTest, TorqueConstantOverInertiaScaleConstant)
{
    struct Case {
        const char* name;
        // Bit 3 decides: types 8 and 9 both have it, and with motor feedback they use the plain
        // line count, 1000.
        int32_t motorType;
        bool hallVelocity;  // the alternate source serves the velocity feedback
        bool feedback;
        double lines;
        int32_t dynamics;
        // Counts for permanent-magnet motors in the cases without encoder lines: 8 poles give 320
        // and 6 give 240, which is 40 per pole. The induction case gives 40 with 8 poles.
        double poles;
        double c;
    };
    const Case cases[] = {
        {"motor type bit 3, alternate source", 8, true, true, 1000.0, 0, 8.0, 6.0},
        {"motor type bit 3, motor feedback", 9, false, true, 1000.0, 0, 8.0, 1000.0},
        {"permanent magnet, alternate source", 0, true, true, 1000.0, 0, 8.0, 320.0},
        {"permanent magnet, no motor feedback", 1, false, false, 0.0, 0, 6.0, 240.0},
        {"induction, alternate source", 0, true, true, 1000.0, 1, 8.0, 40.0},
        {"motor feedback lines", 0, false, true, 1000.0, 0, 8.0, 1000.0 * 13.333333333333334},
        {"no lines gives 6", 0, false, true, 0.0, 0, 8.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveModel model;
        GiveBoard(model, 20000.0, 10.0);
        model.GetControl().GetCurrentLoop().SetMotorType(c.motorType);
        model.GetControl().GetDriveConfiguration().SetSource(kSlotVelocityFeedback,
                                                             c.hallVelocity ? ControlSource(kSourceHallSensors, 0)
                                                                            : ControlSource(kSourceMotorFeedback, 0));
        // One case leaves the motor without feedback, so that the choice does not rest on an
        // encoder being there.
        if (c.feedback) {
            Encoder encoder(kDeviceMotorFeedback, kFeedbackEncoder);
            encoder.SetResolution(c.lines);
            model.GetPowerStage().SetMotorFeedback(&encoder);
        }
        model.GetPowerStage().GetMotor().SetDynamicsKind(c.dynamics);
        model.GetPowerStage().GetMotor().GetDynamics().SetPoles(c.poles);
        // The model under test takes the drive's place, because GetScale uses the drive model
        // unless the edited one is selected.
        VelocityLoopTransfer velocity(&fake, &model, &edited);
        const double scale = velocity.GetScale(kInertia);
        const double rate = 10000.0;
        // Solves scale = rate^2 / (2 * peak * c) for c, with the peak current of 10 given above.
        // The tolerance is relative, as the constants run from 6 to over 13000.
        EXPECT_NEAR(rate * rate / (2.0 * 10.0 * scale), c.c, 1e-6 * c.c);
    }
}

// When both pointers name one model there can be no difference. The transfer returns before any
// call, even in block mode, where two separate but equal models would still cause the class write.
TEST_F(VelocityLoopTest, SameRecordsAnswerTrueAtOnce)
{
    VelocityLoopTransfer same(&fake, &drive, &drive);
    VelocityLoop(drive, 0).SetProportionalGain(3.0);
    EXPECT_TRUE(same.WriteToDrive(false, true));
    ExpectCalls(fake, {});
}

// The read records in both gain sets whether the server knows the decay code, and the write sends
// an edited rate only if it does.
TEST_F(VelocityLoopTest, IntegratorDecayMovesOnlyWhileTheDriveHasIt)
{
    for (bool available : {false, true}) {
        SCOPED_TRACE(available ? "with the decay" : "without the decay");
        Fake local;
        DriveModel d;
        DriveModel e;
        GiveBoard(d, 20000.0, 10.0);
        GiveBoard(e, 20000.0, 10.0);
        if (available)
            local.Define(kVelocityDecay, 0.25);
        VelocityLoopTransfer t(&local, &d, &e);
        t.ReadIntoModel(0);
        t.RevertEdits();
        EXPECT_EQ(VelocityLoop(d, 0).GetIntegratorDecayAvailable(), available);
        EXPECT_EQ(VelocityLoop(d, 1).GetIntegratorDecayAvailable(), available);
        VelocityLoop(e, 0).SetIntegratorDecayRate(0.5);
        // The result is not checked, since most of the other codes are not defined in this fake;
        // only the decay code matters.
        t.WriteToDrive(true, true);
        EXPECT_EQ(Sent(local, kVelocityDecay), available);
    }
}

// The decay code is left undefined here, so each test decides whether the drive has that
// parameter.
class PositionLoopTest : public LoopRig {
protected:
    void SetUp() override
    {
        LoopRig::SetUp();
        GiveBoards(20000.0, 10.0);
        fake.Define(0x1000C, 0);
        fake.Define(0x1000D, 0);
        for (int code : {0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10007, 0x10008, 0x10009, 0x1000A, 0x1000B})
            fake.Define(code, 0.0);
        fake.Define(kStop, 0.0);
    }
    PositionLoopTransfer transfer{&fake, &drive, &edited};
};

// A rate of 1.5 is replaced by 0 before the comparison as well as before sending. Against a drive
// value of 0.25 that sends 0; against 0 there is no difference and no call.
TEST_F(PositionLoopTest, DecayRateOutsideZeroToOneIsSentAndComparedAsZero)
{
    struct Case {
        double driveRate;
        std::vector<ExpectedCall> sent;
    };
    const Case cases[] = {
        {0.25, {SetDouble(kPositionDecay, 0.0), Write(kPositionDecay, true)}},
        {0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveRate);
        fake.Define(kPositionDecay, c.driveRate);
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        fake.ClearLog();
        PositionLoop(edited, 0).SetIntegratorDecayRate(1.5);
        EXPECT_TRUE(transfer.WriteToDrive(true, true));
        ExpectSent(fake, c.sent);
        EXPECT_EQ(PositionLoop(drive, 0).GetIntegratorDecayRate(), 0.0);
    }
}

TEST_F(PositionLoopTest, WithoutTheDecayParameterItIsNeverWritten)
{
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    EXPECT_FALSE(PositionLoop(drive, 0).GetDecayRateAvailable());
    EXPECT_FALSE(PositionLoop(drive, 1).GetDecayRateAvailable());
    PositionLoop(edited, 0).SetIntegratorDecayRate(0.5);
    // A second edit that can be sent, so that the missing decay code is not the result of an empty
    // write.
    PositionLoop(edited, 0).SetProportionalGain(0.125);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    EXPECT_EQ(SetCodes(fake), std::vector<int>{0x10000});
    EXPECT_FALSE(PositionLoop(edited, 1).GetDecayRateAvailable());
}

// The stop deceleration lies outside the position class, so it gets its own unverified write after
// the class. A failure of either one makes the result false, unlike the quick stop write of the
// velocity loop.
TEST_F(PositionLoopTest, BlockModeSendsTheClassAndTheStopDeceleration)
{
    struct Case {
        int failing;
        bool result;
    };
    const Case cases[] = {{0, true}, {0x40010000, false}, {kStop, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        Fake local;
        DriveModel d;
        DriveModel e;
        if (c.failing)
            local.Fail(c.failing, Fake::kWrite);
        local.Define(kStop, 0.0);
        PositionLoopTransfer t(&local, &d, &e);
        EXPECT_EQ(t.WriteToDrive(false, true), c.result);
        ExpectSent(local, {Write(0x40010000, true), Write(kStop, false)});
    }
}

// Six filters with six codes each fill 0x5E0000 to 0x5E0023. A2 comes last in its group, so that
// of filter 3 is at 3 * 6 + 5 = 23, or 0x5E0017.
class BiquadTest : public LoopRig {
protected:
    void SetUp() override
    {
        LoopRig::SetUp();
        for (int code = 0x5E0000; code <= 0x5E0023; ++code)
            fake.Define(code, 0.0);
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        fake.ClearLog();
    }
    BiquadFilterTransfer transfer{&fake, &drive, &edited};
};

// Unlike the velocity and position loops, this class makes no block write when nothing has
// changed.
TEST_F(BiquadTest, NoChangedCoefficientMakesNoCall)
{
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    EXPECT_TRUE(transfer.WriteToDrive(false, true));
    ExpectCalls(fake, {});
}

TEST_F(BiquadTest, OnlyTheChangedCoefficientIsSent)
{
    for (bool perParameter : {true, false}) {
        SCOPED_TRACE(perParameter ? "per parameter" : "block");
        // Copies the drive model over the edit of the pass before, so both passes start from 0.
        transfer.RevertEdits();
        edited.GetControl().GetBiquadFilters().GetFilter(3)->SetA2(0.25);
        fake.ClearLog();
        EXPECT_TRUE(transfer.WriteToDrive(perParameter, true));
        ExpectSent(fake, {SetDouble(0x5E0017, 0.25), Write(perParameter ? 0x5E0017 : 0x405E0000, true)});
        EXPECT_EQ(drive.GetControl().GetBiquadFilters().GetFilter(3)->GetA2(), 0.25);
        // Puts the server and the drive model back to 0; otherwise the second pass would find 0.25
        // already there.
        fake.Define(0x5E0017, 0.0);
        transfer.ReadIntoModel(0);
    }
}

// The code at offset 5 stays just inside -1 to 1, and the one at offset 0 just inside -2 to 2.
// Codes beside the table give 0 instead of reaching a filter that does not exist.
TEST_F(BiquadTest, RangesAndValues)
{
    const double step = std::ldexp(1.0, -30);
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    transfer.GetRange(0x5E0005, &resolution, &minimum, &maximum);
    EXPECT_EQ(resolution, step);
    EXPECT_EQ(minimum, -(1.0 - std::ldexp(1.0, -31)));
    EXPECT_EQ(maximum, 1.0 - std::ldexp(1.0, -31));
    transfer.GetRange(0x5E0000, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, std::ldexp(1.0, -31) - 2.0);
    EXPECT_EQ(maximum, 2.0 - step);

    edited.GetControl().GetBiquadFilters().GetFilter(5)->SetA2(0.5);
    EXPECT_EQ(transfer.GetValue(0x5E0023, 1.0), 0.5);
    EXPECT_EQ(transfer.GetValue(0x5DFFFF, 1.0), 0.0);
    EXPECT_EQ(transfer.GetValue(0x5E0024, 1.0), 0.0);
    // Offset 41 would be A2 of a seventh filter, so the position within a group is not enough to
    // accept a code.
    EXPECT_EQ(transfer.GetValue(0x5E0029, 1.0), 0.0);
}

class CommandLimiterTest : public LoopRig {
protected:
    void SetUp() override
    {
        LoopRig::SetUp();
        GiveBoards(20000.0, 10.0);
        for (int code = 0x37001A; code <= 0x370027; ++code)
            fake.Define(code, 0.0);
    }
    // A configuration has a limiter only after its loop kind and limiter mode call for one. Both
    // models get the same choice, because limiters of different kinds are not transferred.
    void GiveLimiter(int configuration, int32_t loopKind, int32_t profiler)
    {
        for (DriveModel* model : {&drive, &edited}) {
            CommandConfiguration* commands =
                model->GetControl().GetDriveConfiguration().GetConfiguration(configuration);
            commands->SetLoopKind(loopKind);
            commands->SetLimiterMode(profiler);
        }
    }
    // The cast is unchecked: the caller must name the type that matches the kinds given to
    // GiveLimiter, and the limiter must exist.
    template <class Limiter>
    Limiter& LimiterOf(DriveModel& model, int configuration)
    {
        return *static_cast<Limiter*>(
            model.GetControl().GetDriveConfiguration().GetConfiguration(configuration)->GetLimiter());
    }
    CommandLimiterTransfer transfer{&fake, &drive, &edited};
};

// Reading reports false when no limiter was found, while writing reports true because there is
// nothing to send. One limiter in configuration 0 is enough for the whole read to succeed.
TEST_F(CommandLimiterTest, ConfigurationsWithoutLimiterAreSkipped)
{
    EXPECT_FALSE(transfer.ReadIntoModel(0));
    EXPECT_FALSE(transfer.ReadLimiter(1));
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectSent(fake, {});

    GiveLimiter(0, kLoopTorque, kProfilerFirstDifference);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    EXPECT_FALSE(transfer.ReadLimiter(1));
}

// Values of a current limiter and a velocity limiter cannot be compared, so the pair is passed
// over without an error. The block write of the class still goes out.
TEST_F(CommandLimiterTest, LimitersOfDifferentKindsAreSkipped)
{
    GiveLimiter(0, kLoopTorque, kProfilerFirstDifference);
    CommandConfiguration* editedCommands = edited.GetControl().GetDriveConfiguration().GetConfiguration(0);
    editedCommands->SetLoopKind(kLoopVelocity);
    editedCommands->SetLimiterMode(kProfilerFirstDifference);
    // Confirms the kind before the cast below depends on it.
    ASSERT_EQ(editedCommands->GetLimiter()->GetKind(), kLimiterVelocityFD);
    static_cast<VelocityFDLimiter*>(editedCommands->GetLimiter())->SetPositiveTargetPositiveChange(5.0);

    EXPECT_TRUE(transfer.WriteLimiter(0, true, true));
    EXPECT_TRUE(transfer.WriteToDrive(false, true));
    ExpectSent(fake, {Write(0x40370000, true)});
}

// One edited limit goes to two codes, 0x37001A and 0x37001D, with the same value.
TEST_F(CommandLimiterTest, CurrentLimiterMirrorsItsPositiveChangeLimit)
{
    GiveLimiter(0, kLoopTorque, kProfilerFirstDifference);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    fake.ClearLog();
    LimiterOf<CurrentFDLimiter>(edited, 0).SetPositiveChangeLimit(20.0);

    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // Twice the peak current times the loop rate, 200000, so a limit of 20 is sent as about
    // 0.0001, rounded to the fixed-point format. The drive model keeps the rounded value.
    const double scale = 2.0 * 10.0 * 10000.0;
    const double sent = GetFixedPointFormat(true, 48, 32)->Quantize(20.0 / scale);
    ExpectSent(fake,
               {SetDouble(0x37001A, sent), Write(0x37001A, true), SetDouble(0x37001D, sent), Write(0x37001D, true)});
    EXPECT_EQ(LimiterOf<CurrentFDLimiter>(drive, 0).GetPositiveChangeLimit(), sent * scale);
}

// The acceleration is scaled by the maximum velocity, so the velocity has to be sent first and the
// acceleration converted with what the drive took.
TEST_F(CommandLimiterTest, SCurveAccelerationsScaleWithTheMaximumVelocity)
{
    GiveLimiter(1, kLoopPosition, kProfilerAccelDecel);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    fake.ClearLog();
    LimiterOf<PositionSCLimiter>(edited, 1).SetMaxVelocity(3.0);
    LimiterOf<PositionSCLimiter>(edited, 1).SetMaxAcceleration(6.0);
    transfer.SetSelectEdited(1);
    // With the edited model selected, the scale uses its velocity of 3: 3 * 10000 = 30000.
    EXPECT_EQ(transfer.GetScale(0x370026), 3.0 * 10000.0);

    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    EXPECT_EQ(SetCodes(fake), (std::vector<int>{0x370025, 0x370026}));
    const double velocity = LimiterOf<PositionSCLimiter>(drive, 1).GetMaxVelocity();
    EXPECT_NEAR(velocity, 3.0, 1e-6);
    // Divides by the rounded velocity in the drive model and not by 3.0; the value sent is near 6
    // / 30000 = 0.0002.
    const double expected = GetFixedPointFormat(true, 32, 27)->Quantize(6.0 / (velocity * 10000.0));
    EXPECT_EQ(fake.Calls(Fake::kSetDouble).back().value, expected);
}

// No board ratings are given, as the values tested here do not depend on the loop rate, and the
// models start equal without a read.
class CurrentLoopTest : public LoopRig {
protected:
    void SetUp() override
    {
        LoopRig::SetUp();
        fake.Define(0x30010, 0);
        fake.Define(0x3000F, 0);
        for (int code : {0x30000, 0x30001, 0x30027, 0x30028})
            fake.Define(code, 0.0);
    }
    CurrentLoopTransfer transfer{&fake, &drive, &edited};
};

// 12.34 * 60 = 740.4 goes out as 740, and both models then hold 740 / 60, about 12.333.
TEST_F(CurrentLoopTest, FieldWeakeningSpeedTravelsAsSixtyTimesItsValue)
{
    edited.GetControl().GetCurrentLoop().SetFieldWeakeningSpeed(12.34);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectSent(fake, {SetInt(0x3000F, 740), Write(0x3000F, true)});
    EXPECT_EQ(drive.GetControl().GetCurrentLoop().GetFieldWeakeningSpeed(), 740 / 60.0);
    EXPECT_EQ(edited.GetControl().GetCurrentLoop().GetFieldWeakeningSpeed(), 740 / 60.0);
}

// The upper bound is the rated base speed of an induction motor. A permanent-magnet motor has an
// empty range from 0 to 0.
TEST_F(CurrentLoopTest, FieldWeakeningRangeFollowsTheMotor)
{
    double resolution = 0.0;
    double minimum = -1.0;
    double maximum = -1.0;
    transfer.GetRange(0x3000F, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 0.0) << "a permanent-magnet motor";

    // The kind must be chosen before the cast below, which relies on the dynamics object being the
    // induction one.
    edited.GetPowerStage().GetMotor().SetDynamicsKind(Motor::kDynamicsInductionPower);
    static_cast<Motor::MotorInductionDynamics&>(edited.GetPowerStage().GetMotor().GetDynamics())
        .SetRatedBaseSpeed(25.0);
    transfer.GetRange(0x3000F, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 25.0);
}

// Until the power board has been read the switching frequency is 0: nothing
// scaled by the loop rate is sent or read, and the filter is left alone.
TEST_F(VelocityLoopTest, SwitchingFrequencyZeroSendsNothingScaledByTheLoopRate)
{
    // Replaces the ratings from SetUp before the read, so the read has no usable loop rate either.
    GiveBoards(0.0, 10.0);
    Synchronise();
    VelocityLoop(edited, 0).SetProportionalGain(1.0);
    VelocityLoop(edited, 0).SetDerivativeGain(1.0);
    VelocityLoop(edited, 0).SetFeedbackFilterEnabled(true);
    VelocityLoop(edited, 0).SetFeedbackFilterBandwidth(400.0);
    VelocityLoop(edited, 0).SetTorqueConstantOverInertia(2.0);
    VelocityLoop(edited, 0).SetQuickStopDecelerationLimit(100.0);
    VelocityLoop(edited, 0).SetIntegralGain(1.0);
    EXPECT_FALSE(transfer.WriteToDrive(true, true));
    EXPECT_EQ(SetCodes(fake), std::vector<int>{0x1F0003}) << "only the integral gain needs no loop rate";
    EXPECT_EQ(VelocityLoop(drive, 0).GetProportionalGain(), 0.0);
    // The skipped edit stays in the edited model instead of being replaced by a converted value.
    EXPECT_EQ(VelocityLoop(edited, 0).GetFeedbackFilterBandwidth(), 400.0);

    // Values other than 0 on the server show that the read passes over them; zeros could not be
    // told from converted ones.
    fake.Define(0x1F0002, 0.5);
    fake.Define(kFilter, 0.5);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(VelocityLoop(drive, 0).GetProportionalGain(), 0.0);
    EXPECT_FALSE(VelocityLoop(drive, 0).GetFeedbackFilterEnabled()) << "the coefficient is not converted";
    EXPECT_EQ(VelocityLoop(drive, 0).GetFeedbackFilterBandwidth(), 0.0);

    PositionLoopTransfer position(&fake, &drive, &edited);
    for (int code : {0x1000C, 0x10001, 0x10002})
        fake.Define(code, 0);
    // In the position loop the integral gain depends on the loop rate too, so neither edit is sent
    // and the write reports false.
    PositionLoop(edited, 0).SetIntegralGain(1.0);
    PositionLoop(edited, 0).SetDerivativeGain(1.0);
    fake.ClearLog();
    EXPECT_FALSE(position.WriteToDrive(true, true));
    EXPECT_EQ(SetCodes(fake), std::vector<int>{});
}

}  // namespace
