// The scope user view on a parameter store: logical channels, the trace
// mode and trigger views, the trigger level in user units, the conversion
// of collected samples and the two unit resolutions.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "server/blocks/ActiveModeStatus.h"
#include "server/blocks/ScopeData.h"
#include "server/blocks/ScopeTraceData.h"
#include "server/blocks/ScopeUserData.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {

using Selectors = std::vector<uint32_t>;

// The phase current factor the store starts with (unit class 0), and the
// scales of the current signals 1 and 3.
constexpr double kCurrentFactor = 0.0166666666;
// One raw count of signal 1 is worth 2^-16 divided by the current factor, one of signal 3 is worth
// 2^-14 divided by it: raw 70000 of signal 1 comes to about 64.09 user units, raw 100 of signal 3
// to about 0.366.
const double kScale16 = std::ldexp(1.0, -16);
const double kScale14 = std::ldexp(1.0, -14);

// The firmware text the store takes for a plain feature level: a numbered
// version "X n 0 0" as the drive reports it, "X n.0".
std::string StoreFirmwareText(uint32_t level)
{
    // A text that does not begin with "X " is handed on as it is, an empty one included.
    std::string text = FirmwareTextOfLevel(level);
    // The search starts behind the prefix, so it stops at the space after the number: "X 2304 0 0"
    // is cut to "X 2304" and becomes "X 2304.0". From index 0 it would find the space right after
    // the X.
    if (text.starts_with("X "))
        text = text.substr(0, text.find(' ', 2)) + ".0";
    return text;
}

// A store at one feature level together with the blocks the tests reach into. Tests set block
// members through these pointers to create a state without a parameter write, then read it back
// through the parameter interface, or write a parameter and look at the member it changed.
struct Store {
    explicit Store(uint32_t level = 54)
    {
        // Checked with EXPECT because the ASSERT macros return from the function they stand in and
        // do not compile in a constructor.
        EXPECT_EQ(store.ApplyFirmwareVersion(StoreFirmwareText(level), true), 1) << level;
        // Each cast gives null if the number belongs to a block of another class, so the numbers
        // here have to match the member types.
        trace = dynamic_cast<CScopeTraceData*>(store.BlockAt(0x04));
        scope = dynamic_cast<CScopeData*>(store.BlockAt(0x06));
        view = dynamic_cast<CScopeUserData*>(store.ViewAt(0x8000));
        activeMode = dynamic_cast<CActiveModeStatus*>(store.BlockAt(0x71));
    }
    void SetSelectors(const Selectors& selectors)
    {
        // All eight selectors are written, the ones not given as 0, so nothing of an earlier,
        // longer list survives: {3, 1, 2} is stored as 3, 1, 2, 0, 0, 0, 0, 0.
        for (uint32_t k = 0; k < 8; ++k)
            EXPECT_EQ(store.SetParameterValueInt(0x60008 + k, k < selectors.size() ? selectors[k] : 0), 0);
    }
    Selectors GetSelectors()
    {
        Selectors s;
        for (uint32_t k = 0; k < 8; ++k) {
            // Starts at -1, so a read that leaves the variable alone shows up as 0xFFFFFFFF in the
            // comparison and not as an empty selector.
            int32_t v = -1;
            store.GetParameterValueInt(0x60008 + k, v);
            s.push_back(static_cast<uint32_t>(v));
        }
        return s;
    }
    int32_t Int(uint32_t id)
    {
        // An odd start value, so that a read which reports success without writing anything is not
        // mistaken for a 0.
        int32_t v = -7;
        EXPECT_EQ(store.GetParameterValueInt(id, v), 0) << std::hex << id;
        return v;
    }

    CDriveParameterStore store;
    CScopeTraceData* trace = nullptr;
    CScopeData* scope = nullptr;
    CScopeUserData* view = nullptr;
    CActiveModeStatus* activeMode = nullptr;
};

