/*
 * Checks how programmable limit switch settings are converted, ordered and sent to a fake server.
 * The fixture defines every code as 0 and synchronises the drive and edited models, so a test's
 * edits are the only differences WriteToDrive finds. Edges are rounded to integers, pulse widths
 * are counted in pairs of switching periods, and both models take back the rounded result. Tests
 * that run several passes reset the server value and synchronise again, or make sure that the next
 * value differs from the last one sent.
 */
#include "LoopTransferRig.h"

#include "app/model/transfer/ProgLimitSwitchTransfer.h"

#include <cmath>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// The write order of every field: signal, mode, rollover, then each pattern.
const std::vector<int> kCodeOrder = {0x7A0001, 0x7A0003, 0x7A0004, 0x7A0006, 0x7A0007, 0x7A0008, 0x7A000A, 0x7A000D,
                                     0x7A000E, 0x7A0010, 0x7A0009, 0x7A000C, 0x7A000F, 0x7A0012, 0x7A0013, 0x7A0014,
                                     0x7A0016, 0x7A0019, 0x7A001A, 0x7A001C, 0x7A0015, 0x7A0018, 0x7A001B};

class LimitSwitchTest : public LoopRig {
protected:
    // The boards get their ratings before the read, because a pulse width cannot be converted
    // without the switching frequency. Clearing the log last hides the calls of the setup.
    void SetUp() override
    {
        LoopRig::SetUp();
        GiveBoards(20000.0, 10.0);
        for (int code : kCodeOrder)
            fake.Define(code, 0);
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        fake.ClearLog();
    }
    ProgLimitSwitchSettings& Switches(DriveModel& model) { return model.GetControlBoard().GetLimitSwitches(); }
    // The switch pointer is dereferenced unchecked; the tests use indexes 0 and 1.
    PLSPattern& Pattern(DriveModel& model, int index) { return *Switches(model).GetSwitch(index); }

    ProgLimitSwitchTransfer transfer{&fake, &drive, &edited};
};

