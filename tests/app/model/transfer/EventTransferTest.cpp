/*
 * Exercises the transfers that carry event flags, event actions and event counters between a fake
 * parameter server and two models, one holding the drive's values and one the edited values. The
 * tests put values into the fake or the models, run a read or a write, then compare the calls the
 * fake logged and the resulting models. An event or action write sends the differences that have a
 * parameter and then makes the drive model equal to the edited one, even when a send failed. Logs
 * are cleared just before the calls under test.
 */
#include "LoopTransferRig.h"

#include "app/model/EventActionSettings.h"
#include "app/model/EventSettings.h"
#include "app/model/transfer/EventActionsTransfer.h"
#include "app/model/transfer/EventCountersTransfer.h"
#include "app/model/transfer/EventParameterTable.h"
#include "app/model/transfer/EventsTransfer.h"

#include <array>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

EventSettings& Events(DriveModel& model)
{
    return model.GetMonitoring().GetEvents();
}

EventActionSettings& Actions(DriveModel& model)
{
    return model.GetMonitoring().GetEventActions();
}

class EventsTest : public TransferRig {
protected:
    EventsTransfer events{&fake, &drive, &edited};
    EventActionsTransfer actions{&fake, &drive, &edited};
    EventCountersTransfer counters{&fake, &drive, &edited};
};

TEST_F(EventsTest, EqualRecordsWriteNothing)
{
    EXPECT_TRUE(events.WriteToDrive(true, true));
    EXPECT_TRUE(events.WriteToDrive(false, true));
    EXPECT_TRUE(actions.WriteToDrive(true, true));
    EXPECT_TRUE(actions.WriteToDrive(false, true));
    ExpectCalls(fake, {});
}

TEST_F(EventsTest, ClearingALatchResetsItsEventOnly)
{
    struct Case {
        int event;
        bool driveLatched;
        bool editedLatched;
        std::vector<ExpectedCall> sent;
    };
    // A word carries sixteen events, so the bit is the event number modulo 16. Event 15 sets bit
    // 15 of 0x1C0003, which as a signed 16-bit number is -32768; event 81 is 80 + 1 and gives 2 in
    // 0x1C0000. All six words are set, zeros included, before one block write sends them.
    const Case cases[] = {
        // Only events 0 to 95 have reset bits.
        {100, true, false, {}},
        // A latch set in the edited values is nothing to reset.
        {15, false, true, {}},
        {15,
         true,
         false,
         {SetInt(0x1C0003, -32768), SetInt(0x1C0004, 0), SetInt(0x1C0005, 0), SetInt(0x1C0002, 0), SetInt(0x1C0001, 0),
          SetInt(0x1C0000, 0), Write(0x401C0000, true)}},
        {81,
         true,
         false,
         {SetInt(0x1C0003, 0), SetInt(0x1C0004, 0), SetInt(0x1C0005, 0), SetInt(0x1C0002, 0), SetInt(0x1C0001, 0),
          SetInt(0x1C0000, 2), Write(0x401C0000, true)}},
    };
    // The cases run in order on the same models. Each pass ends with equal records, so the latch
    // pair set for the next case is its only new difference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Events(drive).GetEntry(c.event)->SetLatched(c.driveLatched);
        Events(edited).GetEntry(c.event)->SetLatched(c.editedLatched);
        Events(edited).GetEntry(3)->SetCount(7);
        fake.ClearLog();
        EXPECT_TRUE(events.WriteToDrive(true, true));
        ExpectCalls(fake, c.sent);
        // The edited record, all of it, becomes the drive values.
        EXPECT_EQ(Events(drive).GetEntry(c.event)->GetLatched(), c.editedLatched);
        EXPECT_EQ(Events(drive).GetEntry(3)->GetCount(), 7);
        EXPECT_TRUE(Events(drive).Equals(Events(edited)));
    }
}

// An unavailable block code fails the final write of the reset words. The result is false, yet the
// drive record is replaced all the same, so a second write would find no difference left to send.
TEST_F(EventsTest, AFailedResetStillCopiesTheEditedRecord)
{
    Events(drive).GetEntry(2)->SetLatched(true);
    fake.SetAvailable(0x401C0000, false);
    EXPECT_FALSE(events.WriteToDrive(true, true));
    EXPECT_FALSE(Events(drive).GetEntry(2)->GetLatched());
}

