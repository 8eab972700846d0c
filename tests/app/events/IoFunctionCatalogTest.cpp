/*
 * Checks the catalogue of drive events and input, output and capture functions in two ways: its
 * fixed content, and the flags that UpdateIoFunctionAvailability rewrites from a drive model and
 * its parameter access. The fixed tests walk the records and compare numbers, lookups and flags
 * with sets written out here. The update test runs each case against a fake parameter access,
 * first on a bare drive and then on the drive the case describes. The records are shared by the
 * whole process, so that test saves them beforehand and puts them back; otherwise the fixed tests
 * would depend on the order of running.
 */
#include "app/events/IoFunctionCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/model/CaptureInput.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "fakes/FakeParamTransfer.h"
#include "fakes/TestTransfers.h"

using namespace qvx_events;

namespace {

// The pointers lead into the catalogue itself, not to copies, so a write through one changes the
// record that lookups return. SavedFlags relies on this to restore the records.
std::vector<IoFunctionInfo*> AllRecords()
{
    std::vector<IoFunctionInfo*> all;
    for (int g = 0; g < kIoFunctionGroupCount; ++g) {
        const IoFunctionGroup& group = GetIoFunctionGroup(g);
        for (int i = 0; i < group.count; ++i)
            all.push_back(&group.records[i]);
    }
    return all;
}

// Both ends of a range belong to it: {1, 9} gives nine numbers and {39, 39} gives just 39.
// Overlapping ranges merge in the set, and a range whose low end is above its high end adds
// nothing.
std::set<int> Numbers(std::initializer_list<std::pair<int, int>> ranges)
{
    std::set<int> out;
    for (auto [low, high] : ranges)
        for (int n = low; n <= high; ++n)
            out.insert(n);
    return out;
}

// Pins the size of the catalogue and its split by kind, and sends each record's kind and number
// back through the lookup.
TEST(IoFunctionCatalog, RecordsKindsAndRanges)
{
    const std::vector<IoFunctionInfo*> all = AllRecords();
    EXPECT_EQ(all.size(), 119u);
    int counts[4] = {};
    std::set<std::pair<int, int>> seen;
    // Lowest and highest number for each kind, indexed by kind. The range may have gaps: the 77
    // events lie between 1 and 119 and the 23 input functions between 1 and 28, while the 18
    // output functions fill 0 to 17 completely.
    const int limits[4][2] = {{1, 119}, {1, 28}, {0, 17}, {0, 0}};
    for (const IoFunctionInfo* r : all) {
        // The kind indexes counts and limits below, so a value outside 0 to 3 has to end the test
        // here instead of reaching past the arrays.
        ASSERT_GE(r->kind, 0);
        ASSERT_LE(r->kind, 3);
        ++counts[r->kind];
        // The insert reports false for a pair already seen. A number has to be unique within its
        // kind only: 11 is both an event and an input function.
        EXPECT_TRUE(seen.insert({r->kind, r->number}).second) << r->name;
        EXPECT_GE(r->number, limits[r->kind][0]) << r->name;
        EXPECT_LE(r->number, limits[r->kind][1]) << r->name;
        // Compares addresses, so the lookup must hand out the catalogue's own record and not an
        // equal one.
        EXPECT_EQ(GetIoFunctionInfo(r->kind, r->number), r) << r->name;
    }
    // The four counts add up to the total above: 77 + 23 + 18 + 1 = 119. Adding a record means
    // changing the total, one count and perhaps a limit.
    EXPECT_EQ(counts[kDriveEvent], 77);
    EXPECT_EQ(counts[kInputFunction], 23);
    EXPECT_EQ(counts[kOutputFunction], 18);
    EXPECT_EQ(counts[kCaptureFunction], 1);
}

// Covers numbers without a record: 26 is a gap inside the event range, while 128, 29 and 18 lie
// above the highest event, input and output numbers. All of them must give null, so callers have
// to test the result.
TEST(IoFunctionCatalog, Lookups)
{
    EXPECT_EQ(GetEventInfo(26), nullptr);
    ASSERT_NE(GetEventInfo(60), nullptr);
    EXPECT_STREQ(GetEventInfo(60)->name, "Motion Engine Error");
    // The capture kind has a single record and its lookup ignores the number, so even -1 and 999
    // find it. Kind 4 is one past the last kind and gives null whatever the number.
    for (int number : {-1, 0, 5, 999}) {
        ASSERT_NE(GetIoFunctionInfo(kCaptureFunction, number), nullptr);
        EXPECT_STREQ(GetIoFunctionInfo(kCaptureFunction, number)->name, "High Speed Capture");
        EXPECT_EQ(GetIoFunctionInfo(4, number), nullptr);
    }
    EXPECT_EQ(GetEventInfo(128), nullptr);
    EXPECT_EQ(GetInputFunctionInfo(29), nullptr);
    EXPECT_EQ(GetOutputFunctionInfo(18), nullptr);
}

// Compares six flags of every record with a rule, in both directions: a flag set on a record
// outside the expected set fails just as a missing one does. It needs the records in their
// starting state.
TEST(IoFunctionCatalog, StaticFlagSets)
{
    const std::set<int> statusEvents = [] {
        std::set<int> out;
        for (const IoFunctionInfo* r : AllRecords())
            if (r->kind == kDriveEvent && (r->number < 80 || r->number > 86))
                out.insert(r->number);
        return out;
    }();
    const std::set<int> basic{3, 4, 18, 23, 50, 52, 55, 58, 59, 66, 68, 69, 70};
    // Event 60's advanced flag is rewritten at run time; it starts set.
    const std::set<int> advanced =
        Numbers({{1, 9}, {13, 14}, {16, 20}, {23, 25}, {32, 37}, {39, 39}, {43, 44}, {48, 60}, {64, 70}});
    // Differs from the advanced set in two events: 38 is counted without being advanced, and 60 is
    // advanced without being counted.
    const std::set<int> counted =
        Numbers({{1, 9}, {13, 14}, {16, 20}, {23, 25}, {32, 39}, {43, 44}, {48, 59}, {64, 70}});
    const std::set<int> inputEvents{2, 3, 4, 13, 39, 52, 61};

    // The member pointer lets one loop check all six flags; the function says for which records
    // that flag must be set.
    struct Row {
        const char* flag;
        uint8_t IoFunctionInfo::*member;
        std::function<bool(const IoFunctionInfo&)> expected;
    };
    // The returned function keeps a reference to the set, not a copy. The sets must therefore
    // outlive the rows, as the locals above do; a temporary passed here would leave a dangling
    // reference.
    const auto isEventIn = [](const std::set<int>& set) {
        return [&set](const IoFunctionInfo& r) { return r.kind == kDriveEvent && set.count(r.number) != 0; };
    };
    const Row rows[] = {
        {"status list", &IoFunctionInfo::statusList, isEventIn(statusEvents)},
        {"basic event", &IoFunctionInfo::basicEvent, isEventIn(basic)},
        {"advanced event", &IoFunctionInfo::advancedEvent, isEventIn(advanced)},
        {"fault counter", &IoFunctionInfo::faultCounter, isEventIn(counted)},
        {"input assignable", &IoFunctionInfo::inputAssignable,
         [&](const IoFunctionInfo& r) {
             // Input and capture functions can all be assigned to an input, but among the events
             // just the seven in inputEvents can.
             return r.kind == kInputFunction || r.kind == kCaptureFunction ||
                    (r.kind == kDriveEvent && inputEvents.count(r.number) != 0);
         }},
        {"output assignable", &IoFunctionInfo::outputAssignable,
         [](const IoFunctionInfo& r) { return r.kind == kDriveEvent || r.kind == kOutputFunction; }},
    };
    // This set is built from the catalogue itself, so its size is pinned separately: 77 events
    // less the seven numbered 80 to 86 leaves 70.
    EXPECT_EQ(statusEvents.size(), 70u);
    for (const Row& row : rows) {
        for (const IoFunctionInfo* r : AllRecords())
            EXPECT_EQ(r->*row.member != 0, row.expected(*r)) << row.flag << ": " << r->name;
    }
    // Before any update every record counts as available. A test that ran an update without
    // restoring the records would make this fail.
    for (const IoFunctionInfo* r : AllRecords())
        EXPECT_EQ(r->available, 1) << r->name;
}

// The run-time flags of every record, to put back after a test changes them.
class SavedFlags {
public:
    // Copies each whole record next to its address, so whichever field an update changes is
    // covered. It must be built before the first update, or it would save flags that are already
    // changed.
    SavedFlags()
    {
        for (IoFunctionInfo* r : AllRecords())
            m_saved.push_back({r, *r});
    }
    // Runs also when an ASSERT leaves the test early, so a failing case does not pass its flags on
    // to the next one.
    ~SavedFlags()
    {
        for (auto& [record, copy] : m_saved)
            *record = copy;
    }

private:
    std::vector<std::pair<IoFunctionInfo*, IoFunctionInfo>> m_saved;
};

// One record's expected availability. The kind is written as a plain number in the cases: {0, 60,
// true} means event 60 is available, {2, 1, false} that output function 1 is not.
struct Expect {
    int kind;
    int number;
    bool available;
};

// One drive and the flags it must lead to. The available list is a selection, and records left out
// of it are not checked; notOutputAssignable is complete, since the test looks at all events.
struct UpdateCase {
    const char* name;
    std::function<void(qvx_drive::DriveModel&, qvx_test::FakeParamTransfer&)> setUp;
    std::vector<Expect> available;
    // Events whose output-assignable flag must read false (all other events true).
    std::set<int> notOutputAssignable;
    // Event 60's advanced flag after the update.
    bool engineErrorAdvanced = false;
};

// A drive with everything: commutated motor, motion engine and limit
// switches, all capture units, the recoveries of event 60, every output
// parameter.
void DriveWithCaptures(qvx_drive::DriveModel& model, qvx_test::FakeParamTransfer& access, int units)
{
    model.GetPowerStage().GetMotor().SetCommutated(1);
    // Takes back the mask that the test set for its first update, so no feature is missing. Cases
    // that need a gap add it afterwards with SetFeatureMissing.
    model.GetControlBoard().GetFirmware().SetMissingFeatures(0);
    // This option byte decides between two records: while it is set, event 61 is expected to be
    // available and input function 13 not. The RecoveriesClear case turns it off and expects the
    // opposite.
    model.GetMonitoring().GetEventActions().GetEntry(60)->SetOptionByte(5, true);
    // Units are numbered from 0, so a count of 3 adds units 0, 1 and 2, a count of 1 adds unit 0
    // alone, and 0 adds none. The board takes ownership of each signal.
    for (int unit = 0; unit < units; ++unit)
        model.GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::CaptureInput>(unit));
    // The four parameters behind the output-assignable flags that an update can clear. The last
    // four cases each withdraw one of them.
    for (int code : {0x110065, 0x110066, 0x110067, 0x11006A})
        access.Define(code, 0);
}

