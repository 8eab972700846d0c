/*
 * Checks the homing method table and the transfers that carry homing, jogging and motion engine
 * settings between a fake drive and two models, the drive's and the edited one. The homing and
 * jogging writes follow one path: define codes on the fake, read, revert so that both models
 * agree, edit, clear the log, write, then compare the calls. Without the clearing, calls from the
 * earlier steps would be compared too. Tests that loop over drive variants build a new fake for
 * each pass, while the rig's models carry over from pass to pass.
 */
#include "LoopTransferRig.h"

#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/HomingSettings.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionEngineStartupSettings.h"
#include "app/model/transfer/HomingTransfer.h"
#include "app/model/transfer/JoggingTransfer.h"
#include "app/model/transfer/MotionEngineStartupTransfer.h"
#include "app/model/transfer/MotionEngineTransfer.h"

#include <set>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// Returns the record inside the model, so a setter called on the result edits what the transfer
// compares and sends.
HomingSettings& Homing(DriveModel& model)
{
    return model.GetMotion().GetHoming();
}

// The homing methods as the drive profile describes them: which end on the
// index pulse, which search which limit switch, which end in which direction.
TEST(HomingMethods, AgreeWithTheDriveProfile)
{
    // The first two sets split the valid numbers between them, and so do the three switch sets.
    // 15, 16, 31 and 32 are in none, so a table row with such a number fails whichever way its
    // flag is set.
    const std::set<int> indexPulse = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 33, 34};
    const std::set<int> noIndexPulse = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 35};
    const std::set<int> negativeSwitch = {1, 11, 12, 13, 14, 17, 27, 28, 29, 30};
    const std::set<int> positiveSwitch = {2, 7, 8, 9, 10, 18, 23, 24, 25, 26};
    const std::set<int> noSwitch = {3, 4, 5, 6, 19, 20, 21, 22, 33, 34, 35};

    const HomingSettings::Method* table = HomingSettings::GetMethodTable();
    std::set<int> numbers;
    for (int i = 0; i < HomingSettings::kMethodCount; ++i) {
        const HomingSettings::Method& m = table[i];
        SCOPED_TRACE(m.number);
        numbers.insert(m.number);
        EXPECT_EQ(m.usesIndexPulse, indexPulse.count(m.number) == 1);
        EXPECT_EQ(!m.usesIndexPulse, noIndexPulse.count(m.number) == 1);
        // The limit switch is coded 0 for none, 1 for positive and 2 for negative. Each number
        // belongs to exactly one of the three sets, so a value outside 0 to 2 fails as well.
        EXPECT_EQ(m.limitSwitch == 2, negativeSwitch.count(m.number) == 1);
        EXPECT_EQ(m.limitSwitch == 1, positiveSwitch.count(m.number) == 1);
        EXPECT_EQ(m.limitSwitch == 0, noSwitch.count(m.number) == 1);
        // A home-switch method and a limit-switch-only method differ in the edge.
        if (m.number == 33)
            EXPECT_EQ(m.finalDirection, 2);
        // 33 and 34 both use the index pulse and no limit switch, so the set checks above would
        // not notice the two being swapped.
        if (m.number == 34)
            EXPECT_EQ(m.finalDirection, 1);
    }
    // The set drops duplicates, so equal sizes prove that no number appears twice in the table.
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(HomingSettings::kMethodCount));
}

// Setting a number fills four separate parts, and reading it back must find the same number from
// them. That works only while no two rows share the same four parts.
TEST(HomingMethods, EveryRowBothWays)
{
    const HomingSettings::Method* table = HomingSettings::GetMethodTable();
    for (int i = 0; i < HomingSettings::kMethodCount; ++i) {
        const HomingSettings::Method& m = table[i];
        SCOPED_TRACE(m.number);
        HomingSettings settings;
        settings.SetMethodNumber(m.number);
        EXPECT_EQ(settings.GetUsesIndexPulse(), m.usesIndexPulse);
        EXPECT_EQ(settings.GetHomeSwitchEdge(), m.homeSwitchEdge);
        EXPECT_EQ(settings.GetLimitSwitch(), m.limitSwitch);
        EXPECT_EQ(settings.GetFinalDirection(), m.finalDirection);
        EXPECT_EQ(settings.GetMethodNumber(), m.number);
    }

    HomingSettings settings;
    settings.SetMethodNumber(8);
    HomingSettings other;
    other.SetMethodNumber(24);
    EXPECT_TRUE(settings.GetUsesIndexPulse());
    // 8 and 24 differ only in the index pulse, so switching it on turns 24 into 8.
    other.SetUsesIndexPulse(true);
    EXPECT_TRUE(settings.Equals(other));

    settings.SetMethodNumber(35);
    EXPECT_FALSE(settings.GetUsesIndexPulse());
    // The bitwise or is zero only when all three parts are zero, which is how 35 is stored.
    EXPECT_EQ(settings.GetHomeSwitchEdge() | settings.GetLimitSwitch() | settings.GetFinalDirection(), 0);
    // An unknown number changes nothing.
    settings.SetMethodNumber(15);
    EXPECT_EQ(settings.GetMethodNumber(), 35);
}

