/*
 * Checks the settings records of a control board: its signal list and counts, firmware version,
 * motor type word and motion engine status. Most tests run a table in which each row builds a
 * fresh record, changes it and compares the outcome, so rows do not affect one another. The board
 * tests lean on signal identity: pointers are compared, not just kinds and indexes, because a
 * record may either own its signals or share those of another record.
 */
#include "ModelFixture.h"

#include "app/model/AnalogInput.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/DigitalInput.h"
#include "app/model/MotionEngineSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace qvx_drive;
using qvx_drive::test::GiveEverySignal;

namespace {

using SignalKey = std::pair<int32_t, int32_t>;

// Keeps the order of the list, so comparing with the expected keys also checks where a signal was
// appended.
std::vector<SignalKey> KeysOf(const ControlBoardSettings& board)
{
    std::vector<SignalKey> keys;
    for (const ControlSignal* signal : board.GetSignals())
        keys.emplace_back(signal->GetKind(), signal->GetIndex());
    return keys;
}

// Each row arranges a board, calls SetIoCount once and then looks at the list, the stored count,
// the ownership and the signals that were there before.
TEST(ControlBoardSettings, SetIoCountAppendsTheSignalsTheListLacks)
{
    struct Case {
        const char* name;
        std::function<void(ControlBoardSettings&)> arrange;
        int type;
        int32_t count;
        std::vector<SignalKey> expected;
    };
    // Types 0, 1, 2 and 3 make signals of kind 0, 1, 6 and 7. Missing indexes are appended in
    // rising order behind what is there: with input 1 present and count 3, the list becomes 1, 0,
    // 2. Code that needs index order cannot rely on the position in the list.
    const std::vector<Case> cases = {
        {"analog inputs 0 and 1", [](ControlBoardSettings&) {}, 0, 2, {{0, 0}, {0, 1}}},
        {"analog outputs", [](ControlBoardSettings&) {}, 1, 1, {{1, 0}}},
        {"digital outputs", [](ControlBoardSettings&) {}, 3, 3, {{7, 0}, {7, 1}, {7, 2}}},
        {"an input already there stays and is not made again",
         [](ControlBoardSettings& b) { b.AddSignal(std::make_unique<DigitalInput>(1)); },
         2,
         3,
         {{6, 1}, {6, 0}, {6, 2}}},
        {"a second call with the same count appends nothing",
         [](ControlBoardSettings& b) { b.SetIoCount(2, 2); },
         2,
         2,
         {{6, 0}, {6, 1}}},
        {"a larger count appends the rest",
         [](ControlBoardSettings& b) { b.SetIoCount(2, 1); },
         2,
         2,
         {{6, 0}, {6, 1}}},
        {"count 0 appends nothing", [](ControlBoardSettings&) {}, 0, 0, {}},
        {"a negative count appends nothing", [](ControlBoardSettings&) {}, 0, -3, {}},
        {"a type outside 0 to 3 is ignored", [](ControlBoardSettings&) {}, 4, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlBoardSettings board;
        c.arrange(board);
        // The pointers are taken before the call, to show below that the list grew at its end and
        // the old objects stayed in place.
        const std::vector<const ControlSignal*> before(board.GetSignals().begin(), board.GetSignals().end());
        board.SetIoCount(c.type, c.count);
        EXPECT_EQ(KeysOf(board), c.expected);
        // The count is stored as given, even 0 or -3, although neither makes a signal. A type
        // outside 0 to 3 stores nothing and reads back as 0.
        EXPECT_EQ(board.GetIoCount(c.type), c.type >= 0 && c.type < 4 ? c.count : 0);
        // A call with a valid type makes the board an owner even when it appends nothing, as with
        // count 0. An ignored type does not, while a signal added by hand does.
        EXPECT_EQ(board.OwnsSignals(), (c.type >= 0 && c.type < 4) || !before.empty());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(board.GetSignals()[i], before[i]) << "signal " << i << " was replaced";
    }
}

TEST(ControlBoardSettings, SetIoCountMakesTheKindOfEachType)
{
    ControlBoardSettings board;
    for (int type = 0; type < 4; ++type)
        board.SetIoCount(type, 1);
    // Listed in the order of types 0 to 3, so each kind here belongs to one SetIoCount call above.
    const std::array<int32_t, 4> kinds = {kSignalAnalogInput, kSignalAnalogOutput, kSignalDigitalInput,
                                          kSignalDigitalOutput};
    for (int32_t kind : kinds) {
        EXPECT_TRUE(board.HasSignalKind(kind)) << kind;
        ASSERT_NE(board.FindSignal(kind, 0), nullptr);
        // A count of 1 makes index 0 only; the count is not a highest index.
        EXPECT_EQ(board.FindSignal(kind, 1), nullptr);
    }
    EXPECT_FALSE(board.HasSignalKind(kSignalCaptureInput));
    // The digital input carries its preset wiring.
    const auto* input = dynamic_cast<const DigitalSignal*>(board.FindSignal(kSignalDigitalInput, 0));
    // Fatal, since the next line dereferences the result of the cast, which is null if the signal
    // is missing or of another class.
    ASSERT_NE(input, nullptr);
    // A digital input made by SetIoCount is already wired: assignment slot 0 of input 0 uses input
    // 0, with no SetAssignment call.
    EXPECT_EQ(input->FindAssignmentUsingInput(0), 0);
}

// The search returns the index of the capture that uses a digital input, or 3 when none of
// captures 0 to 2 does.
TEST(ControlBoardSettings, FindCaptureUsingInput)
{
    ControlBoardSettings board;
    // Makes inputs 0 to 5 the valid ones.
    board.SetIoCount(ControlBoardSettings::kIoDigitalInputs, 6);
    // Adds one capture with a single slot filled. Bit n of the mask stands for input n, so 1u << 2
    // means input 2, and several bits mean several inputs. The remaining assignment values are
    // left at 0, as this search is only about the mask.
    auto wire = [&](int index, int slot, uint32_t mask) {
        auto capture = std::make_unique<CaptureInput>(index);
        capture->SetAssignment(slot, mask, 0, 0, 0, 0);
        board.AddSignal(std::move(capture));
    };
    wire(0, 1, 1u << 2);                // capture 0 uses input 2 in its second slot
    wire(1, 0, (1u << 1) | (1u << 2));  // capture 1 uses inputs 1 and 2
    wire(2, 0, 1u << 4);                // the first capture 2 uses input 4
    wire(2, 0, 1u << 3);                // a second capture 2 is never looked at
    wire(0, 0, 1u << 6);                // input 6 is beyond the board's inputs

    struct Case {
        int input;
        int expected;
    };
    // Input 2 is wired to captures 0 and 1, and 0 is the answer. Input 3 is named only by the
    // second capture 2, so it counts as unused and gives 3, as do inputs 0 and 5, which no capture
    // names. Inputs beyond the board and negative ones give 3 too.
    const std::vector<Case> cases = {
        {2, 0}, {1, 1}, {4, 2}, {3, 3}, {0, 3}, {5, 3}, {6, 3}, {7, 3}, {-1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(board.FindCaptureUsingInput(c.input), c.expected) << "input " << c.input;
}

// Both resource counts 0 and 3 must be nonzero. One alone is not enough, and counts 1 and 2 play
// no part, as the row with 0, 5, 5, 0 shows.
TEST(ControlBoardSettings, HasMotionEngineStorageNeedsResourceCountsZeroAndThree)
{
    struct Case {
        std::array<int32_t, 4> counts;
        bool expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, false}, {{1, 0, 0, 0}, false}, {{0, 0, 0, 1}, false},
        {{0, 5, 5, 0}, false}, {{1, 0, 0, 1}, true},  {{2048, 0, 0, 512}, true},
    };
    for (const Case& c : cases) {
        ControlBoardSettings board;
        for (int i = 0; i < 4; ++i)
            board.SetResourceCount(i, c.counts[static_cast<std::size_t>(i)]);
        EXPECT_EQ(board.HasMotionEngineStorage(), c.expected) << c.counts[0] << " " << c.counts[3];
    }
}

// Follows one set of signals through sharing, refusal to share, and the end of the sharing record.
// The records live on the heap so that one can be ended while the other is still checked.
TEST(ControlBoardSettings, CopyFromSharesSignalsOnlyIntoARecordThatOwnsNone)
{
    auto drive = std::make_unique<ControlBoardSettings>();
    GiveEverySignal(*drive);
    drive->SetSerialNumber("SN-1");
    drive->SetResourceCount(0, 4);

    // Into a record without signals of its own: the same signal objects.
    auto edited = std::make_unique<ControlBoardSettings>();
    edited->CopyFrom(*drive);
    // Compares vectors of pointers, so this holds only if both records list the same objects. It
    // also means the source must outlive the record that shares its signals.
    EXPECT_EQ(edited->GetSignals(), drive->GetSignals());
    EXPECT_EQ(edited->GetSerialNumber(), "SN-1");
    EXPECT_EQ(edited->GetResourceCount(0), 4);
    EXPECT_FALSE(edited->OwnsSignals());
    EXPECT_TRUE(edited->Equals(*drive));
    EXPECT_TRUE(drive->Equals(*edited));

    // Into a record that owns signals: its own list stays, the rest is copied.
    ControlBoardSettings owner;
    // Setting a count makes this record an owner before the copy, and that alone decides that its
    // list is kept.
    owner.SetIoCount(0, 4);
    const std::vector<ControlSignal*> ownList = owner.GetSignals();
    owner.CopyFrom(*drive);
    EXPECT_EQ(owner.GetSignals(), ownList);
    EXPECT_EQ(owner.GetSerialNumber(), "SN-1");
    // The count of analog outputs came over from the drive, although the owner's list holds analog
    // inputs only. After such a copy the counts and the signals need not agree.
    EXPECT_EQ(owner.GetIoCount(1), 4);
    // Equal kinds and indexes, but other objects: not equal.
    EXPECT_FALSE(owner.Equals(*drive));

    // The sharing record ends without touching the drive's signals; a signal
    // it adds itself is its own and ends with it.
    edited->AddSignal(std::make_unique<AnalogInput>(9));
    // Ends the sharing record first. If it deleted signals it does not own, the lookups below
    // would read freed objects.
    edited.reset();
    ASSERT_NE(drive->FindSignal(kSignalEncoderInput, 1), nullptr);
    EXPECT_EQ(drive->FindSignal(kSignalEncoderInput, 1)->GetIndex(), 1);
    // The signal added to the sharing record went into that record's own list and never reached
    // the drive's.
    EXPECT_EQ(drive->FindSignal(kSignalAnalogInput, 9), nullptr);
}

// Each row starts from a copy that shares the drive's signals and so is equal at first, then makes
// one change that must break the equality.
TEST(ControlBoardSettings, EqualsComparesCountsSignalsAndSerialNumber)
{
    struct Case {
        const char* name;
        std::function<void(ControlBoardSettings&)> change;
    };
    const std::vector<Case> cases = {
        {"serial number", [](ControlBoardSettings& b) { b.SetSerialNumber("other"); }},
        {"an I/O count", [](ControlBoardSettings& b) { b.SetIoCount(3, 5); }},
        {"a resource count", [](ControlBoardSettings& b) { b.SetResourceCount(2, 1); }},
        {"a signal the other lacks", [](ControlBoardSettings& b) { b.AddSignal(std::make_unique<AnalogInput>(7)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlBoardSettings drive;
        drive.SetIoCount(0, 2);
        // Gets no count or signal before the copy, as an owning record would keep its own list and
        // fail the check for equality below.
        ControlBoardSettings edited;
        edited.CopyFrom(drive);
        ASSERT_TRUE(edited.Equals(drive));
        c.change(edited);
        EXPECT_FALSE(edited.Equals(drive));
    }
}

TEST(ControlBoardFirmwareSettings, SetVersionTextReadsTheNumbers)
{
    struct Case {
        std::string text;
        std::array<int32_t, 4> expected;
    };
    const std::vector<Case> cases = {
        {"V 7.3.1.5", {7, 3, 1, 0}},
        {"V7.3.1.5", {0, 0, 0, 0}},
        {"Rev 2.10.3", {2, 10, 0, 0}},
        {"Firmware 12.5", {12, 0, 0, 0}},
        {"Drive A 1.2.3.4.5.6", {1, 2, 3, 4}},
        {"V 1.x.3.4", {1, 0, 3, 0}},
        {"V 1..3.4", {1, 0, 3, 0}},
        {"V 99999999999.2.0", {0, 2, 0, 0}},
        {"no dots here", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"trailing 4.", {4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ControlBoardFirmwareSettings firmware;
        // Fills all four numbers with 9 first, so a number the second text leaves out must come
        // back as 0 and not as a leftover.
        firmware.SetVersionText("V 9.9.9.9.9");  // numbers of an earlier text do not stay
        firmware.SetVersionText(c.text);
        EXPECT_EQ(firmware.GetVersionText(), c.text);
        const std::array<int32_t, 4> numbers = {firmware.GetVersionNumber(0), firmware.GetVersionNumber(1),
                                                firmware.GetVersionNumber(2), firmware.GetVersionNumber(3)};
        EXPECT_EQ(numbers, c.expected) << '"' << c.text << '"';
    }
}

TEST(ControlBoardFirmwareSettings, CompareVersion)
{
    ControlBoardFirmwareSettings firmware;
    firmware.SetVersionText("V 7.3.1.5");  // 7, 3, 1, 0
    struct Case {
        std::array<int32_t, 4> version;
        int expected;
    };
    const std::vector<Case> cases = {
        {{7, 3, 1, 0}, 0}, {{7, 3, 1, 1}, -1}, {{7, 3, 0, 9}, 1}, {{7, 4, 0, 0}, -1},
        {{6, 9, 9, 9}, 1}, {{8, 0, 0, 0}, -1}, {{7, 2, 5, 0}, 1}, {{-1, 0, 0, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firmware.CompareVersion(c.version[0], c.version[1], c.version[2], c.version[3]), c.expected)
            << c.version[0] << "." << c.version[1] << "." << c.version[2] << "." << c.version[3];
}

// Each row changes one property of the source only, so a property left out of Equals fails the
// first check, and one left out of CopyFrom fails the second.
TEST(ControlBoardFirmwareSettings, EqualsAndCopyFrom)
{
    struct Case {
        const char* name;
        std::function<void(ControlBoardFirmwareSettings&)> change;
    };
    const std::vector<Case> cases = {
        {"text", [](ControlBoardFirmwareSettings& f) { f.SetVersionText("Rev 2.10.3"); }},
        {"network kind", [](ControlBoardFirmwareSettings& f) { f.SetNetworkKind(2); }},
        {"mode word", [](ControlBoardFirmwareSettings& f) { f.SetModeWord(3); }},
        {"missing feature", [](ControlBoardFirmwareSettings& f) { f.SetFeatureMissing(13); }},
        {"interface inputs", [](ControlBoardFirmwareSettings& f) { f.SetInterfaceInputCount(2); }},
        {"resource type 7", [](ControlBoardFirmwareSettings& f) { f.SetResourceCount(7, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlBoardFirmwareSettings source;
        ControlBoardFirmwareSettings target;
        c.change(source);
        EXPECT_FALSE(target.Equals(source));
        target.CopyFrom(source);
        EXPECT_TRUE(target.Equals(source));
        // The copied text is read again for its numbers.
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(target.GetVersionNumber(n), source.GetVersionNumber(n));
    }
    ControlBoardFirmwareSettings source;
    source.SetVersionText("Rev 2.10.3");
    ControlBoardFirmwareSettings target;
    target.CopyFrom(source);
    // The comparison works on the parsed numbers, so this shows that they came along with the
    // text.
    EXPECT_EQ(target.CompareVersion(2, 10, 0, 0), 0);
}

TEST(ControlBoardFirmwareSettings, ResourceTypesFeaturesAndModes)
{
    ControlBoardFirmwareSettings firmware;
    // Gives each type a different value, so a count stored under the wrong type would show when
    // read back.
    for (int type = -1; type <= 8; ++type)
        firmware.SetResourceCount(type, 100 + type);
    for (int type = -1; type <= 8; ++type) {
        // Only types 0, 1, 6 and 7 have storage. Setting another type is ignored, and reading it
        // gives 0.
        const bool kept = type == 0 || type == 1 || type == 6 || type == 7;
        EXPECT_EQ(firmware.GetResourceCount(type), kept ? 100 + type : 0) << type;
    }

    firmware.SetFeatureMissing(0);
    firmware.SetFeatureMissing(13);
    // Features are bits of a 32-bit mask, numbered 0 to 31. The numbers 32 and -1 are ignored, so
    // the mask stays at 1 + 8192 = 8193.
    firmware.SetFeatureMissing(32);
    firmware.SetFeatureMissing(-1);
    EXPECT_EQ(firmware.GetMissingFeatures(), (1u << 0) | (1u << 13));
    EXPECT_TRUE(firmware.LacksFeature(13));
    EXPECT_FALSE(firmware.LacksFeature(12));
    // A number outside the mask must be answered before shifting, as a shift by the width of the
    // type or more is undefined in C++.
    EXPECT_FALSE(firmware.LacksFeature(40));

    struct Mode {
        int32_t word;
        bool twoOrThree;
        bool zeroOrThree;
    };
    for (const Mode& m :
         std::vector<Mode>{{0, false, true}, {1, false, false}, {2, true, false}, {3, true, true}, {4, false, false}}) {
        // Replaces the word from the round before; the two predicates depend on its value as a
        // whole, so 4 satisfies neither.
        firmware.SetModeWord(m.word);
        EXPECT_EQ(firmware.IsModeTwoOrThree(), m.twoOrThree) << m.word;
        EXPECT_EQ(firmware.IsModeZeroOrThree(), m.zeroOrThree) << m.word;
    }
}

// The predicates are narrower than a plain bit test. Word 7 has bit 2 set and 11 has bit 3 set,
// yet neither is in its list, and 15 is in none: words whose two lowest bits are both set do not
// count.
TEST(CurrentLoopSettings, MotorTypeBits)
{
    const std::vector<int32_t> bit2 = {4, 5, 6, 12, 13, 14};
    const std::vector<int32_t> bit3 = {8, 9, 10, 12, 13, 14};
    auto contains = [](const std::vector<int32_t>& list, int32_t v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    // Runs past both ends on purpose. Word 20 has bit 2 set and -1 has every bit set, but both
    // predicates must be false for them.
    for (int32_t word = -1; word <= 20; ++word) {
        CurrentLoopSettings loop;
        loop.SetMotorType(word);
        EXPECT_EQ(loop.HasMotorTypeBit2(), contains(bit2, word)) << word;
        EXPECT_EQ(loop.HasMotorTypeBit3(), contains(bit3, word)) << word;
    }
}

// Ties each status number to its text and to four predicates. The predicates are not a partition:
// status 4 is idle and stopped at once, while 3, 7 and 15 satisfy none of them.
TEST(MotionEngineSettings, StatusTextsAndPredicates)
{
    struct Case {
        int32_t status;
        const char* text;
        bool idle;
        bool executing;
        bool paused;
        bool stopped;
    };
    // Statuses 6 and 10 share one text, so the text cannot be turned back into the number. Numbers
    // outside 0 to 15 give an empty text and false for all four predicates.
    const std::vector<Case> cases = {
        {0, "Disabled", false, false, false, false},
        {1, "Ready", true, false, false, false},
        {2, "Executing", false, true, false, false},
        {3, "Loading", false, false, false, false},
        {4, "Bad Program", true, false, false, true},
        {5, "Bad Parameter", false, false, false, true},
        {6, "Bad Function", false, false, false, true},
        {7, "Halting", false, false, false, false},
        {8, "Not Homed", false, false, false, true},
        {9, "Bridge Wrong", false, false, false, true},
        {10, "Bad Function", false, false, false, true},
        {11, "Fault On Test", false, false, false, true},
        {12, "Single Step", false, false, true, false},
        {13, "Break Point", false, false, true, false},
        {14, "Faulted", false, false, false, true},
        {15, "Aborted", false, false, false, false},
        {16, "", false, false, false, false},
        {-1, "", false, false, false, false},
    };
    for (const Case& c : cases) {
        MotionEngineSettings engine;
        engine.SetStatus(c.status);
        EXPECT_EQ(engine.GetStatusText(), c.text) << c.status;
        EXPECT_EQ(engine.IsIdle(), c.idle) << c.status;
        EXPECT_EQ(engine.IsExecuting(), c.executing) << c.status;
        EXPECT_EQ(engine.IsPaused(), c.paused) << c.status;
        EXPECT_EQ(engine.IsStopped(), c.stopped) << c.status;
    }
}

// The error state comes from the word set by SetEngineWordHigh alone, where any nonzero value
// tried here, 1 or 255, counts as an error. Status 14, "Faulted", does not affect it, so a caller
// that cares about both has to ask for both.
TEST(MotionEngineSettings, HasNoErrorReadsTheFourthWordOnly)
{
    struct Case {
        const char* name;
        std::function<void(MotionEngineSettings&)> set;
        bool noError;
    };
    const std::vector<Case> cases = {
        {"all zero", [](MotionEngineSettings&) {}, true},
        {"fourth word 255", [](MotionEngineSettings& e) { e.SetEngineWordHigh(255); }, false},
        {"fourth word 1", [](MotionEngineSettings& e) { e.SetEngineWordHigh(1); }, false},
        {"fifth word", [](MotionEngineSettings& e) { e.SetEngineWordLow(255); }, true},
        {"third word", [](MotionEngineSettings& e) { e.SetBoardValue18(1024); }, true},
        {"status", [](MotionEngineSettings& e) { e.SetStatus(14); }, true},
    };
    for (const Case& c : cases) {
        MotionEngineSettings engine;
        c.set(engine);
        EXPECT_EQ(engine.HasNoError(), c.noError) << c.name;
    }
}

}  // namespace
