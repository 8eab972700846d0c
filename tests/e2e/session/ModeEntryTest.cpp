// Mode entry, jogging, homing, the quick stop, the bridge state and the
// input switches on a serial link, against the drive simulator over a pty:
// the Drive_Control and Drive_Control_1 words the drive receives, the
// active drive mode blocks it is sent, and what each operation answers when
// the step the simulator refuses fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "server/params/UnitScalingTable.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace std::chrono_literals;
using sessionrig::SessionRig;

// Block index of the control words; refusing its writes fails both the motion engine entry and
// jogging.
constexpr std::uint16_t kAmplifierEnable = 0x01;
// Block the session writes to request a drive mode; the first two words are the active mode word
// and the command source.
constexpr std::uint16_t kSelectionRequest = 0xD1;
// Block read to learn the active mode before it is saved or changed.
constexpr std::uint16_t kActiveModeStatus = 0xD3;
// Id of the cached word whose bits 0 to 5 are the six input switches.
constexpr std::uint32_t kInputSwitchesId = 0x2F0011;

// The handler stays installed, so repeated tries of the read are refused as well.
void RefuseReads(drivesim::DriveSimulator& sim, std::uint16_t index)
{
    sim.SetReadHandler(index, [](const drivesim::Request&) {
        drivesim::Answer answer;
        answer.status = drivesim::kStatusRefused;
        return answer;
    });
}

// The payload is ignored: a write to this index is refused whatever it carries.
void RefuseWrites(drivesim::DriveSimulator& sim, std::uint16_t index)
{
    sim.SetCommandHandler(index, [](const std::vector<std::uint8_t>&) { return drivesim::kStatusRefused; });
}