class MotionTransferTest : public LoopRig {
protected:
    void SetUp() override
    {
        LoopRig::SetUp();
        GiveBoards(20000.0, 10.0);  // loop rate 10 kHz
    }
};

TEST_F(MotionTransferTest, HomingMethodAndPosition)
{
    HomingTransfer transfer{&fake, &drive, &edited};
    for (int code : {0x3F0000, 0x3F0001, 0x3F0002, 0x3F0003, 0x3C0001})
        fake.Define(code, 0);
    transfer.ReadIntoModel(0);
    // After the revert both models agree, so each write below sends only what was edited since.
    transfer.RevertEdits();

    // The home position in counts, through the checked conversion.
    Homing(edited).SetHomePosition(1e300);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // 1e300 is held at the largest 32-bit integer. A plain cast of an out-of-range double to int
    // would be undefined behaviour in C++.
    ExpectSent(fake, {SetInt(0x3C0001, 2147483647), Write(0x3C0001, true)});

    // A method read back fills the four parts of both records.
    Homing(edited).SetMethodNumber(24);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // The four parts travel as one number under one code. The position from the step before is not
    // sent again.
    ExpectSent(fake, {SetInt(0x3F0002, 24), Write(0x3F0002, true)});
    EXPECT_EQ(Homing(drive).GetMethodNumber(), 24);

    // A combination the table lacks goes out as -1.
    Homing(edited).SetUsesIndexPulse(true);
    Homing(edited).SetHomeSwitchEdge(1);
    Homing(edited).SetLimitSwitch(0);
    Homing(edited).SetFinalDirection(0);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectSent(fake, {SetInt(0x3F0002, -1), Write(0x3F0002, true)});
    // -1 names no method: the read-back changes neither record.
    EXPECT_EQ(Homing(drive).GetMethodNumber(), 24);
}

TEST_F(MotionTransferTest, HomingBlockModeWritesThePositionOnlyAfterTheBlock)
{
    for (bool blockWrites : {true, false}) {
        SCOPED_TRACE(blockWrites);
        Fake local;
        HomingTransfer transfer{&local, &drive, &edited};
        for (int code : {0x3F0000, 0x3F0001, 0x3F0002, 0x3F0003, 0x3C0001})
            local.Define(code, 0);
        // The block code is made unavailable in the second pass, which makes the block write fail.
        local.SetAvailable(0x403F0000, blockWrites);
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        // Adding to the value just read guarantees a difference, whatever an earlier pass left in
        // the models.
        Homing(edited).SetSwitchSearchSpeed(Homing(drive).GetSwitchSearchSpeed() + 1.0);
        local.ClearLog();
        EXPECT_EQ(transfer.WriteToDrive(false, true), blockWrites);
        std::vector<int> writes;
        for (const auto& call : local.Calls(Fake::kWrite))
            writes.push_back(call.code);
        if (blockWrites) {
            // Only the speed was edited, yet block mode writes the position as well, as a separate
            // write after the block.
            EXPECT_EQ(writes, (std::vector<int>{0x403F0000, 0x3C0001}));
        } else {
            // The failed block ends the transfer: the position is not attempted, and the call has
            // returned false.
            EXPECT_EQ(writes, (std::vector<int>{0x403F0000}));
        }
    }
}

TEST_F(MotionTransferTest, JoggingSpeedsByWhatTheDriveOffers)
{
    for (bool fourSpeeds : {false, true}) {
        SCOPED_TRACE(fourSpeeds);
        Fake local;
        JoggingTransfer transfer{&local, &drive, &edited};
        for (int code : {0x740000, 0x740001, 0x740002, 0x740003})
            local.Define(code, 1.0);
        // The presence of these two codes decides whether the model reports four jog speeds or
        // two.
        if (fourSpeeds) {
            local.Define(0x740005, 2.0);
            local.Define(0x740006, 3.0);
        }
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        EXPECT_EQ(drive.GetMotion().GetJogging().GetJogSpeedCount(), fourSpeeds ? 4 : 2);

        JoggingSettings& jog = edited.GetMotion().GetJogging();
        jog.SetJogSpeed2(jog.GetJogSpeed2() + 100.0);
        jog.SetJogSpeed3(jog.GetJogSpeed3() + 100.0);
        local.ClearLog();
        transfer.WriteToDrive(true, true);
        const std::vector<int> codes = SetCodes(local);
        if (fourSpeeds) {
            EXPECT_EQ(codes, (std::vector<int>{0x740005, 0x740006}));
        } else {
            // With two speeds, edits to the other two stay in the model and nothing is set on the
            // drive.
            EXPECT_TRUE(codes.empty());
        }
    }
}