TEST_F(EventsTest, ReadsThePresentWordsAndTheHistory)
{
    struct Case {
        bool highWord;
        std::vector<ExpectedCall> calls;
    };
    const Case cases[] = {
        {false, {Call(Fake::kRead, 0x400D0000), Call(Fake::kIsAvailable, 0x6F0006), Call(Fake::kRead, 0x40270000)}},
        {true,
         {Call(Fake::kRead, 0x400D0000), Call(Fake::kIsAvailable, 0x6F0006), Call(Fake::kRead, 0x6F0006),
          Call(Fake::kRead, 0x40270000)}},
    };
    // The order matters: the first pass needs 0x6F0006 to be absent, and once the second pass
    // defines it the fake keeps it.
    for (const Case& c : cases) {
        if (c.highWord)
            fake.Define(0x6F0006, 0x8001);
        fake.ClearLog();
        EXPECT_TRUE(events.ReadFromDrive(true));
        ExpectCalls(fake, c.calls);
    }

    // Without 0x6F0006 events 112 to 127 keep their flags.
    Fake other;
    EventsTransfer transfer{&other, &drive, &edited};
    Events(drive).GetEntry(112)->SetActive(true);
    Events(drive).GetEntry(127)->SetActive(false);
    // 0x8001 has bits 0 and 15 set, so event 14 stays inactive. Below, bit 0 of 0x0D0000 is event
    // 80, and 0x0020 is bit 5 of the word that starts at event 48, hence 53.
    other.Define(0x0D0003, 0x8001);  // events 0 and 15
    other.Define(0x0D0000, 0x0001);  // event 80
    other.Define(0x270002, 0x0020);  // event 53 latched
    EXPECT_TRUE(transfer.ReadIntoModel(1));
    EXPECT_TRUE(Events(drive).GetEntry(0)->GetActive());
    EXPECT_TRUE(Events(drive).GetEntry(15)->GetActive());
    EXPECT_FALSE(Events(drive).GetEntry(14)->GetActive());
    EXPECT_TRUE(Events(drive).GetEntry(80)->GetActive());
    EXPECT_TRUE(Events(drive).GetEntry(53)->GetLatched());
    EXPECT_TRUE(Events(drive).GetEntry(112)->GetActive());
    // Always into the drive values, whatever model is named.
    EXPECT_FALSE(Events(edited).GetEntry(0)->GetActive());
}