// Halves go away from zero, so -2.5 becomes -3, where adding 0.5 and rounding down would give -2.
TEST_F(LimitSwitchTest, EdgesRoundHalfAwayFromZero)
{
    struct Case {
        double edge;
        int sent;
    };
    const Case cases[] = {{-2.5, -3}, {2.5, 3}, {2.4, 2}, {-2.4, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // The cases share one drive model, so neighbouring cases must round to different integers;
        // an equal one would send nothing.
        Pattern(edited, 0).SetLowerEdge(c.edge);
        fake.ClearLog();
        EXPECT_TRUE(transfer.WriteToDrive(true, true));
        ExpectSent(fake, {SetInt(0x7A000D, c.sent), Write(0x7A000D, true)});
        EXPECT_EQ(Pattern(drive, 0).GetLowerEdge(), c.sent);
        EXPECT_EQ(Pattern(edited, 0).GetLowerEdge(), c.sent);
    }
}

// 1e300 is cut to the largest 32-bit integer and still sent. A NaN has no nearest integer, so it
// is skipped, the write reports false and the edited model keeps it, without stopping the other
// field.
TEST_F(LimitSwitchTest, ValuesBeyondTheIntegerRangeAreBoundedOrNotSent)
{
    Pattern(edited, 0).SetUpperEdge(1e300);
    Pattern(edited, 0).SetRepeatDelta(std::nan(""));
    EXPECT_FALSE(transfer.WriteToDrive(true, true)) << "a value that is not a number is not sent";
    ExpectSent(fake, {SetInt(0x7A000E, 2147483647), Write(0x7A000E, true)});
    EXPECT_EQ(Pattern(drive, 0).GetUpperEdge(), 2147483647.0);
    EXPECT_TRUE(std::isnan(Pattern(edited, 0).GetRepeatDelta()));
}

// At 20000 Hz two periods last 2 / 20000 = 0.0001 s, so 0.0003 s goes out as 3.
TEST_F(LimitSwitchTest, PulseWidthCountsTwoSwitchingPeriods)
{
    Pattern(edited, 1).SetPulseWidth(0.0003);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectSent(fake, {SetInt(0x7A001C, 3), Write(0x7A001C, true)});
    EXPECT_DOUBLE_EQ(Pattern(drive, 1).GetPulseWidth(), 0.0003);

    // Back to 0 on the server and in both models, so that the smallest step, one count, starts
    // from a known state.
    fake.Define(0x7A001C, 0);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    fake.ClearLog();
    Pattern(edited, 1).SetPulseWidth(0.0001);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectSent(fake, {SetInt(0x7A001C, 1), Write(0x7A001C, true)});
    EXPECT_DOUBLE_EQ(Pattern(drive, 1).GetPulseWidth(), 0.0001);
}

TEST_F(LimitSwitchTest, RepeatFlagAloneSendsItsCode)
{
    for (bool perParameter : {true, false}) {
        SCOPED_TRACE(perParameter ? "per parameter" : "block");
        // The previous pass left the flag set on the drive; without this reset the second pass
        // would find no difference.
        fake.Define(0x7A0015, 0);
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        fake.ClearLog();
        Pattern(edited, 1).SetRepeatFlag(true);
        EXPECT_TRUE(transfer.WriteToDrive(perParameter, true));
        // The set names the flag's own code in both modes. Only the write differs: the block pass
        // commits the whole class through 0x407A0000.
        ExpectSent(fake, {SetInt(0x7A0015, 1), Write(perParameter ? 0x7A0015 : 0x407A0000, true)});
        EXPECT_TRUE(Pattern(drive, 1).GetRepeatFlag());
    }
}

// In mode 0 the upper edge may lie at most one rollover above the lower edge, 1.0 + 3.1 = 4.1. In
// mode 1 the maximum is that of the 32-bit format. The lower edge is the minimum in both.
TEST_F(LimitSwitchTest, RolloverModeBoundsTheUpperEdge)
{
    Switches(edited).SetRollover(3.1);
    Pattern(edited, 0).SetLowerEdge(1.0);
    Pattern(edited, 0).SetTrigger(0);
    // Makes GetRange take its bounds from the edited model, where the test puts its values.
    transfer.SetSelectEdited(1);
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    Switches(edited).SetMode(0);
    transfer.GetRange(0x7A000E, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, 1.0);
    EXPECT_DOUBLE_EQ(maximum, 4.1);
    Switches(edited).SetMode(1);
    transfer.GetRange(0x7A000E, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, 1.0);
    EXPECT_EQ(maximum, GetFixedPointFormat(true, 32, 0)->maximum);
}

TEST_F(LimitSwitchTest, EqualRecordsMakeNoCall)
{
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    EXPECT_TRUE(transfer.WriteToDrive(false, true));
    ExpectCalls(fake, {});
}

// A read keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
TEST_F(LimitSwitchTest, RepeatsAreKeptAsSixteenBits)
{
    struct Case {
        int driveValue;
        int kept;
    };
    const Case cases[] = {{300, 300}, {65535, 65535}, {70000, 70000 & 0xFFFF}, {-1, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveValue);
        fake.Define(0x7A000C, c.driveValue);
        transfer.ReadIntoModel(0);
        EXPECT_EQ(Pattern(drive, 0).GetRepeats(), c.kept);
    }
}

// Three common fields and ten for each of two patterns give the 23 codes of kCodeOrder. The values
// all differ from the 0 in the drive model, so no field is left out, and a single write commits
// them together.
TEST_F(LimitSwitchTest, EveryChangedFieldFollowsTheCodeOrder)
{
    ProgLimitSwitchSettings& e = Switches(edited);
    e.SetSignal(1);
    e.SetMode(1);
    e.SetRollover(7.0);
    for (int index = 0; index < 2; ++index) {
        PLSPattern& p = Pattern(edited, index);
        p.SetEnable(true);
        p.SetLevel(1);
        p.SetTrigger(2);
        p.SetWidth(1);
        p.SetLowerEdge(4.0);
        p.SetUpperEdge(5.0);
        p.SetPulseWidth(0.0002);
        p.SetRepeatFlag(true);
        p.SetRepeats(9);
        p.SetRepeatDelta(6.0);
    }
    EXPECT_TRUE(transfer.WriteToDrive(false, true));
    EXPECT_EQ(SetCodes(fake), kCodeOrder);
    EXPECT_EQ(fake.Calls(Fake::kWrite).size(), 1u);
    EXPECT_TRUE(Switches(drive).Equals(e));
}

TEST_F(LimitSwitchTest, SwitchingFrequencyZeroSendsNoPulseWidth)
{
    // Replaces the ratings given in SetUp after the models were synchronised. The level needs no
    // conversion and is still sent, while the skipped pulse width makes the write report false.
    GiveBoards(0.0, 10.0);
    Pattern(edited, 0).SetPulseWidth(0.0002);
    Pattern(edited, 0).SetLevel(1);
    EXPECT_FALSE(transfer.WriteToDrive(true, true));
    EXPECT_EQ(SetCodes(fake), std::vector<int>{0x7A0007});
    EXPECT_EQ(Pattern(drive, 0).GetPulseWidth(), 0.0) << "the drive record keeps its value";
    // Five counts have no length in seconds without a frequency, so the read leaves the width
    // alone.
    fake.Define(0x7A0010, 5);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(Pattern(drive, 0).GetPulseWidth(), 0.0);
}

}  // namespace
