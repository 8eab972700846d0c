/*
 * Checks the smaller settings records: filters, network, event actions, phase detection, voltage
 * indication, events, limit switches, signals and trace. Most tests run a table of inputs against
 * one rule, then change a field and expect Equals to notice it and CopyFrom to remove the
 * difference. Lookups by index return null outside their range, which the tests check at the
 * edges. The last two tests deal with ownership: signal entries may be owned or borrowed, a trace
 * refers to entries it does not own, and its file handle must be closed exactly once.
 */
#include "app/model/BiquadFilterSettings.h"
#include "app/model/EventActionSettings.h"
#include "app/model/EventSettings.h"
#include "app/model/MonitoringSection.h"
#include "app/model/NetworkSettings.h"
#include "app/model/PhaseDetectSettings.h"
#include "app/model/ProgLimitSwitchSettings.h"
#include "app/model/SignalSettings.h"
#include "app/model/TraceSettings.h"
#include "app/model/VoltageIndicationSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <numbers>
#include <unistd.h>
#include <vector>

using namespace qvx_drive;

// The numerator counts as invalid when b0 + b1 + b2 is 0, and the denominator when a1 + a2 is 1 or
// -1, each within half of the resolution.
TEST(Records, BiquadSectionValidity)
{
    struct Case {
        double b0, b1, b2, a1, a2, resolution;
        bool numerator, denominator;
    };
    // A power of two keeps the table exact: step / 4 and 1 - step / 4 are both representable in a
    // double, so rounding cannot move a row across the limit.
    const double step = 1.0 / (1 << 30);
    // With a1 = 0.6 and a2 = 0.4 the sum is 1 and the denominator fails, while 1.0 and -1.5 give
    // -0.5 and pass. The same step / 4 offset fails with resolution step, where the margin is step
    // / 2, but passes with resolution 0.
    const Case cases[] = {
        {0, 0, 0, 0.25, 0.25, step, false, true},
        {1, 0, 0, -0.5, -0.5, step, true, false},
        {1, 0, 0, 0.6, 0.4, step, true, false},
        {1, 0, 0, 1.0, -1.5, 0, true, true},
        {0.5, -0.25, 0, 0.25, 0.25, step, true, true},
        {step / 4, 0, 0, 1 - step / 4, 0, step, false, false},  // within half a step
        {step / 4, 0, 0, 1 - step / 4, 0, 0, true, true},       // only an exact sum fails
        {0, 0, 0, 1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        BiquadFilter f;
        f.SetB0(c.b0);
        f.SetB1(c.b1);
        f.SetB2(c.b2);
        f.SetA1(c.a1);
        f.SetA2(c.a2);
        f.SetResolution(c.resolution);
        EXPECT_EQ(f.HasValidNumerator(), c.numerator) << c.b0 << " " << c.a1 << " " << c.resolution;
        EXPECT_EQ(f.HasValidDenominator(), c.denominator) << c.b0 << " " << c.a1 << " " << c.resolution;
    }

    BiquadFilterSettings a, b;
    // There are six sections, 0 to 5, so 6 is the first index without one.
    EXPECT_EQ(a.GetFilter(6), nullptr);
    EXPECT_EQ(a.GetFilter(0)->GetK(), 1.0);
    EXPECT_EQ(a.GetFilter(0)->GetB0(), 1.0);
    b.GetFilter(5)->SetResolution(step);
    EXPECT_TRUE(a.Equals(b));  // the resolution takes no part
    b.GetFilter(5)->SetA2(0.5);
    EXPECT_FALSE(a.Equals(b));
    a.CopyFrom(b);
    EXPECT_TRUE(a.Equals(b));
    // Equals ignores the resolution, so the check above could not tell whether it was copied. It
    // is therefore read back directly.
    EXPECT_EQ(a.GetFilter(5)->GetResolution(), step);
}

// The two properties overlap without matching: kind 1 uses the CAN protocol outside the network
// family, 3 and 7 belong to the family without it, and 4, 5 and 6 have both.
TEST(Records, NetworkKinds)
{
    const bool can[] = {false, true, false, false, true, true, true, false};
    const bool family[] = {false, false, false, true, true, true, true, true};
    for (int32_t kind = 0; kind < 8; ++kind) {
        NetworkSettings network;
        network.SetKind(kind);
        EXPECT_EQ(network.UsesCanProtocol(), can[kind]) << kind;
        EXPECT_EQ(network.IsNetworkFamily(), family[kind]) << kind;
    }
    NetworkSettings a, b;
    EXPECT_EQ(a.GetAddress(), 127);
    b.SetIpAddress(5);
    EXPECT_FALSE(a.Equals(b));
    a.CopyFrom(b);
    EXPECT_TRUE(a.Equals(b));
}

// Enabling brake actions turns action 1 into 8, or into 10 if 8 is not allowed, and action 4 into
// 9 or else 11. Disabling turns 8 and 10 back into 1, and 9 and 11 into 4. A replacement that is
// not allowed is not made.
TEST(Records, EventActionSelectionAndBrakeActions)
{
    struct Case {
        bool enable;
        int32_t action;
        uint32_t allowed;
        int32_t expected;
    };
    const uint32_t all = EventActionEntry::kAllActions;
    // Bit n of the mask allows action n, so clearing 0xF00 rules out actions 8 to 11. The rows
    // then add back single bits, as with 1u << 10, where action 1 must become 10 because 8 is
    // still barred.
    const uint32_t no8to11 = all & ~0xF00u;
    const Case cases[] = {
        {true, 1, all, 8},
        {true, 1, no8to11 | (1u << 10), 10},
        {true, 1, no8to11, 1},
        {true, 4, all, 9},
        {true, 4, no8to11 | (1u << 11), 11},
        {true, 4, no8to11, 4},
        {true, 2, all, 2},
        {false, 10, all, 1},
        {false, 8, all, 1},
        {false, 11, all, 4},
        {false, 9, all, 4},
        {false, 10, all & ~0x2u, 10},  // 1 not allowed
        {false, 3, all, 3},
    };
    for (const Case& c : cases) {
        EventActionSettings settings;
        // This refers to the entry inside the settings, so the switch made on the whole record
        // below can be read through it.
        EventActionEntry& entry = *settings.GetEntry(7);
        entry.SetAction(c.action);
        // The action is set while the entry still has its starting mask. If it were refused there,
        // the row would test the wrong starting point.
        ASSERT_EQ(entry.GetAction(), c.action);
        entry.SetAllowedActions(c.allowed);
        settings.SetBrakeActionsEnabled(c.enable);
        EXPECT_EQ(entry.GetAction(), c.expected) << c.enable << " " << c.action;
        EXPECT_EQ(settings.GetBrakeActionsEnabled(), c.enable);
    }

    struct Select {
        int32_t action;
        bool allowed;
    };
    // Actions 40, 32 and -1 have no bit in a 32-bit mask and must be refused before any shift, as
    // shifting by such an amount is undefined. Actions 18 and 31 have a bit, but the starting mask
    // does not allow them.
    const Select selects[] = {{40, false}, {-1, false}, {32, false}, {31, false}, {17, true}, {18, false}, {0, true}};
    for (const Select& s : selects) {
        EventActionEntry entry;
        entry.SetAction(5);
        // A refused action leaves the earlier one in place, so the entry still reads 5.
        entry.SetAction(s.action);
        EXPECT_EQ(entry.IsActionAllowed(s.action), s.allowed) << s.action;
        EXPECT_EQ(entry.GetAction(), s.allowed ? s.action : 5) << s.action;
    }
    EventActionEntry wide;
    wide.SetAllowedActions(0xFFFFFFFFu);
    // With a full mask action 31 is accepted, so its refusal above came from the mask and not from
    // a range limit.
    wide.SetAction(31);
    EXPECT_EQ(wide.GetAction(), 31);

    struct Response {
        int32_t action;
        bool flag;
        bool uses;
    };
    // The flag alone does not decide: actions 1 and 9 use the response time when it is set, but 0
    // and 2 do not even then.
    const Response responses[] = {{2, true, false},  {2, false, false}, {9, true, true},
                                  {9, false, false}, {1, true, true},   {0, true, false}};
    for (const Response& r : responses) {
        EventActionEntry entry;
        entry.SetAction(r.action);
        entry.SetResponseTimeFlag(r.flag);
        EXPECT_EQ(entry.UsesResponseTime(), r.uses) << r.action << " " << r.flag;
    }

    EventActionEntry options;
    options.SetOptionByte(2, true);
    // Index 6 is just past the last option byte. Writing there or at -1 is ignored, and reading
    // gives false.
    options.SetOptionByte(6, true);
    options.SetOptionByte(-1, true);
    EXPECT_TRUE(options.GetOptionByte(2));
    EXPECT_FALSE(options.GetOptionByte(6));
    EXPECT_FALSE(options.GetOptionByte(-1));
    EXPECT_FALSE(options.GetOptionByte(1));

    EventActionSettings a, b;
    EXPECT_EQ(b.GetEntry(79)->GetIndex(), 79);
    EXPECT_EQ(b.GetEntry(80), nullptr);
    // The change sits in the last of the 80 entries, so a comparison or copy that stopped early
    // would miss it.
    b.GetEntry(79)->SetOptionByte(5, true);
    EXPECT_FALSE(a.Equals(b));
    a.CopyFrom(b);
    EXPECT_TRUE(a.Equals(b));
}

TEST(Records, PhaseDetectAndVoltage)
{
    PhaseDetectSettings phase;
    phase.SelectAngleLimit(true);
    // The limit is 0.95 times pi, which is 171 degrees and just below a half turn. The other
    // choice is 1.5 times pi, or 270 degrees.
    EXPECT_NEAR(phase.GetMaximumMotion(), 2.98451302091, 1e-10);
    EXPECT_FALSE(phase.IsAngleLimitAbovePi());
    phase.SelectAngleLimit(false);
    EXPECT_NEAR(phase.GetMaximumMotion(), 4.71238898038, 1e-10);
    EXPECT_TRUE(phase.IsAngleLimitAbovePi());

    // The bit setters must leave the rest of the value alone: 0x10 becomes 0x12 with bit 1, then
    // 0x13 with bit 0, and 0x11 once bit 1 is cleared.
    phase.SetControl(0x10);
    phase.SetControlBit1(true);
    EXPECT_EQ(phase.GetControl(), 0x12);
    phase.SetControlBit0(true);
    phase.SetControlBit1(false);
    EXPECT_EQ(phase.GetControl(), 0x11);
    EXPECT_TRUE(phase.GetControlBit0());
    EXPECT_FALSE(phase.GetControlBit1());

    struct Case {
        int32_t bits;
        int32_t readBack;
        bool internal;
        bool external;
    };
    // Only the two low bits are kept, so 7 reads back as 3 and 4 as 0. Bit 0 stands for the
    // internal shunt and bit 1 for the external one.
    const Case cases[] = {
        {3, 3, true, true}, {4, 0, false, false}, {1, 1, true, false}, {2, 2, false, true}, {7, 3, true, true}};
    for (const Case& c : cases) {
        VoltageIndicationSettings voltage;
        voltage.SetShuntBits(c.bits);
        EXPECT_EQ(voltage.GetShuntBits(), c.readBack) << c.bits;
        EXPECT_EQ(voltage.GetUseInternalShunt(), c.internal);
        EXPECT_EQ(voltage.GetUseExternalShunt(), c.external);
    }
}

// An event is collected when it is active and its action is not 0. Here 5 drops out for its action
// and 6 for being inactive.
TEST(Records, CollectActiveEvents)
{
    struct Case {
        int event;
        int32_t action;
        bool active;
    };
    const Case cases[] = {
        {79, 3, true},  {2, 1, true},  {5, 0, true},   {6, 2, false},
        {40, 17, true}, {80, 0, true}, {127, 0, true}, {0, 4, true},
    };
    MonitoringSection section;
    for (const Case& c : cases) {
        // There are 128 events but only 80 action entries, so events 80 and 127 get null here.
        // They are active, yet without an action they must not be collected.
        if (EventActionEntry* entry = section.GetEventActions().GetEntry(c.event))
            entry->SetAction(c.action);
        section.GetEvents().GetEntry(c.event)->SetActive(c.active);
    }
    // The old content must be cleared, so 99 may not appear in the result. The numbers come out in
    // ascending order although the table sets them in another.
    std::vector<int32_t> events{99};
    section.CollectActiveEvents(events);
    EXPECT_EQ(events, (std::vector<int32_t>{0, 2, 40, 79}));

    EventSettings a, b;
    EXPECT_EQ(a.GetEntry(127)->GetIndex(), 127);
    EXPECT_EQ(a.GetEntry(128), nullptr);
    b.GetEntry(127)->SetCount(3);
    EXPECT_FALSE(a.Equals(b));
    a.CopyFrom(b);
    EXPECT_TRUE(a.Equals(b));
    b.SetTotalRunTime(1.5);
    EXPECT_FALSE(a.Equals(b));
}

TEST(Records, LimitSwitchPatterns)
{
    ProgLimitSwitchSettings settings;
    EXPECT_EQ(settings.GetSwitch(2), nullptr);
    EXPECT_EQ(settings.GetSwitch(-1), nullptr);
    for (int index = 0; index < 2; ++index) {
        const PLSPattern& p = *settings.GetSwitch(index);
        EXPECT_EQ(p.GetLowerEdge(), 1.0);
        EXPECT_EQ(p.GetUpperEdge(), 1.2);
        EXPECT_EQ(p.GetPulseWidth(), 0.0001);
        EXPECT_EQ(p.GetRepeatDelta(), 1.4);
    }
    EXPECT_EQ(settings.GetRollover(), 3.1);

    struct Timed {
        int32_t width;
        int32_t trigger;
        bool timedSingle;
    };
    // Both conditions are needed: a width setting of 1 and a trigger other than 0. Width 1 with
    // trigger 0 fails, and so does width 0 with trigger 1.
    const Timed timed[] = {{1, 1, true}, {1, 2, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const Timed& t : timed) {
        PLSPattern p;
        p.SetWidth(t.width);
        p.SetTrigger(t.trigger);
        EXPECT_EQ(p.IsTimedSingleDirection(), t.timedSingle) << t.width << " " << t.trigger;
    }

    struct Change {
        const char* name;
        void (*apply)(ProgLimitSwitchSettings&);
    };
    // The patterns are changed one at a time, once in each, so a comparison or copy that handles
    // just one of them is noticed.
    const Change changes[] = {
        {"pattern 1 repeats", [](ProgLimitSwitchSettings& s) { s.GetSwitch(1)->SetRepeats(3); }},
        {"pattern 0 enable", [](ProgLimitSwitchSettings& s) { s.GetSwitch(0)->SetEnable(true); }},
        {"signal", [](ProgLimitSwitchSettings& s) { s.SetSignal(2); }},
        {"mode", [](ProgLimitSwitchSettings& s) { s.SetMode(1); }},
        {"rollover", [](ProgLimitSwitchSettings& s) { s.SetRollover(9.0); }},
    };
    for (const Change& c : changes) {
        ProgLimitSwitchSettings a, b;
        c.apply(b);
        EXPECT_FALSE(a.Equals(b)) << c.name;
        a.CopyFrom(b);
        EXPECT_TRUE(a.Equals(b)) << c.name;
    }
}

// A record has no entry array at first. It can create one of its own or adopt that of another
// record, and Equals compares the entries by value in either case.
TEST(Records, SignalEntriesOwnedAndShared)
{
    SignalSettings none, other;
    EXPECT_TRUE(none.Equals(other));
    EXPECT_EQ(none.GetEntry(0), nullptr);

    SignalSettings drive;
    drive.CreateEntries();
    ASSERT_TRUE(drive.OwnsEntries());
    EXPECT_EQ(drive.GetEntry(98)->signalNumber, 98);
    EXPECT_EQ(drive.GetEntry(99), nullptr);
    EXPECT_EQ(drive.GetEntry(5)->width, 0);
    // One side has no array here, so Equals must handle the missing one on either side without
    // reading through it.
    EXPECT_FALSE(drive.Equals(none));
    EXPECT_FALSE(none.Equals(drive));

    SignalSettings edited;
    // Adopting shares the array itself, as the equal addresses below show. The borrower must
    // therefore not outlive the owner, which holds here because drive is declared first and so
    // destroyed last.
    edited.AdoptEntries(drive);
    EXPECT_FALSE(edited.OwnsEntries());
    EXPECT_EQ(edited.GetEntry(3), drive.GetEntry(3));
    EXPECT_TRUE(edited.Equals(drive));

    SignalSettings owner;
    owner.CreateEntries();
    SignalEntry* own = owner.GetEntry(0);
    owner.AdoptEntries(drive);  // a record with its own array keeps it
    EXPECT_EQ(owner.GetEntry(0), own);
    // Both arrays still hold their starting values, so this says nothing about whether adopting
    // copies values.
    EXPECT_TRUE(owner.Equals(drive));
    owner.GetEntry(7)->enabled = 1;
    EXPECT_FALSE(owner.Equals(drive));
    owner.CreateEntries();  // a record with an array keeps it
    EXPECT_EQ(owner.GetEntry(0), own);
    // CopyFrom writes the values into the array that is already there, so pointers to its entries,
    // such as own, stay valid.
    owner.CopyFrom(drive);
    EXPECT_TRUE(owner.Equals(drive));
    EXPECT_EQ(owner.GetEntry(0), own);
}

// Channels are compared by the address of their entry, but the trigger signal by its content. The
// trace only points at entries, so the signal arrays are declared first and outlive it.
TEST(Records, TraceChannelsAndHandle)
{
    SignalSettings signals;
    signals.CreateEntries();
    SignalSettings twin;
    twin.CreateEntries();

    TraceSettings a, b;
    EXPECT_EQ(a.GetSampleRate(), 20000u);
    EXPECT_EQ(a.GetTriggerEdge(), 2);
    a.AddChannel(signals.GetEntry(4));
    b.AddChannel(twin.GetEntry(4));  // equal, but another entry
    EXPECT_FALSE(a.Equals(b));
    b.CopyFrom(a);
    ASSERT_EQ(b.GetChannels().size(), 1u);
    // The copy takes over the pointer, replacing the twin entry with the one from signals.
    EXPECT_EQ(b.GetChannels()[0], signals.GetEntry(4));
    EXPECT_TRUE(b.Equals(a));

    // The trigger may be another entry as long as it is equal.
    a.SetTriggerSignal(signals.GetEntry(9));
    b.SetTriggerSignal(twin.GetEntry(9));
    EXPECT_TRUE(a.Equals(b));
    // Until now the two trigger entries were equal in content. Changing the width of one must make
    // the traces differ, although neither trace was touched.
    twin.GetEntry(9)->width = 2;
    EXPECT_FALSE(a.Equals(b));
    b.SetTriggerSignal(nullptr);
    EXPECT_FALSE(a.Equals(b));
    b.CopyFrom(a);
    EXPECT_EQ(b.GetTriggerSignal(), signals.GetEntry(9));
    b.SetEighthValue(1.0);
    EXPECT_FALSE(a.Equals(b));

    // The handle is closed once, and not at all once taken out.
    int pipeEnds[2];
    // A pipe supplies two real descriptors, so closing can be observed: one end is left to a trace
    // and the other is taken back out.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    {
        TraceSettings trace;
        trace.SetHandle(pipeEnds[0]);
        trace.GetSampleBuffer().assign(16, 1);
        b.CopyFrom(trace);
        // The copy must not pass on the handle, or both traces would close the same descriptor.
        EXPECT_EQ(b.TakeHandle(), -1);
    }
    // The query fails on a closed descriptor, which shows that the destructor of the trace closed
    // it at the end of the block.
    EXPECT_EQ(::fcntl(pipeEnds[0], F_GETFD), -1);
    {
        TraceSettings trace;
        trace.SetHandle(pipeEnds[1]);
        // Taking the handle passes the duty to close it to the caller and leaves -1 behind, so a
        // second call gets nothing.
        EXPECT_EQ(trace.TakeHandle(), pipeEnds[1]);
        EXPECT_EQ(trace.TakeHandle(), -1);
    }
    // The destructor had no handle left to close, so this end is still open and the test has to
    // close it itself.
    EXPECT_NE(::fcntl(pipeEnds[1], F_GETFD), -1);
    ::close(pipeEnds[1]);
}