TEST_F(EventsTest, CountersAndRunTime)
{
    // A counter code of 0 marks an event without a counter. Adding the event number makes a mix-up
    // show: event 3 must end with 1003. The zeros expected from event 71 up mean that those events
    // have no counter.
    for (int event = 0; event < 128; ++event) {
        const int code = GetEventParameters(event).counter;
        if (code != 0)
            fake.Define(code, 1000 + event);
    }
    // A counter whose get fails counts 0.
    fake.Fail(0x380011, Fake::kGetInt);
    // This number does not fit in 32 bits, so it has to be fetched with the 64-bit getter. Divided
    // by 1000 it gives 5,000,000.123.
    fake.Define(0x38003C, int64_t{5'000'000'123});
    EXPECT_TRUE(counters.ReadIntoModel(0));
    EXPECT_EQ(fake.Calls(Fake::kGetLongLong).size(), 1u);
    for (DriveModel* model : {&drive, &edited}) {
        EXPECT_DOUBLE_EQ(Events(*model).GetTotalRunTime(), 5'000'000.123);
        EXPECT_EQ(Events(*model).GetEntry(0)->GetCount(), 0);
        EXPECT_EQ(Events(*model).GetEntry(3)->GetCount(), 1003);
        EXPECT_EQ(Events(*model).GetEntry(70)->GetCount(), 1070);
        for (int event = 71; event < 128; ++event)
            EXPECT_EQ(Events(*model).GetEntry(event)->GetCount(), 0) << event;
    }
    EXPECT_FALSE(counters.WriteToDrive(true, true));
    fake.ClearLog();
    EXPECT_TRUE(counters.ReadFromDrive(false));
    ExpectCalls(fake, {Call(Fake::kRead, 0x40380000)});
}

TEST_F(EventsTest, ParametersADriveLacksTakeTheirFixedValues)
{
    // Nothing available: every column takes its fixed value, so the drive
    // values now differ from the edited defaults.
    EXPECT_TRUE(actions.ReadIntoModel(0));
    struct Case {
        int event;
        int action;
        double timeout;
        double recovery;
        int recoveries;
    };
    const Case cases[] = {
        {0, 0, 0.1, 0.0, 0},       {1, 0, 0.01, 0.0, 65535}, {28, 0, 0.0, 0.0, 65535},  {29, 1, 0.0, 0.0, 0},
        {38, 0, 0.01, 0.0, 65535}, {39, 7, 0.0, 0.0, 0},     {43, 0, 0.01, 0.0, 65535}, {44, 0, 0.01, 0.0, 65535},
        {50, 0, 0.1, 0.0, 0},      {51, 0, 0.1, 0.0, 0},     {53, 0, 0.1, 0.0, 0},      {64, 0, 0.0, 0.2, 1},
        {66, 0, 0.005, 0.5, 0},    {67, 0, 0.01, 0.005, 0},  {68, 0, 0.02, 0.1, 0},     {69, 0, 0.02, 0.1, 0},
        {70, 0, 0.01, 1.0, 0},     {5, 0, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const EventActionEntry& entry = *Actions(drive).GetEntry(c.event);
        EXPECT_EQ(entry.GetAction(), c.action);
        EXPECT_EQ(entry.GetAllowedActions(), 1u << c.action);
        EXPECT_DOUBLE_EQ(entry.GetTimeoutWindow(), c.timeout);
        EXPECT_DOUBLE_EQ(entry.GetRecoveryTime(), c.recovery);
        EXPECT_EQ(entry.GetMaximumRecoveries(), c.recoveries);
        EXPECT_DOUBLE_EQ(entry.GetResponseTime(), 0.0);
        EXPECT_TRUE(entry.GetResponseTimeFlag());
        for (int column = 0; column < kEventColumnCount; ++column)
            EXPECT_FALSE(entry.GetOptionByte(column));
    }
    // Event 29 has no action parameter: action 1, only action 1 allowed.
    EXPECT_EQ(Actions(drive).GetEntry(29)->GetAllowedActions(), 0x2u);
}

TEST_F(EventsTest, ReadsTheColumnsTheDriveHas)
{
    fake.Define(0x280004, 3);       // event 3's action, also its mask in this fake: actions 0 and 1
    // Bit 14 is the one bit set here, and both status getters are still expected to return true,
    // so GetStatusBit15 is not a plain test of bit 15.
    fake.Define(0x4C0011, 0x4000);  // status
    // The top bit clears the response time flag but also stays in the number: 0x8000 | 250 is
    // 33018 and reads as 33.018.
    fake.Define(0x350005, 0x8000 | 250);
    fake.Define(0x310003, 1500);
    fake.Define(0x300005, 20);
    fake.Define(0x2B0009, 4);
    fake.Define(0x24002D, 1);
    EXPECT_TRUE(actions.ReadIntoModel(0));
    const EventActionEntry& entry = *Actions(drive).GetEntry(3);
    for (int column = 0; column < kEventColumnCount; ++column)
        EXPECT_TRUE(entry.GetOptionByte(column)) << column;
    EXPECT_EQ(entry.GetAllowedActions(), 3u);
    EXPECT_EQ(entry.GetAction(), 0);  // 3 is not allowed: the action stays
    EXPECT_EQ(entry.GetAllowedActions(), 3u);
    EXPECT_TRUE(entry.GetStatusBit14());
    EXPECT_TRUE(entry.GetStatusBit15());
    EXPECT_DOUBLE_EQ(entry.GetResponseTime(), (0x8000 | 250) / 1000.0);
    EXPECT_FALSE(entry.GetResponseTimeFlag());
    EXPECT_DOUBLE_EQ(entry.GetTimeoutWindow(), 1.5);
    EXPECT_DOUBLE_EQ(entry.GetRecoveryTime(), 0.02);
    EXPECT_EQ(entry.GetMaximumRecoveries(), 4);
    EXPECT_TRUE(Actions(drive).GetBrakeActionsEnabled());

    fake.ClearLog();
    EXPECT_TRUE(actions.ReadFromDrive(true));
    ExpectCalls(fake, {Call(Fake::kRead, 0x40280000), Call(Fake::kRead, 0x404C0000), Call(Fake::kRead, 0x40350000),
                       Call(Fake::kRead, 0x40310000), Call(Fake::kRead, 0x40300000), Call(Fake::kRead, 0x402B0000)});
}

// Events 2 and 3 with every column available and read into both models.
class EventActionWriteTest : public EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        for (int event : {2, 3}) {
            for (int code : GetEventParameters(event).columns)
                fake.Define(code, 0);
        }
        fake.Define(0x4C0056, 0x1234);
        fake.Define(0x4C0011, 0x0F0F);
        // The read fills the drive model and the revert copies it to the edited one, so tests
        // start from equal records. The log is cleared last to keep these calls out of it.
        actions.ReadIntoModel(0);
        actions.RevertEdits();
        fake.ClearLog();
    }
    EventActionEntry& Edited(int event) { return *Actions(edited).GetEntry(event); }
};

TEST_F(EventActionWriteTest, ResponseTimesOfTwoEventsWriteTheirBlockOnce)
{
    // Times are sent as thousandths, rounded to the nearest: 0.0005 is 0.5 and goes up to 1,
    // 0.0004 is 0.4 and goes down to 0. Both values are set before the one write of their shared
    // block.
    Edited(2).SetResponseTime(0.0005);
    Edited(3).SetResponseTime(0.0004);
    EXPECT_TRUE(actions.WriteToDrive(false, true));
    ExpectSent(fake, {SetInt(0x350029, 1), SetInt(0x350005, 0), Write(0x40350000, true)});
    EXPECT_TRUE(Actions(drive).Equals(Actions(edited)));
}

TEST_F(EventActionWriteTest, ColumnsWriteTheirValues)
{
    struct Case {
        const char* what;
        void (*edit)(EventActionEntry&);
        std::vector<ExpectedCall> sent;
    };
    // 0.25 becomes 250 with 0x8000 added because the flag is clear. 0.0125 is 12.5 thousandths and
    // rounds up to 13. The status change adds 0x4000 to the drive's 0x0F0F and keeps the other
    // bits. 1e12 would need 1e15, so the largest 32-bit integer goes instead. The action is
    // already 0, so setting it sends nothing.
    const Case cases[] = {
        {"flag alone", [](EventActionEntry& e) { e.SetResponseTimeFlag(!e.GetResponseTimeFlag()); }, {}},
        {"response time with the flag clear",
         [](EventActionEntry& e) {
             e.SetResponseTimeFlag(false);
             e.SetResponseTime(0.25);
         },
         {SetInt(0x350005, 0x8000 | 250), Write(0x350005, true)}},
        {"status bits onto the drive's value",
         [](EventActionEntry& e) { e.SetStatusBit15(!e.GetStatusBit15()); },
         {SetInt(0x4C0011, 0x4F0F), Write(0x4C0011, true)}},
        {"time-out window",
         [](EventActionEntry& e) { e.SetTimeoutWindow(0.0125); },
         {SetInt(0x310003, 13), Write(0x310003, true)}},
        {"recovery time beyond 32 bits saturates",
         [](EventActionEntry& e) { e.SetRecoveryTime(1e12); },
         {SetInt(0x300005, 2147483647), Write(0x300005, true)}},
        {"maximum recoveries",
         [](EventActionEntry& e) { e.SetMaximumRecoveries(9); },
         {SetInt(0x2B0009, 9), Write(0x2B0009, true)}},
        {"action", [](EventActionEntry& e) { e.SetAction(0); }, {}},
    };
    // The edits pile up on event 3 without a revert. Each write leaves the models equal, so the
    // next one sends just the newest edit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit(Edited(3));
        fake.ClearLog();
        EXPECT_TRUE(actions.WriteToDrive(true, true));
        ExpectSent(fake, c.sent);
        EXPECT_TRUE(Actions(drive).Equals(Actions(edited)));
    }
}