TEST_F(MotionTransferTest, AJogSpeedNeverExceedsTheOverSpeedLimit)
{
    JoggingTransfer transfer{&fake, &drive, &edited};
    for (double limit : {1.0, 50.0, 1e12}) {
        // The limit is set in the drive's model, not the edited one, so the range follows what the
        // drive is known to hold.
        drive.GetMonitoring().GetVelocityIndication().SetMotorOverSpeedLimit(limit);
        for (int code : {0x740000, 0x740001, 0x740005, 0x740006}) {
            // Starting at zero means a GetRange that left its outputs untouched would fail the
            // resolution check.
            double resolution = 0.0;
            double minimum = 0.0;
            double maximum = 0.0;
            transfer.GetRange(code, &resolution, &minimum, &maximum);
            EXPECT_LE(maximum, limit) << code;
            EXPECT_GT(resolution, 0.0);
            // The smallest speed is one resolution step, so zero lies outside the range.
            EXPECT_EQ(minimum, resolution);
        }
    }
}

TEST_F(MotionTransferTest, MotionEngineStatus)
{
    struct Case {
        bool translated;
        int driveStatus;
        int status;
    };
    const Case cases[] = {{true, 5, 15}, {true, 9, 14}, {true, 0x106, 12}, {false, 5, 5}, {false, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveStatus);
        // A new fake for each case matters here: 0x2B0033 defined by a translated case would
        // otherwise still be there for the untranslated ones.
        Fake local;
        MotionEngineTransfer transfer{&local, &drive, &edited};
        local.Define(0x6F0005, c.driveStatus);
        local.Define(0x6F0000, 0xFF03);
        // The presence of this code, not its value, switches the translation on: a drive status of
        // 5 then becomes 15, and without it stays 5.
        if (c.translated)
            local.Define(0x2B0033, 0);
        transfer.ReadIntoModel(0);
        const MotionEngineSettings& engine = drive.GetMotion().GetMotionEngine();
        EXPECT_EQ(engine.GetStatus(), c.status);
        // 0xFF03 is split into its bytes: the high one is 0xFF, the low one 3.
        EXPECT_EQ(engine.GetEngineWordHigh(), 0xFF);
        EXPECT_EQ(engine.GetEngineWordLow(), 3);
        EXPECT_EQ(engine.GetBoardValue18(), 1024);
        EXPECT_FALSE(transfer.WriteToDrive(false, true));
    }
}

TEST_F(MotionTransferTest, WithoutADriveTheEngineReadsZeros)
{
    MotionEngineTransfer transfer{&fake, &drive, &edited};
    // The 7 here and the status 2 below are nonzero, so the zeros expected later can come neither
    // from the fake nor from an old model value.
    for (int code : {0x6F0000, 0x6F0001, 0x6F0005, 0x6F0006})
        fake.Define(code, 7);
    drive.GetMotion().GetMotionEngine().SetStatus(2);
    fake.SetConnected(false);
    // Being disconnected counts as success, but no read reaches the drive. ReadIntoModel then
    // overwrites the old status with 0.
    EXPECT_TRUE(transfer.ReadFromDrive(true));
    EXPECT_TRUE(fake.Calls(Fake::kRead).empty());
    transfer.ReadIntoModel(0);
    EXPECT_EQ(drive.GetMotion().GetMotionEngine().GetStatus(), 0);
    EXPECT_EQ(drive.GetMotion().GetMotionEngine().GetEngineValue1(), 0);

    fake.SetConnected(true);
    fake.ClearLog();
    EXPECT_TRUE(transfer.ReadFromDrive(true));
    // Once connected, one connection check is followed by a single block read instead of a read
    // for each code.
    ExpectCalls(fake, {Call(Fake::kIsConnected, 0), Call(Fake::kRead, 0x406F0000)});
}

TEST_F(MotionTransferTest, AStartUpWriteWithAFailedSetWritesNoBlock)
{
    MotionEngineStartupTransfer transfer{&fake, &drive, &edited};
    for (int code : {0x6D0001, 0x6D0002, 0x6D0003, 0x6D0004})
        fake.Define(code, 0);
    MotionEngineStartupSettings& startup = edited.GetMotion().GetMotionEngineStartup();
    startup.SetDefaultMode(1);
    startup.SetExecuteSequenceOnFirstEnable(true);
    startup.SetStartupSequence(4);

    fake.Fail(0x6D0004, Fake::kSetInt);
    EXPECT_FALSE(transfer.WriteToDrive(true, true));
    // The failed set of 0x6D0004 does not stop the sequence, as 0x6D0003 is still set after it.
    // Only the closing block write is left out.
    ExpectSent(fake, {SetInt(0x6D0001, 1), SetInt(0x6D0002, 0), SetInt(0x6D0004, 1), SetInt(0x6D0003, 4)});
    // The drive's record takes over the edited values even though the write reported failure.
    EXPECT_TRUE(drive.GetMotion().GetMotionEngineStartup().Equals(startup));

    fake.Fail(0x6D0004, Fake::kSetInt, false);
    startup.SetMotionSelectSource(1);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    // All four values are set again although only the source changed, from 0 to 1 under 0x6D0002.
    // With no failure the block write follows, carrying the unverified flag from the call.
    ExpectSent(fake, {SetInt(0x6D0001, 1), SetInt(0x6D0002, 1), SetInt(0x6D0004, 1), SetInt(0x6D0003, 4),
                      Write(0x406D0000, false)});
}

}  // namespace