// EnterMode over the serial link as one table: the calls before (each
// answering 1), the step the simulator refuses, the result and the saved
// record flag afterwards.
TEST(ModeEntrySerial, EnterModeResultsAndSavedState)
{
    // Read and Write refuse the block named by the case's index; None and Disconnected do not use
    // the index, and their rows hold 0.
    enum class Fail { None, Read, Write, Disconnected };
    struct Step {
        int32_t mode;
        int32_t enter;
    };
    // recordHeld is the flag after the step under test, so a row shows both where the step failed
    // and whether the saved record survived.
    struct Case {
        const char* name;
        std::vector<Step> before;
        Fail fail;
        std::uint16_t index;
        Step step;
        int32_t result;
        bool recordHeld;
    };
    // Homing and jogging save the record between the read and the write, so a refused entry write
    // (-2, -9) leaves it held while a refused read (-1, -8) does not. A refused write on leaving
    // drops the record for homing (-3) and PVT (-34) but keeps it for jogging (-10). The motion
    // engine fails at the clearing write (-22) if its bit is already set, and at the setting write
    // (-24) on a fresh drive. Mode 7 answers 1.
    const Case cases[] = {
        {"homing enter, read", {}, Fail::Read, kActiveModeStatus, {EnterHomingMode, 1}, -1, false},
        {"homing enter, write", {}, Fail::Write, kSelectionRequest, {EnterHomingMode, 1}, -2, true},
        {"homing left", {{EnterHomingMode, 1}}, Fail::None, 0, {EnterHomingMode, 0}, 1, false},
        {"homing leave with record, write",
         {{EnterHomingMode, 1}},
         Fail::Write,
         kSelectionRequest,
         {EnterHomingMode, 0},
         -3,
         false},
        {"homing leave, read", {}, Fail::Read, kActiveModeStatus, {EnterHomingMode, 0}, -4, false},
        {"homing leave, write", {}, Fail::Write, kSelectionRequest, {EnterHomingMode, 0}, -5, false},
        {"jog enter, read", {}, Fail::Read, kActiveModeStatus, {EnterJoggingMode, 1}, -8, false},
        {"jog enter, write", {}, Fail::Write, kSelectionRequest, {EnterJoggingMode, 1}, -9, true},
        {"jog leave with record, write",
         {{EnterJoggingMode, 1}},
         Fail::Write,
         kSelectionRequest,
         {EnterJoggingMode, 0},
         -10,
         true},
        {"jog leave, read", {}, Fail::Read, kActiveModeStatus, {EnterJoggingMode, 0}, -11, false},
        {"jog leave, write", {}, Fail::Write, kSelectionRequest, {EnterJoggingMode, 0}, -12, false},
        {"motion engine enter, read not queued", {}, Fail::Disconnected, 0, {EnterMotionEngineMode, 1}, -19, false},
        {"motion engine enter, read", {}, Fail::Read, kAmplifierEnable, {EnterMotionEngineMode, 1}, -20, false},
        {"motion engine enter again, clearing write",
         {{EnterMotionEngineMode, 1}},
         Fail::Write,
         kAmplifierEnable,
         {EnterMotionEngineMode, 1},
         -22,
         false},
        {"motion engine enter, setting write",
         {},
         Fail::Write,
         kAmplifierEnable,
         {EnterMotionEngineMode, 1},
         -24,
         false},
        {"motion engine leave, not queued", {}, Fail::Disconnected, 0, {EnterMotionEngineMode, 0}, -25, false},
        {"motion engine leave, write", {}, Fail::Write, kAmplifierEnable, {EnterMotionEngineMode, 0}, -26, false},
        {"PVT enter, write", {}, Fail::Write, kSelectionRequest, {EnterPVTMode, 1}, -33, false},
        {"PVT leave with record, write",
         {{EnterPVTMode, 1}},
         Fail::Write,
         kSelectionRequest,
         {EnterPVTMode, 0},
         -34,
         false},
        {"PVT leave, write", {}, Fail::Write, kSelectionRequest, {EnterPVTMode, 0}, -35, false},
        {"another mode", {}, Fail::None, 0, {7, 1}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig of its own for each case keeps refusals and saved records from reaching the next
        // one.
        SessionRig rig;
        ASSERT_TRUE(rig.Connect());
        for (const Step& s : c.before)
            ASSERT_EQ(rig.Session().EnterMode(s.mode, Configuration0, s.enter), 1);
        // The earlier steps must be finished before the refusal is installed, or their own
        // messages could be refused.
        ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
        switch (c.fail) {
        case Fail::None:
            break;
        case Fail::Read:
            RefuseReads(rig.Sim(), c.index);
            break;
        case Fail::Write:
            RefuseWrites(rig.Sim(), c.index);
            break;
        case Fail::Disconnected:
            // The link is dropped after the earlier steps, so the failure is that of queuing the
            // request, as in -19 and -25.
            rig.Session().Disconnect();
            break;
        }
        EXPECT_EQ(rig.Session().EnterMode(c.step.mode, Configuration0, c.step.enter), c.result);
        EXPECT_EQ(rig.Session().GetSavedModes().recordHeld, c.recordHeld);
    }
}

// The drive takes the motion engine on the rising edge of Drive_Control bit
// 4: a bit already set is sent cleared first.
TEST(ModeEntrySerial, MotionEngineBitRisesOnEveryEntry)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    // Reduces the received control words to bit 4, in order of receipt, so that an edge shows as 0
    // followed by 1.
    const auto bit4 = [&] {
        std::vector<int> bits;
        for (std::uint16_t w : rig.Sim().ReceivedControlWords())
            bits.push_back((w >> 4) & 1);
        return bits;
    };
    EXPECT_EQ(rig.Session().EnterMode(EnterMotionEngineMode, Configuration0, 1), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    // Kept as a copy: its length marks where the words of the second entry begin.
    const std::vector<int> first = bit4();
    ASSERT_FALSE(first.empty());
    // The last word is enough here, because the bit was not set by an earlier entry and no
    // clearing word is required.
    EXPECT_EQ(first.back(), 1);
    EXPECT_EQ(rig.Session().EnterMode(EnterMotionEngineMode, Configuration0, 1), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    std::vector<int> again = bit4();
    // Two more words are the least that can hold the edge; the check also keeps the erase below
    // within the vector.
    ASSERT_GE(again.size(), first.size() + 2);
    // Drops the words of the first entry, so the comparison sees the second one alone: exactly a
    // cleared bit, then a set one.
    again.erase(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(first.size()));
    EXPECT_EQ(again, (std::vector<int>{0, 1}));
    EXPECT_EQ(rig.Session().EnterMode(EnterMotionEngineMode, Configuration0, 0), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    EXPECT_EQ(bit4().back(), 0);
}

// PVT is entered with the fixed record: position around velocity around
// torque, no profiler, modifier and offset source 1, the interpolated
// command generator; the point streaming is prepared; leaving writes the
// saved record back.
TEST(ModeEntrySerial, PvtEnteredWithTheFixedRecord)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    // Switched off first, so that finding it on after the entry shows that the entry turned it on.
    rig.Session().Manager().SetQuickStatusMode(false);
    CDriveParameterStore& store = rig.Store();
    {
        // The store is shared, so it is changed under its lock; the braces release the lock before
        // EnterMode runs.
        std::lock_guard guard(store.StoreLock());
        // 2 << 1 | 1 << 4 is 0x14. The value differs from the fixed PVT record, so the write on
        // leaving can be told apart from the one on entry.
        store.activeModeStatus.activeModeWord = 0x0014;  // loops 2, profiler 1
        store.activeModeStatus.commandSourceWord = UseDrivesWaveformGenerator;
    }
    EXPECT_EQ(rig.Session().EnterMode(EnterPVTMode, Configuration1, 1), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    const auto request = rig.Sim().GetBlockImage(kSelectionRequest);
    ASSERT_TRUE(request.has_value());
    // Two 16-bit words are decoded below, which takes four bytes.
    ASSERT_GE(request->size(), 4u);
    // Words are sent low byte first: word(1) is byte 2 plus byte 3 shifted up by 8.
    const auto word = [&](std::size_t i) { return (*request)[2 * i] | (*request)[2 * i + 1] << 8; };
    // The terms are 0x1, 0x8, 0x10, 0x100 and 0x2000, which give 0x2119.
    EXPECT_EQ(word(0), 0x1 | 4 << 1 | 1 << 4 | 1 << 8 | 1 << 13);
    EXPECT_EQ(word(1), UseInterpolatedCommandGenerator);
    EXPECT_TRUE(rig.Session().Manager().IsQuickStatusMode());
    // The record cached above is now held and is what leaving must write back.
    EXPECT_TRUE(rig.Session().GetSavedModes().recordHeld);

    EXPECT_EQ(rig.Session().EnterMode(EnterPVTMode, Configuration1, 0), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    // A new image is fetched because the word helper still refers to the one taken on entry.
    const auto back = rig.Sim().GetBlockImage(kSelectionRequest);
    ASSERT_TRUE(back.has_value());
    // Both words of the seeded record must return, the mode word here and the command source after
    // it.
    EXPECT_EQ((*back)[0] | (*back)[1] << 8, 0x0014);
    EXPECT_EQ((*back)[2] | (*back)[3] << 8, UseDrivesWaveformGenerator);
    // The record is given up once it is written, so a later leave would not write it again.
    EXPECT_FALSE(rig.Session().GetSavedModes().recordHeld);
}

// Drive_Control_1: bit 3 plus, bit 4 minus, bits 5 and 6 the jog selection;
// a stop clears both directions and is still sent.
TEST(ModeEntrySerial, JoggingInTheSecondControlWord)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    // Expected values cover bits 3 to 6 together, so a wrong direction and a wrong selection both
    // fail the comparison.
    struct Case {
        int32_t direction;
        std::uint16_t selection;
        std::uint16_t bits;  // bits 3 to 6
    };
    // The selection is cut to two bits and shifted by 5: 1 gives 0x20, 2 gives 0x40, and 7 becomes
    // 3 and gives 0x60. A stop keeps its selection, so JogStop with 1 leaves 0x20. Direction 5 is
    // neither plus nor minus and sets no direction bit.
    const Case cases[] = {
        {JogPlus, 1, 0x08 | 0x20}, {JogStop, 1, 0x20},        {JogMinus, 2, 0x10 | 0x40},
        {JogStop, 0, 0x00},        {JogPlus, 7, 0x08 | 0x60}, {5, 0, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " selection " << c.selection);
        const std::size_t before = rig.Sim().ReceivedSecondControlWords().size();
        EXPECT_EQ(rig.Session().ActivateJogging(c.direction, c.selection), 1);
        ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
        const std::vector<std::uint16_t> words = rig.Sim().ReceivedSecondControlWords();
        // At least one new word must arrive, even for a stop; the last one decides.
        ASSERT_GT(words.size(), before);
        EXPECT_EQ(words.back() & 0x78, c.bits);
    }
    // The refusal is tested while the link is up: a refused write answers -2, and after the
    // disconnect the request cannot be sent and answers -1.
    RefuseWrites(rig.Sim(), kAmplifierEnable);
    EXPECT_EQ(rig.Session().ActivateJogging(JogPlus, 0), -2);
    rig.Session().Disconnect();
    EXPECT_EQ(rig.Session().ActivateJogging(JogPlus, 0), -1);
}

// Homing request (bit 5), quick stop (bit 6) and the bridge state (bit 0
// power, 10 and 11 the direction inhibits) in the words the drive receives.
TEST(ModeEntrySerial, ControlWordCommands)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    // The mask picks the bits a command is responsible for, so the rest of the word does not
    // affect the case.
    struct Case {
        const char* name;
        std::function<void(CDriveSession&)> command;
        std::uint16_t mask;
        std::uint16_t bits;
    };
    // Each start comes before its stop, so the stop has a set bit to clear. In the bridge rows bit
    // 0 set means power off, and a direction is allowed by inhibiting the other: plus only sets
    // bit 11, 0x0800, and minus only bit 10, 0x0400. Power off with both directions gives 0x0001,
    // with no inhibit.
    const Case cases[] = {
        {"homing start", [](CDriveSession& s) { s.ActivateHomingMethod(1); }, 0x20, 0x20},
        {"homing stop", [](CDriveSession& s) { s.ActivateHomingMethod(0); }, 0x20, 0x00},
        {"quick stop", [](CDriveSession& s) { s.EnableQuickStop(1); }, 0x40, 0x40},
        {"quick stop released", [](CDriveSession& s) { s.EnableQuickStop(0); }, 0x40, 0x00},
        {"power on, plus only", [](CDriveSession& s) { s.SetBridgeState(1, 1, 0); }, 0x0C01, 0x0800},
        {"power on, minus only", [](CDriveSession& s) { s.SetBridgeState(1, 0, 1); }, 0x0C01, 0x0400},
        {"power off, both", [](CDriveSession& s) { s.SetBridgeState(0, 1, 1); }, 0x0C01, 0x0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = rig.Sim().ReceivedControlWords().size();
        c.command(rig.Session());
        ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
        const std::vector<std::uint16_t> words = rig.Sim().ReceivedControlWords();
        // Each command sends a single word; a second one would fail here even if its bits were
        // right.
        ASSERT_EQ(words.size(), before + 1);
        EXPECT_EQ(words.back() & c.mask, c.bits);
    }
}

// The input switches: each P_H_A bit to its state and back, a round trip
// through the drive, and each set operation's answer for every option.
TEST(ModeEntrySerial, InputSwitches)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    // Puts a whole switch word into the cache under the store lock, without involving the drive,
    // so a test can start from a known pattern.
    const auto setCached = [&](std::uint32_t word) {
        std::lock_guard guard(store.StoreLock());
        store.driveConfigurationData.SetRawValue(kInputSwitchesId, word, UnitScalingTable{});
    };
    // Reads the raw word back under the same lock, which shows the bits a set operation did not
    // mean to touch.
    const auto cached = [&] {
        std::lock_guard guard(store.StoreLock());
        std::uint32_t word = 0;
        store.driveConfigurationData.GetRawValue(kInputSwitchesId, word);
        return word;
    };
    // Pairs one bit of the word with the session calls that read and change it, so the six
    // switches can share one loop.
    struct Bit {
        std::uint32_t bit;
        std::function<int32_t()> get;   // the state value read from the cache
        std::function<void(bool)> set;  // enable or disable through the option 0
    };
    // The three captures travel in one structure. Each capture setter therefore reads all three
    // from the cache first and changes its own, or the other two would be overwritten by the
    // zeroed structure.
    const Bit bits[] = {
        {0x01,
         [&] {
             CaptureStates s{};
             session.GetCaptureStates(UseCurrentValues, &s);
             return static_cast<int32_t>(s.CaptureOne);
         },
         [&](bool on) {
             CaptureStates s{};
             session.GetCaptureStates(UseCurrentValues, &s);
             s.CaptureOne = on ? CaptureEnable : CaptureDisable;
             session.SetCaptureStates(s, UseCurrentValues);
         }},
        {0x02,
         [&] {
             CaptureStates s{};
             session.GetCaptureStates(UseCurrentValues, &s);
             return static_cast<int32_t>(s.CaptureTwo);
         },
         [&](bool on) {
             CaptureStates s{};
             session.GetCaptureStates(UseCurrentValues, &s);
             s.CaptureTwo = on ? CaptureEnable : CaptureDisable;
             session.SetCaptureStates(s, UseCurrentValues);
         }},
        {0x04,
         [&] {
             CaptureStates s{};
             session.GetCaptureStates(UseCurrentValues, &s);
             return static_cast<int32_t>(s.CaptureThree);
         },
         [&](bool on) {
             CaptureStates s{};
             session.GetCaptureStates(UseCurrentValues, &s);
             s.CaptureThree = on ? CaptureEnable : CaptureDisable;
             session.SetCaptureStates(s, UseCurrentValues);
         }},
        {0x08,
         [&] {
             AuxiliaryEncoderIndexStates s{};
             session.GetAuxiliaryEncoderIndexState(UseCurrentValues, &s);
             return static_cast<int32_t>(s);
         },
         [&](bool on) {
             session.SetAuxiliaryEncoderIndexState(on ? AuxiliaryEncoderIndexEnable : AuxiliaryEncoderIndexDisable,
                                                   UseCurrentValues);
         }},
        {0x10,
         [&] {
             PwmInputStates s{};
             session.GetPwmInputState(UseCurrentValues, &s);
             return static_cast<int32_t>(s);
         },
         [&](bool on) { session.SetPwmInputState(on ? PwmInputEnable : PwmInputDisable, UseCurrentValues); }},
        {0x20,
         [&] {
             PwmDirectionStates s{};
             session.GetPwmDirectionState(UseCurrentValues, &s);
             return static_cast<int32_t>(s);
         },
         [&](bool on) {
             session.SetPwmDirectionState(on ? PwmDirectionEnable : PwmDirectionDisable, UseCurrentValues);
         }},
    };
    // Enabled values: the captures and the index are enabled at 0, the PWM
    // switches at 1.
    const int32_t enabledValue[] = {0, 0, 0, 0, 1, 1};
    for (std::size_t i = 0; i < std::size(bits); ++i) {
        SCOPED_TRACE(testing::Message() << "bit " << bits[i].bit);
        // The bit is set and the other five switches are clear; for bit 0x04 the word is 0xFFC4. A
        // getter looking at another switch's bit would give the wrong state.
        setCached(0xFFC0 | bits[i].bit);
        EXPECT_EQ(bits[i].get(), enabledValue[i]);
        // The opposite pattern, the bit clear among set ones: 0xFFFB for bit 0x04.
        setCached(0xFFFF & ~bits[i].bit);
        // The two states are 0 and 1, so the disabled value is one minus the enabled value.
        EXPECT_EQ(bits[i].get(), 1 - enabledValue[i]);
        // Back: a set changes its own bit only.
        bits[i].set(true);
        // The cache held all ones except this bit, so enabling it must give 0xFFFF.
        EXPECT_EQ(cached(), 0xFFFFu);
        bits[i].set(false);
        // Disabling must take out that bit alone; the upper ten bits, which are not switches, stay
        // set too.
        EXPECT_EQ(cached(), 0xFFFFu & ~bits[i].bit);
    }

    // A round trip through the drive: written with option 2, the cache
    // cleared, read back with option 1.
    setCached(0);
    // Captures one and three are enabled and two is not, which is 0x01 | 0x04 in the word.
    const CaptureStates captures{CaptureEnable, CaptureDisable, CaptureEnable};
    EXPECT_EQ(session.SetCaptureStates(captures, WriteValuesToTheDrive), 1);
    EXPECT_EQ(session.SetPwmInputState(PwmInputEnable, WriteValuesToTheDrive), 1);
    // With the cache at zero, the values found below can only have come from the drive.
    setCached(0);
    CaptureStates read{};
    EXPECT_EQ(session.GetCaptureStates(ReadValuesFromTheDrive, &read), 1);
    EXPECT_EQ(read.CaptureOne, CaptureEnable);
    EXPECT_EQ(read.CaptureTwo, CaptureDisable);
    EXPECT_EQ(read.CaptureThree, CaptureEnable);
    // 0x05 from the captures plus 0x10 from the PWM input. Reading the captures refreshes the
    // whole word, and the PWM write has kept the capture bits.
    EXPECT_EQ(cached(), 0x15u);

    // Each set operation's answers, options 0 to 4, connected, then option
    // 2 and 4 without a connection.
    struct Answers {
        const char* name;
        std::function<int32_t(DriveUpdateOptions)> set;
        int32_t connected[5];
        int32_t disconnectedWrite;
        int32_t disconnectedQueue;
    };
    // The PWM input differs from the others: it answers 1 for options 2 and 4, which write to the
    // drive, and 0 for 0, 1 and 3. Without a connection option 2 answers 0 throughout, while
    // option 4 still answers 1 for the PWM direction.
    const Answers answers[] = {
        {"captures",
         [&](DriveUpdateOptions o) { return session.SetCaptureStates(captures, o); },
         {1, 1, 1, 1, 1},
         0,
         0},
        {"index",
         [&](DriveUpdateOptions o) { return session.SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexEnable, o); },
         {1, 1, 1, 1, 1},
         0,
         0},
        {"PWM input",
         [&](DriveUpdateOptions o) { return session.SetPwmInputState(PwmInputEnable, o); },
         {0, 0, 1, 0, 1},
         0,
         0},
        {"PWM direction",
         [&](DriveUpdateOptions o) { return session.SetPwmDirectionState(PwmDirectionEnable, o); },
         {1, 1, 1, 1, 1},
         0,
         1},
    };
    for (const Answers& a : answers) {
        SCOPED_TRACE(a.name);
        for (int o = 0; o <= 4; ++o)
            EXPECT_EQ(a.set(static_cast<DriveUpdateOptions>(o)), a.connected[o]) << "option " << o;
    }
    // Installed after the loop above, so the refusal cannot affect the connected answers; a
    // refused read with option 1 answers 0.
    RefuseReads(rig.Sim(), 0xD0);
    PwmInputStates pwm{};
    EXPECT_EQ(session.GetPwmInputState(ReadValuesFromTheDrive, &pwm), 0);
    // Comes last because the checks before it need the link.
    session.Disconnect();
    for (const Answers& a : answers) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.set(WriteValuesToTheDrive), a.disconnectedWrite);
        EXPECT_EQ(a.set(WriteValuesToTheDriveDoNotVerify), a.disconnectedQueue);
    }
}

}  // namespace