TEST_F(EventActionWriteTest, TheBrakeFlagAloneWritesNothing)
{
    Actions(edited).GetEntry(2)->SetAction(0);
    Actions(edited).StoreBrakeActionsEnabled(true);
    EXPECT_TRUE(actions.WriteToDrive(false, true));
    ExpectCalls(fake, {});
    EXPECT_TRUE(Actions(drive).GetBrakeActionsEnabled());
}

TEST_F(EventActionWriteTest, AnUnreadableStatusValueIsNotSet)
{
    Edited(2).SetStatusBit14(false);
    Edited(3).SetMaximumRecoveries(5);
    // A status write first gets the present word to keep its other bits. When that get fails there
    // is nothing to merge into, so neither the value nor its block goes out and the result is
    // false.
    fake.Fail(0x4C0056, Fake::kGetInt);
    EXPECT_FALSE(actions.WriteToDrive(false, true));
    // The other change still goes, and its block.
    ExpectSent(fake, {SetInt(0x2B0009, 5), Write(0x402B0000, true)});
    EXPECT_TRUE(Actions(drive).Equals(Actions(edited)));
}

TEST_F(EventActionWriteTest, AColumnTheDriveLacksIsNotWritten)
{
    // Option byte 5 belongs to the maximum recoveries column. It is cleared in both models so that
    // the recoveries stay the only difference; the write skips them and still reports success.
    Actions(drive).GetEntry(3)->SetOptionByte(5, false);
    Actions(edited).GetEntry(3)->SetOptionByte(5, false);
    Edited(3).SetMaximumRecoveries(5);
    EXPECT_TRUE(actions.WriteToDrive(true, true));
    ExpectSent(fake, {});
}

}  // namespace