// Signal 1 is 32 bits wide and takes a second selector, 2. That number has no row of its own,
// which is why the logical view can tell a partner from a signal.
TEST(ScopeUserView, TheSignalTableHas92Rows)
{
    EXPECT_EQ(CScopeUserData::SignalCount(), 92u);
    EXPECT_EQ(CScopeUserData::FindSignal(1)->paired, 2u);
    EXPECT_EQ(CScopeUserData::FindSignal(102)->parameterId, 0x340007u);
    EXPECT_EQ(CScopeUserData::FindSignal(160)->parameterId, 0x7B0008u);
    EXPECT_EQ(CScopeUserData::FindSignal(2), nullptr);
    EXPECT_EQ(CScopeUserData::FindSignal(70), nullptr);
}

// Each case sets the raw selectors, reads the logical channels both as a list and one by one as
// parameters, then writes a single logical channel and checks how the raw selectors were rebuilt
// from the changed list.
TEST(ScopeUserView, LogicalChannels)
{
    struct Case {
        const char* name;
        Selectors selectors;
        // The list may be longer than the eight channels that have a parameter: with a 32-bit
        // signal in the eighth selector it has nine entries, and the ninth is compared in the list
        // only.
        Selectors logical;  // as the view reads them
        uint32_t channel;   // then written with
        uint32_t signal;
        // Rebuilding expands 32-bit signals again. In the first case {1, 3} becomes {1, 4} and is
        // stored as 1, 2, 4; in the second, signal 1 in place of 3 needs two selectors, so
        // everything behind it moves up and 49 drops off the end.
        Selectors after;  // the selectors then
    };
    const Case cases[] = {
        {"a 32-bit first signal", {1, 2, 3}, {1, 3, 0, 0, 0, 0, 0, 0}, 1, 4, {1, 2, 4, 0, 0, 0, 0, 0}},
        {"eight 16-bit signals, the first made 32-bit",
         {3, 4, 8, 9, 13, 14, 15, 49},
         {3, 4, 8, 9, 13, 14, 15, 49},
         0,
         1,
         {1, 2, 4, 8, 9, 13, 14, 15}},
        {"a 32-bit signal in the eighth selector",
         {3, 4, 8, 9, 13, 14, 15, 1},
         {3, 4, 8, 9, 13, 14, 15, 1, 0},
         7,
         3,
         {3, 4, 8, 9, 13, 14, 15, 3}},
        // The rebuilt selectors stop at the first empty channel.
        {"numbers outside the table read as 0", {2, 3, 999}, {0, 3, 0, 0, 0, 0, 0, 0}, 2, 6, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"writing 0 ends the list", {3, 4, 8}, {3, 4, 8, 0, 0, 0, 0, 0}, 1, 0, {3, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, as the write at the end of a case changes the selectors.
        Store s;
        s.SetSelectors(c.selectors);
        EXPECT_EQ(s.view->GetLogicalChannelSignals(), c.logical);
        for (uint32_t k = 0; k < 8; ++k)
            EXPECT_EQ(s.Int(CScopeUserData::kFirstChannel + k), static_cast<int32_t>(c.logical[k])) << k;
        EXPECT_EQ(
            s.store.SetParameterValueInt(CScopeUserData::kFirstChannel + c.channel, static_cast<int32_t>(c.signal)), 0);
        EXPECT_EQ(s.GetSelectors(), c.after);
    }
}

// One store serves all the steps here, so each step first sets the members it depends on.
TEST(ScopeUserView, IntegerViews)
{
    Store s;
    // Trace mode 4 and 5 are raised by the width of the trigger signal.
    struct Case {
        // Written as a signal number, though the same view reads back as the parameter of that
        // signal.
        uint32_t trigger;
        int32_t written;
        int32_t result;
        uint32_t stored;
    };
    // Only modes 4 and 5 are raised, by 6 for a signed 32-bit trigger (5 becomes 11) and by 2 for
    // a signed 16-bit one (5 becomes 7). Mode 3 is stored as given, whatever the trigger.
    const Case cases[] = {
        {1, 5, 0, 11},                               // signed 32-bit
        {1, 4, 0, 10},  {1, 3, 0, 3}, {3, 5, 0, 7},  // signed 16-bit
        {999, 5, 0, 5},                              // no such signal: no width to raise by
        {1, -1, 1, 3},                               // refused, the mode stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trigger " << c.trigger << " mode " << c.written);
        // Puts back mode 3 before each case, so the refused write has a known value to leave in
        // place.
        s.scope->traceMode = 3;
        ASSERT_EQ(s.store.SetParameterValueInt(CScopeUserData::kTriggerParameter, static_cast<int32_t>(c.trigger)), 0);
        EXPECT_EQ(s.store.SetParameterValueInt(CScopeUserData::kTraceMode, c.written), c.result);
        EXPECT_EQ(s.scope->traceMode, c.stored);
        // Reading does not undo the raise: after writing 5 with trigger 1 the view gives 11.
        EXPECT_EQ(s.Int(CScopeUserData::kTraceMode), static_cast<int32_t>(c.stored));
    }

    // The trigger view reads the trigger signal's parameter.
    s.scope->triggerSelector = 28;
    EXPECT_EQ(s.Int(CScopeUserData::kTriggerParameter), 0x3B0001);
    // Selector 2 is the partner of signal 1 and has no row in the signal table, so there is no
    // parameter to name and the view reads 0.
    s.scope->triggerSelector = 2;
    EXPECT_EQ(s.Int(CScopeUserData::kTriggerParameter), 0);

    // The counts, each stored and read; a negative value is refused.
    const std::pair<uint32_t, uint32_t CScopeData::*> counts[] = {
        {CScopeUserData::kTriggerCount, &CScopeData::triggerCount},
        {CScopeUserData::kPostTriggerCount, &CScopeData::postTriggerCount},
        {CScopeUserData::kInitialSkipCount, &CScopeData::initialSkipCount},
        {CScopeUserData::kSkipCount, &CScopeData::skipCount},
        {CScopeUserData::kBufferSize, &CScopeData::bufferSize},
    };
    // The pointer to member ties each id to its own field, so a view that stored into a
    // neighbouring count would fail here.
    for (const auto& [id, member] : counts) {
        EXPECT_EQ(s.store.SetParameterValueInt(id, 1234), 0);
        EXPECT_EQ(s.scope->*member, 1234u);
        EXPECT_EQ(s.store.SetParameterValueInt(id, -2), 1);
        EXPECT_EQ(s.scope->*member, 1234u);
        // What the caller's variable holds on entry has no say.
        for (const int32_t entry : {-5, 0, 70000}) {
            int32_t v = entry;
            EXPECT_EQ(s.store.GetParameterValueInt(id, v), 0) << entry;
            EXPECT_EQ(v, 1234);
        }
    }

    // The trigger level is a double view only; every other view is an
    // integer view only.
    int32_t i = 0;
    EXPECT_EQ(s.store.GetParameterValueInt(CScopeUserData::kTriggerLevel, i), 1);
    EXPECT_EQ(s.store.SetParameterValueInt(CScopeUserData::kTriggerLevel, 1), 1);
    // The id 0x80000010 answers neither kind of access: integer calls fail here, double calls in
    // the loop below.
    EXPECT_EQ(s.store.GetParameterValueInt(0x80000010, i), 1);
    EXPECT_EQ(s.store.SetParameterValueInt(0x80000010, 1), 1);
    for (const uint32_t id : {0x80000000u, 0x80000001u, 0x80000007u, 0x8000000Fu, 0x80000010u}) {
        double d = 0;
        EXPECT_EQ(s.store.GetParameterValueDouble(id, d), 1) << std::hex << id;
        EXPECT_EQ(s.store.SetParameterValueDouble(id, 1.0), 1) << std::hex << id;
    }
}

// A level in user units is stored as a raw threshold, level times factor divided by scale, cut
// toward zero. With the 16-bit current, 1.234 is about 336.96 counts and is stored as 336, and
// -1.234 as -336.
TEST(ScopeUserView, TriggerLevelInUserUnits)
{
    Store s;
    ASSERT_EQ(s.store.SetParameterValueInt(CScopeUserData::kTriggerParameter, 3), 0);  // 16-bit current
    const double count = kScale14 / kCurrentFactor;                                    // one raw count
    for (const double level : {0.0, 1.234, -1.234, 3.3333, 59.99, -60.0}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(s.store.SetParameterValueDouble(CScopeUserData::kTriggerLevel, level), 0);
        double read = 0;
        ASSERT_EQ(s.store.GetParameterValueDouble(CScopeUserData::kTriggerLevel, read), 0);
        // The cut may cost almost a whole count, so half a count would be too strict: the factor
        // lies just below 1/60, which puts -60.0 at about -16383.9999 counts, stored as -16383.
        EXPECT_LE(std::fabs(read - level), count);
        EXPECT_EQ(s.scope->triggerThreshold, static_cast<int32_t>(std::trunc(level * kCurrentFactor / kScale14)));
    }
    // Beyond the 32-bit range: saturated; not a number: refused.
    ASSERT_EQ(s.store.SetParameterValueDouble(CScopeUserData::kTriggerLevel, 1e12), 0);
    // 1e12 is about 2.7e14 counts. Converting a double that large to int32_t is undefined in C++,
    // so the limit has to be applied before the conversion.
    EXPECT_EQ(s.scope->triggerThreshold, std::numeric_limits<int32_t>::max());
    ASSERT_EQ(s.store.SetParameterValueDouble(CScopeUserData::kTriggerLevel, -1e12), 0);
    EXPECT_EQ(s.scope->triggerThreshold, std::numeric_limits<int32_t>::min());
    // The threshold still holds the minimum from the step before. Positive infinity, if it were
    // saturated and not refused, would turn it into the maximum.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(s.store.SetParameterValueDouble(CScopeUserData::kTriggerLevel, bad), 1);
        EXPECT_EQ(s.scope->triggerThreshold, std::numeric_limits<int32_t>::min());
    }
    // A phase voltage before the first bus voltage has no factor: 0.0.
    ASSERT_EQ(s.store.SetParameterValueInt(CScopeUserData::kTriggerParameter, 52), 0);
    // A threshold other than 0, so that the 0.0 read below can come only from the missing factor.
    s.scope->triggerThreshold = 1000;
    double read = -1;
    ASSERT_EQ(s.store.GetParameterValueDouble(CScopeUserData::kTriggerLevel, read), 0);
    EXPECT_EQ(read, 0.0);
}

// Appends the low `width` bytes of a word, lowest byte first: -200 with width 2 is 0xFF38 and goes
// in as 38 FF. The width must not exceed 4, since a shift by 32 or more on a 32-bit word is
// undefined.
void PutWord(ByteList& bytes, uint32_t word, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

// The samples are put straight into the trace block, then converted by one call. Each case checks
// the values written, that nothing is written behind them, and how many sample bytes the call
// left.
TEST(ScopeUserView, ScaledTraceData)
{
    const auto current16 = [](double raw) { return raw / kCurrentFactor * kScale14; };
    const auto current32 = [](double raw) { return raw / kCurrentFactor * kScale16; };
    // A row takes 6 bytes, so the four rows make 24. Three rows take 18 of them and leave the 6
    // seen in the first case.
    ByteList rows;  // four rows of (signal 3: int16, signal 1: int32)
    const int32_t raw16[] = {100, -200, 300, -400};
    const int32_t raw32[] = {70000, -1, 123456, 5};
    for (int r = 0; r < 4; ++r) {
        PutWord(rows, static_cast<uint32_t>(raw16[r]), 2);
        PutWord(rows, static_cast<uint32_t>(raw32[r]), 4);
    }
    struct Case {
        const char* name;
        Selectors selectors;
        ByteList samples;
        // The depth counts rows, not bytes or values; every row gives one value for each logical
        // channel.
        int32_t depth;
        // In the ten-byte case the second row has its int16 but only two bytes of its int32. FF FF
        // filled up with zeros is 65535, not -1, hence current32(0xFFFF); the third row is zeros
        // throughout.
        std::vector<double> values;  // written
        std::size_t left;            // sample bytes left
    };
    const std::vector<Case> cases = {
        {"a 16-bit and a 32-bit channel, three rows of four",
         {3, 1, 2},
         rows,
         3,
         {current16(100), current32(70000), current16(-200), current32(-1), current16(300), current32(123456)},
         6},
        {"ten bytes for three rows: the rest from zeros",
         {3, 1, 2},
         ByteList(rows.begin(), rows.begin() + 10),
         3,
         {current16(100), current32(70000), current16(-200), current32(0xFFFF), 0.0, 0.0},
         0},
        {"no first channel: nothing converted, all removed", {0, 3}, rows, 3, {}, 0},
        {"depth 0: all removed", {3, 1, 2}, rows, 0, {}, 0},
        {"negative depth: nothing converted or removed", {3, 1, 2}, rows, -1, {}, rows.size()},
        {"a phase voltage without its factor converts to 0", {52}, {0x10, 0x27, 0xF0, 0xD8}, 2, {0.0, 0.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        s.SetSelectors(c.selectors);
        s.trace->sampleList = c.samples;
        // The marker -99.0 shows where writing stopped. The largest case writes 6 values, so the
        // 16 places leave room for the check just behind them.
        std::vector<double> out(16, -99.0);
        const std::size_t written = s.view->GetScaledTraceData(c.depth, out.data());
        // Has to be fatal, because the loop below indexes the expected values by the count
        // returned.
        ASSERT_EQ(written, c.values.size());
        // The tolerance grows with the value but has a floor of 1e-9, so the rows expected to be
        // 0.0 are not held to an exact match.
        for (std::size_t i = 0; i < written; ++i)
            EXPECT_NEAR(out[i], c.values[i], 1e-9 * (1.0 + std::fabs(c.values[i]))) << i;
        EXPECT_EQ(out[written], -99.0) << "nothing written beyond";
        EXPECT_EQ(s.trace->SampleByteCount(), c.left);
    }
}

// Finds a feature level at which `fits` holds for the store's layouts.
uint32_t LevelWhere(const std::function<bool(CDriveParameterStore&)>& fits)
{
    // Goes upward with a new store for each level, so the lowest fitting level is returned and no
    // layout carries over from the level before.
    for (uint32_t level = 1; level <= 54; ++level) {
        if (FirmwareTextOfLevel(level).empty())
            continue;
        CDriveParameterStore store;
        // The layout is looked at only once the store has accepted the version.
        if (store.ApplyFirmwareVersion(StoreFirmwareText(level), true) == 1 && fits(store))
            return level;
    }
    // 0 stands for "no such level"; the tests assert against it before they use the result.
    return 0;
}

// An id counts as laid out when its descriptor has an address other than 0 at the store's current
// level.
bool LaidOut(CDriveParameterStore& store, uint32_t id)
{
    return store.GetRequestDescriptor(1, id).address != 0;
}

// The unit can come from three places, depending on what the level lays out. Each level searched
// for excludes the places of the ones before it, so the cases for one place cannot be answered by
// another.
TEST(ScopeUserView, PositionSignalUnit)
{
    const uint32_t sourceLevel = LevelWhere([](CDriveParameterStore& s) { return LaidOut(s, 0x2F0005); });
    const uint32_t modeLevel =
        LevelWhere([](CDriveParameterStore& s) { return !LaidOut(s, 0x2F0005) && LaidOut(s, 0x2F0047); });
    const uint32_t wordLevel = LevelWhere(
        [](CDriveParameterStore& s) { return !LaidOut(s, 0x2F0005) && !LaidOut(s, 0x2F0047) && LaidOut(s, 0x2F0027); });
    ASSERT_NE(sourceLevel, 0u);
    ASSERT_NE(modeLevel, 0u);
    ASSERT_NE(wordLevel, 0u);
    struct Case {
        const char* name;
        uint32_t level;
        std::vector<std::pair<uint32_t, uint32_t>> values;
        uint32_t active;
        // The velocity unit class is taken from the store at the case's own level, not written
        // down as a number here.
        bool velocity;  // the velocity target's unit class
        uint32_t unit;  // else this
    };
    // Configurations hold the mode from bit 1 up: 3 << 1 and 4 << 1 mean position (unit 14), 2 <<
    // 1 velocity. Active word 0 picks 0x2F0047 and 1 picks 0x2F0048. In the current mode case the
    // configuration not picked says position, so choosing the wrong one would give 14 and not 0.
    const Case cases[] = {
        {"position loop source set", sourceLevel, {{0x2F0005, 1}, {0x2F0002, 1}}, 0, false, 14},
        {"velocity loop source set", sourceLevel, {{0x2F0005, 0}, {0x2F0002, 2}}, 0, true, 0},
        {"no loop source", sourceLevel, {{0x2F0005, 0}, {0x2F0002, 0}}, 0, false, 0},
        {"configuration 0 in position mode", modeLevel, {{0x2F0047, 3 << 1}, {0x2F0048, 2 << 1}}, 0, false, 14},
        {"configuration 1 in velocity mode", modeLevel, {{0x2F0047, 3 << 1}, {0x2F0048, 2 << 1}}, 1, true, 0},
        {"configuration 1 in current mode", modeLevel, {{0x2F0047, 4 << 1}, {0x2F0048, 1 << 1}}, 1, false, 0},
        {"the active word as the mode", modeLevel, {{0x2F0047, 0}, {0x2F0048, 0}}, 4 << 1, false, 14},
        {"mode word bit 7", wordLevel, {{0x2F0027, 0x80}}, 0, false, 14},
        {"mode word bit 6", wordLevel, {{0x2F0027, 0x40}}, 0, true, 0},
        {"mode word high byte only", wordLevel, {{0x2F0027, 0xC000}}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at level " << c.level);
        Store s(c.level);
        for (const auto& [id, value] : c.values)
            ASSERT_EQ(s.store.SetParameterValueInt(id, static_cast<int32_t>(value)), 0);
        s.activeMode->activeModeWord = c.active;
        const uint32_t expected = c.velocity ? s.store.GetRequestDescriptor(1, 0x320002).binding.unitClass : c.unit;
        EXPECT_EQ(s.view->ResolvePositionSignalUnit(), expected);
    }
}

// A filter output is shown in the scale and unit of the loop the filter belongs to. The expected
// pair is read from that loop's own signal in the same store, so it follows the level.
TEST(ScopeUserView, FilterOutputScaling)
{
    const uint32_t wordLevel = LevelWhere([](CDriveParameterStore& s) { return LaidOut(s, 0x2F0027); });
    // Looks for a level where 0x2F0027 has neither address nor sub-index, so the shared filters
    // have to take their mode from the configurations or the active word.
    const uint32_t activeLevel = LevelWhere([](CDriveParameterStore& s) {
        const ParameterEntry e = s.GetRequestDescriptor(1, 0x2F0027);
        return e.address == 0 && e.subIndex == 0 && LaidOut(s, 0x2F0047);
    });
    ASSERT_NE(wordLevel, 0u);
    ASSERT_NE(activeLevel, 0u);
    constexpr uint32_t kPosition = 0x3B0001;
    constexpr uint32_t kVelocity = 0x320002;
    constexpr uint32_t kCurrent = 0x20000;
    struct Case {
        const char* name;
        uint32_t level;
        uint32_t id;
        std::vector<std::pair<uint32_t, uint32_t>> values;
        uint32_t active;
        uint32_t loop;  // 0: scale 1.0, unit class 0
    };
    // Bit n of a loop's filter mask stands for filter 0x5D0000 + n: value 4 in 0x2F002D names
    // 0x5D0002. Mask 0x1F covers bits 0 to 4 and so leaves out 0x5D0005, which falls back to
    // current. The active word is compared here unshifted: 3 is position, while 6, which shifted
    // down would be 3, gives current.
    const Case cases[] = {
        {"not a filter output", wordLevel, 0x20000, {}, 0, 0},
        {"a position loop filter", wordLevel, 0x5D0002, {{0x2F002D, 4}}, 0, kPosition},
        {"a velocity loop filter", wordLevel, 0x5D0001, {{0x2F002A, 2}}, 0, kVelocity},
        {"position wins over velocity", wordLevel, 0x5D0000, {{0x2F002A, 1}, {0x2F003C, 1}}, 0, kPosition},
        {"no loop names it", wordLevel, 0x5D0005, {{0x2F002A, 0x1F}}, 0, kCurrent},
        {"shared filter in mode 3", wordLevel, 0x5D0003, {{0x2F0030, 8}, {0x2F0027, 3 << 6}}, 0, kPosition},
        {"shared filter in mode 2", wordLevel, 0x5D0003, {{0x2F0030, 8}, {0x2F0027, 2 << 6}}, 0, kVelocity},
        {"shared filter in mode 1", wordLevel, 0x5D0003, {{0x2F0030, 8}, {0x2F0027, 1 << 6}}, 0, kCurrent},
        {"mode from configuration 1", activeLevel, 0x5D0004, {{0x2F0030, 16}, {0x2F0048, 2 << 1}}, 1, kVelocity},
        {"mode from configuration 0", activeLevel, 0x5D0004, {{0x2F0030, 16}, {0x2F0047, 4 << 1}}, 0, kPosition},
        // The active word is the mode itself when bits 1 to 3 hold any.
        {"mode from the active word", activeLevel, 0x5D0004, {{0x2F0030, 16}}, 3, kPosition},
        {"the active word 6 is no shared-filter mode", activeLevel, 0x5D0004, {{0x2F0030, 16}}, 6, kCurrent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at level " << c.level);
        Store s(c.level);
        for (const auto& [id, value] : c.values)
            ASSERT_EQ(s.store.SetParameterValueInt(id, static_cast<int32_t>(value)), 0) << std::hex << id;
        s.activeMode->activeModeWord = c.active;
        // Start values that no case expects, so a result left unwritten is noticed.
        double scale = -1;
        uint32_t unit = 99;
        s.view->ResolveFilterOutputScaling(c.id, scale, unit);
        const ParameterEntry loop = c.loop != 0 ? s.store.GetRequestDescriptor(1, c.loop) : ParameterEntry{};
        EXPECT_EQ(scale, c.loop != 0 ? loop.binding.scale : 1.0);
        EXPECT_EQ(unit, c.loop != 0 ? loop.binding.unitClass : 0u);
    }
}

// The three loop signals the resolutions pick differ, so that the branch
// tables above tell them apart.
TEST(ScopeUserView, TheLoopSignalsDiffer)
{
    Store s;
    const ParameterEntry p = s.store.GetRequestDescriptor(1, 0x3B0001);
    const ParameterEntry v = s.store.GetRequestDescriptor(1, 0x320002);
    const ParameterEntry c = s.store.GetRequestDescriptor(1, 0x20000);
    // The pairs are compared as a whole, so a difference in either scale or unit class is enough.
    EXPECT_NE(std::make_pair(p.binding.scale, p.binding.unitClass),
              std::make_pair(v.binding.scale, v.binding.unitClass));
    EXPECT_NE(std::make_pair(v.binding.scale, v.binding.unitClass),
              std::make_pair(c.binding.scale, c.binding.unitClass));
    EXPECT_NE(std::make_pair(p.binding.scale, p.binding.unitClass),
              std::make_pair(c.binding.scale, c.binding.unitClass));
    // 0 and 14 are the other units the position signal test expects; a velocity class equal to one
    // of them would let a wrong branch pass there.
    EXPECT_NE(v.binding.unitClass, 0u);
    EXPECT_NE(v.binding.unitClass, 14u);
}

}  // namespace