// Starting point for most cases, which then remove one thing. A set-up must call it first, because
// it would overwrite an earlier change to the features, the motor or the option byte.
void FullDrive(qvx_drive::DriveModel& model, qvx_test::FakeParamTransfer& access)
{
    DriveWithCaptures(model, access, 3);
}

class UpdateAvailability : public ::testing::TestWithParam<UpdateCase> {};

// Runs the update twice in one test: the first run brings the flags to a known low state, the
// second has to derive the expected ones from the case's drive.
TEST_P(UpdateAvailability, Flags)
{
    const UpdateCase& c = GetParam();
    SavedFlags saved;
    qvx_test::ScopedRecordingTransfers transfers;
    qvx_test::FakeParamTransfer access;
    qvx_drive::DriveModel driveValues;
    qvx_drive::DriveModel edited;
    // Declared after the access and the two models it points to, so it is destroyed before them.
    qvx_drive::TransferManager manager(&access, &driveValues, &edited);
    // Run once on a drive that lacks everything, so that every flag the
    // case expects set must be set by the update itself.
    driveValues.GetControlBoard().GetFirmware().SetMissingFeatures(0xFFFFFFFFu);
    UpdateIoFunctionAvailability(manager);
    // The set-up receives the drive's values and the parameter access but not the edited model,
    // which stays as built. The expected flags therefore have to follow from the drive's side.
    c.setUp(driveValues, access);
    UpdateIoFunctionAvailability(manager);

    const std::vector<int> created = transfers.Created();
    // These four numbers must be among the transfers created during the two updates. Their order
    // and any further ones are left open.
    for (int cls : {16, 26, 9, 8})
        EXPECT_NE(std::find(created.begin(), created.end(), cls), created.end()) << cls;
    for (const Expect& e : c.available) {
        const IoFunctionInfo* r = GetIoFunctionInfo(e.kind, e.number);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->available != 0, e.available) << r->name;
    }
    // Looks at all events, so losing a parameter must clear the flag of the listed event and leave
    // the others set. Records of the other kinds are skipped.
    for (const IoFunctionInfo* r : AllRecords()) {
        if (r->kind == kDriveEvent) {
            EXPECT_EQ(r->outputAssignable != 0, c.notOutputAssignable.count(r->number) == 0) << r->name;
        }
    }
    // Event 60 is the one whose advanced flag follows the drive; event 55 is checked beside it and
    // must keep its flag in all cases.
    EXPECT_EQ(GetEventInfo(60)->advancedEvent != 0, c.engineErrorAdvanced);
    EXPECT_EQ(GetEventInfo(55)->advancedEvent, 1);
}

// The case name becomes part of the test name through the function at the end, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Catalog, UpdateAvailability,
                         ::testing::Values(UpdateCase{"Everything",
                                                      FullDrive,
                                                      {{0, 60, true},
                                                       {0, 61, true},
                                                       {1, 13, false},
                                                       {0, 114, true},
                                                       {2, 0, true},
                                                       {2, 1, true},
                                                       {0, 40, true},
                                                       {0, 41, true},
                                                       {0, 42, true},
                                                       {1, 25, true},
                                                       {1, 27, true},
                                                       {3, 0, true},
                                                       {0, 50, true},
                                                       {0, 10, true}},
                                                      {},
                                                      true},
                                           UpdateCase{"NoMotionEngine",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          FullDrive(m, a);
                                                          // Events 60 and 61 go, but the advanced flag of 60
                                                          // stays set because it follows the option byte and
                                                          // not the event's availability. Input function 13
                                                          // stays unavailable for the same reason: the byte is
                                                          // still set.
                                                          m.GetControlBoard().GetFirmware().SetFeatureMissing(12);
                                                      },
                                                      {{0, 60, false},
                                                       {0, 61, false},
                                                       {0, 114, false},
                                                       {0, 115, false},
                                                       {0, 117, false},
                                                       {0, 118, false},
                                                       {0, 119, false},
                                                       {1, 13, false},
                                                       {0, 12, true},
                                                       {1, 11, true},
                                                       {1, 12, true},
                                                       {1, 14, true},
                                                       {1, 18, true},
                                                       {2, 0, true}},
                                                      {},
                                                      true},
                                           UpdateCase{
                                               "RecoveriesClear",
                                               [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                   FullDrive(m, a);
                                                   // With the motion engine still present, event 60
                                                   // stays available and loses just its advanced flag,
                                                   // while event 61 gives way to input function 13.
                                                   m.GetMonitoring().GetEventActions().GetEntry(60)->SetOptionByte(
                                                       5, false);
                                               },
                                               {{0, 60, true}, {0, 61, false}, {1, 13, true}},
                                               {},
                                               false},
                                           UpdateCase{"NoLimitSwitches",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          FullDrive(m, a);
                                                          // Takes away output functions 0 and 1. Output
                                                          // function 2 and event 60 are listed to show that
                                                          // the loss does not spread.
                                                          m.GetControlBoard().GetFirmware().SetFeatureMissing(13);
                                                      },
                                                      {{2, 0, false}, {2, 1, false}, {2, 2, true}, {0, 60, true}},
                                                      {},
                                                      true},
                                           UpdateCase{"CaptureUnitAOnly",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          // With unit 0 alone, event 40, input function 25 and
                                                          // the capture record remain; events 41 and 42 and
                                                          // input functions 26 and 27 need the further units.
                                                          DriveWithCaptures(m, a, 1);
                                                      },
                                                      {{0, 40, true},
                                                       {1, 25, true},
                                                       {3, 0, true},
                                                       {0, 41, false},
                                                       {0, 42, false},
                                                       {1, 26, false},
                                                       {1, 27, false}},
                                                      {},
                                                      true},
                                           UpdateCase{"NoCaptureUnit",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          // Without a unit the capture record goes too,
                                                          // although its lookup still finds it: unavailable
                                                          // records stay in the catalogue with their flag
                                                          // cleared.
                                                          DriveWithCaptures(m, a, 0);
                                                      },
                                                      {{0, 40, false},
                                                       {0, 41, false},
                                                       {0, 42, false},
                                                       {1, 25, false},
                                                       {1, 26, false},
                                                       {1, 27, false},
                                                       {3, 0, false}},
                                                      {},
                                                      true},
                                           UpdateCase{"NotCommutated",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          FullDrive(m, a);
                                                          // Seven events depend on a commutated motor. Event
                                                          // 52 and input function 19 do not, although 52 sits
                                                          // between events that do.
                                                          m.GetPowerStage().GetMotor().SetCommutated(0);
                                                      },
                                                      {{0, 50, false},
                                                       {0, 53, false},
                                                       {0, 54, false},
                                                       {0, 10, false},
                                                       {0, 11, false},
                                                       {0, 15, false},
                                                       {0, 51, false},
                                                       {1, 19, true},
                                                       {0, 52, true}},
                                                      {},
                                                      true},
                                           UpdateCase{"No0x110067",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          FullDrive(m, a);
                                                          // A missing output parameter leaves the event
                                                          // available and clears its output-assignable flag
                                                          // alone. The pairs in this and the next three cases
                                                          // are 0x110067 with event 59, 0x11006A with 29,
                                                          // 0x110065 with 96 and 0x110066 with 99.
                                                          a.SetAvailable(0x110067, false);
                                                      },
                                                      {{0, 59, true}},
                                                      {59},
                                                      true},
                                           UpdateCase{"No0x11006A",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          FullDrive(m, a);
                                                          a.SetAvailable(0x11006A, false);
                                                      },
                                                      {{0, 29, true}},
                                                      {29},
                                                      true},
                                           UpdateCase{"No0x110065",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          FullDrive(m, a);
                                                          a.SetAvailable(0x110065, false);
                                                      },
                                                      {{0, 96, true}},
                                                      {96},
                                                      true},
                                           UpdateCase{"No0x110066",
                                                      [](qvx_drive::DriveModel& m, qvx_test::FakeParamTransfer& a) {
                                                          FullDrive(m, a);
                                                          a.SetAvailable(0x110066, false);
                                                      },
                                                      {{0, 99, true}},
                                                      {99},
                                                      true}),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

}  // namespace
