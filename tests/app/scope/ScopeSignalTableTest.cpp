// The oscilloscope's signal table against the recording fake of IPellix and a
// drive-values model: the first build and later refreshes, the availability
// of every group of signals, the bi-quad and pre-filtered reference rows,
// and the presets' copy rules.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakePellix.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/EncoderInput.h"
#include "app/scope/ScopeChannelList.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSignalTable.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"

namespace {

using kv_scope::ScopeDrive;
using kv_scope::ScopeUnitLabels;

// Drives the signal table's build and update functions, and the preset copy rules, against a fake
// drive whose answers each test scripts. The fixture holds one table, its built flag, the unit
// labels and the drive description; Build and Update pass them on, so their state carries over
// from call to call within a test. A test usually builds first, changes an answer or a drive
// field, updates, and then reads the rows. The preset fixture adds three slots of its own on top
// of a table already built and updated.
FakePellix::Answer Value(int64_t value)
{
    FakePellix::Answer answer;
    answer.value = value;
    return answer;
}

// Parameter code whose integer answer decides whether row 7 exists and what it is called.
constexpr int32_t kMotorType = 0x2D0004;

// Starts each test with a fresh fake, an empty table and a fixed set of unavailable codes, so a
// test scripts only what differs from that.
class ScopeSignalTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running with a null fake.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // The same object under its concrete type, for scripting answers; the reference is held by
        // pellix, so this pointer must not be released.
        fake = static_cast<FakePellix*>(pellix.p);
        drive.pellix = pellix.p;
        drive.driveValues = &model;
        // Every code is offered (the fake's default) but these.
        for (int32_t code : {0x2000B, 0x7B0000, 0x340007})
            fake->SetResult("IsAvailable", code, 0);
        // The baseline is loop configuration 0 with control loop configuration 2; the bi-quad test
        // changes both.
        SetActiveMode(0, 2);
    }
    // The flag decides what this does: while it is false the rows are filled for the first time,
    // afterwards a call only refreshes them.
    void Build() { kv_scope::BuildScopeSignalTable(table, built, labels, drive); }
    void Update() { kv_scope::UpdateScopeSignalAvailability(table, labels, drive); }
    std::vector<int32_t> Available()
    {
        std::vector<int32_t> ids;
        for (const auto& [id, row] : table) {
            if (row.available)
                ids.push_back(id);
        }
        return ids;
    }
    // False for a missing row as well as for one not offered; the count comes first because at()
    // throws on an unknown id. Tests that need to tell the two apart check the count themselves.
    bool IsAvailable(int32_t id) { return table.count(id) != 0 && table.at(id).available; }
    // Hands the fake the structure as raw bytes of exactly its size; the other fields stay zero
    // from the value initialisation.
    void SetActiveMode(int loop, int configuration)
    {
        ActiveDriveMode mode{};
        mode.LoopConfiguration = static_cast<LoopConfigurations>(loop);
        mode.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>(configuration);
        FakePellix::Answer answer;
        answer.result = 1;
        answer.bytes.resize(sizeof mode);
        std::memcpy(answer.bytes.data(), &mode, sizeof mode);
        fake->SetAnswer("GetActiveDriveMode", answer);
    }
    // Sets the answer for one parameter code only; other codes keep theirs.
    void SetInt(int32_t code, int64_t value) { fake->SetAnswer("GetParameterValueInt", code, Value(value)); }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    qvx_drive::DriveModel model;
    ScopeSignalMap table;
    bool built = false;
    // In order, the unit of the velocity rows such as 1, of row 7, of the position rows such as
    // 48, and of row 34.
    ScopeUnitLabels labels{"rpm", "N-m", "deg", "C"};
    ScopeDrive drive;
};

TEST_F(ScopeSignalTableTest, TheFirstBuildFillsTheRowsAndTheMotorTypeDecidesRowSeven)
{
    struct Case {
        // The names expected after the first build and after a refresh; null means that there is
        // no row 7 at all.
        int motorType;
        const char* first;
        const char* refreshed;
    };
    const Case cases[] = {{0, "Torque Measured", "Torque Measured"},
                          {2, "Torque Measured", "Torque Measured"},
                          {4, "Torque Measured", "Torque Measured"},
                          {3, "Force Measured", "Motor Force Measured"},
                          {5, "Force Measured", "Motor Force Measured"},
                          {6, nullptr, nullptr},
                          {7, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motorType);
        // Emptying the table is not enough: the flag must go back to false too, or the next Build
        // would be a refresh.
        table.clear();
        built = false;
        SetInt(kMotorType, c.motorType);
        Build();
        EXPECT_TRUE(built);
        EXPECT_EQ(table.count(7), c.first != nullptr ? 1u : 0u);
        if (c.first != nullptr) {
            EXPECT_EQ(table.at(7).name, c.first);
            EXPECT_EQ(table.at(7).unitText, "Amps");
            // A row carries two units that need not agree: its own text says "Amps" while the
            // scale uses the user's label.
            EXPECT_EQ(table.at(7).scale.GetUnit(), "N-m");
            EXPECT_EQ(table.at(7).unitKind, 1);
            EXPECT_EQ(table.at(7).traceSelector, 4);
            EXPECT_EQ(table.at(7).category, 0x100u);
        }
        // The second call finds the flag set and takes the refresh path, where types 3 and 5
        // change the name to "Motor Force Measured".
        Build();
        EXPECT_EQ(table.count(7), c.first != nullptr ? 1u : 0u);
        if (c.refreshed != nullptr) {
            EXPECT_EQ(table.at(7).name, c.refreshed);
        }
    }
    // The rows as the table gives them: 94 fixed rows and row 74 with the
    // deadband; motor type 7 has no row 7.
    EXPECT_EQ(table.size(), 95u);
    // These rows come from the last case, motor type 7.
    const ScopeChannel& bus = table.at(19);
    EXPECT_EQ(bus.name, "DC Bus Voltage");
    EXPECT_EQ(bus.unitText, "Amps");
    EXPECT_EQ(bus.scale.GetStepText(), "100  Volts");
    EXPECT_EQ(bus.traceSelector, 51);
    EXPECT_TRUE(bus.singleWord);
    // A "k" stands where the step text above has its second blank.
    EXPECT_EQ(table.at(32).scale.GetStepText(), "2 kcnt");
    EXPECT_EQ(table.at(52).unitText, "deg");
    EXPECT_EQ(table.at(1).scale.GetUnit(), "rpm");
    EXPECT_FALSE(table.at(1).singleWord);
    EXPECT_TRUE(table.at(75).hidden);
    EXPECT_TRUE(table.at(76).hidden);
    EXPECT_FALSE(table.at(9).hidden);
    // The ids have gaps, so the row count of 95 is not the highest id.
    for (int32_t unused : {5, 8, 27, 35, 45, 78, 79, 80, 90, 95})
        EXPECT_EQ(table.count(unused), 0u) << unused;
}

TEST_F(ScopeSignalTableTest, LaterBuildsFollowTheUserUnitsOnlyInTheirRows)
{
    Build();
    // Changed between the two builds, so a row still showing an old label was not touched by the
    // refresh.
    labels = {"mm/s", "kN", "mm", "F"};
    Build();
    for (int32_t id : {1, 2, 3, 4, 6})
        EXPECT_EQ(table.at(id).scale.GetUnit(), "mm/s") << id;
    for (int32_t id : {48, 49, 50, 53})
        EXPECT_EQ(table.at(id).scale.GetUnit(), "mm") << id;
    EXPECT_EQ(table.at(34).scale.GetUnit(), "F");
    EXPECT_EQ(table.at(7).scale.GetUnit(), "kN");
    EXPECT_EQ(table.at(7).unitText, "") << "the refreshed row starts from the defaults";
    // Rows the refresh leaves alone keep the first build's labels.
    for (int32_t id : {102, 103})
        EXPECT_EQ(table.at(id).scale.GetUnit(), "rpm") << id;
    for (int32_t id : {104, 105, 106, 107})
        EXPECT_EQ(table.at(id).scale.GetUnit(), "deg") << id;
    // The user's position unit is "mm" by now, yet this row keeps the text of the first build.
    EXPECT_EQ(table.at(52).unitText, "deg");
}

TEST_F(ScopeSignalTableTest, AnalogOutputsAndInputsByTheirCounts)
{
    Build();
    struct Case {
        int outputs;
        int inputs;
        std::vector<int32_t> expected;  // among 17, 18, 23 to 26
    };
    // Outputs open rows from 17 up and inputs rows from 23 up: 2/3 gives 17, 18 and 23 to 25. Five
    // inputs still give just the four rows, but 3 outputs or 6 inputs give none. As 3/6 comes
    // after cases with open rows, it also shows that each update clears the old marks.
    const Case cases[] = {{1, 5, {17, 23, 24, 25, 26}}, {2, 3, {17, 18, 23, 24, 25}},
                          {0, 4, {23, 24, 25, 26}},     {3, 6, {}},
                          {2, 1, {17, 18, 23}},         {1, 2, {17, 23, 24}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outputs) + "/" + std::to_string(c.inputs));
        fake->SetResult("GetNumberOfAnalogOutputs", c.outputs);
        fake->SetResult("GetNumberOfAnalogInputs", c.inputs);
        Update();
        std::vector<int32_t> io;
        // In ascending order, as the expected lists are, because the vectors are compared element
        // by element.
        for (int32_t id : {17, 18, 23, 24, 25, 26}) {
            if (IsAvailable(id))
                io.push_back(id);
        }
        EXPECT_EQ(io, c.expected);
    }
}

TEST_F(ScopeSignalTableTest, OneOfTheTwoPhaseAngleRowsAndTheTestRowsOnlyInTheEngineeringMode)
{
    Build();
    Update();
    EXPECT_TRUE(IsAvailable(30));
    EXPECT_FALSE(IsAvailable(31));
    // The fixture answers 0 for this code, which gives row 30; answering 1 swaps it for row 31, so
    // exactly one of the two is offered at a time.
    fake->SetResult("IsAvailable", 0x2000B, 1);
    Update();
    EXPECT_FALSE(IsAvailable(30));
    EXPECT_TRUE(IsAvailable(31));
    EXPECT_EQ(table.at(31).scale.GetStepText(), "100  Degrees");

    const std::vector<int32_t> tests = {33, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47,
                                        69, 70, 71, 82, 83, 84, 85, 86, 87, 88, 89};
    for (int32_t id : tests) {
        // The rows exist even outside the engineering mode; only their availability is held back.
        ASSERT_EQ(table.count(id), 1u) << id;
        EXPECT_FALSE(IsAvailable(id)) << id;
    }
    drive.engineeringMode = true;
    Update();
    for (int32_t id : tests)
        EXPECT_TRUE(IsAvailable(id)) << id;

    // The remaining groups follow their codes.
    EXPECT_FALSE(IsAvailable(108));
    EXPECT_FALSE(IsAvailable(65));
    EXPECT_TRUE(IsAvailable(64));
    // Two codes are switched on and a third off before a single update, so rows must turn both
    // ways in the same pass.
    fake->SetResult("IsAvailable", 0x7B0000, 1);
    fake->SetResult("IsAvailable", 0x340007, 1);
    fake->SetResult("IsAvailable", 0x3B0000, 0);
    Update();
    EXPECT_TRUE(IsAvailable(108));
    EXPECT_TRUE(IsAvailable(68));
    EXPECT_FALSE(IsAvailable(50));
    EXPECT_FALSE(IsAvailable(106));
    // Sine and cosine need the option code as well.
    EXPECT_FALSE(IsAvailable(72));
    // Nothing else changes before the next update, so the flag alone was what held rows 72 and 77
    // back.
    drive.optionCode2Or3 = true;
    Update();
    EXPECT_TRUE(IsAvailable(72));
    EXPECT_TRUE(IsAvailable(77));
}

TEST_F(ScopeSignalTableTest, TheModelDecidesTheAuxiliaryFeedbackAndTheThermistor)
{
    Build();
    Update();
    EXPECT_FALSE(IsAvailable(52));
    EXPECT_FALSE(IsAvailable(107));
    EXPECT_TRUE(IsAvailable(96));
    // The board takes ownership of the input. Together with the missing feature below, it moves
    // the rows in opposite directions: 52 and 107 appear and 96 goes.
    model.GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::EncoderInput>(1));
    model.GetControlBoard().GetFirmware().SetFeatureMissing(11);
    Update();
    EXPECT_TRUE(IsAvailable(52));
    EXPECT_TRUE(IsAvailable(107));
    EXPECT_FALSE(IsAvailable(96));
}

TEST_F(ScopeSignalTableTest, PreFilteredReferencesTakeTheBiquadInputOfTheirLowestBit)
{
    Build();
    struct Case {
        int32_t mask;
        bool available;
        int32_t selector;
    };
    // The selector is 119 plus twice the number of the lowest set bit: 0x24 has bits 2 and 5, so
    // bit 2 gives 123; 0x01 gives 119, and 0x20, bit 5, gives 129. An empty mask and 0x40, bit 6,
    // select nothing and leave the rows unavailable.
    const Case cases[] = {{0x24, true, 123}, {0x01, true, 119}, {0x20, true, 129}, {0, false, 0}, {0x40, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The three rows read their masks from separate codes, so all three get the case's value.
        for (int32_t code : {0x2F003B, 0x2F0038, 0x2F0034})
            SetInt(code, c.mask);
        Update();
        for (int32_t id : {97, 98, 99}) {
            EXPECT_EQ(IsAvailable(id), c.available) << id;
            // The selector of 0 in the last two cases is a filler and is not compared.
            if (c.available) {
                EXPECT_EQ(table.at(id).traceSelector, c.selector) << id;
            }
        }
    }
    // The loop ended with 0x40, which offers nothing, so row 97 needs a usable mask again before
    // its unit is checked.
    SetInt(0x2F003B, 0x24);
    Update();
    EXPECT_EQ(table.at(97).unitText, "deg");
    EXPECT_EQ(table.at(97).unitKind, 3);
    EXPECT_EQ(table.at(97).scale.GetUnit(), "deg");
    // Without the block, none of them.
    fake->SetResult("IsAvailable", 0x5D0000, 0);
    Update();
    EXPECT_FALSE(IsAvailable(97));
}

TEST_F(ScopeSignalTableTest, BiquadRowsTakeTheUnitAndKindOfTheFirstMaskHoldingTheirBit)
{
    Build();
    // Loop configuration 1: every mask code one higher.
    SetActiveMode(1, 2);
    SetInt(0x2F0052, 0x01);  // position
    SetInt(0x2F005A, 0x02);  // position (second code)
    // 0x05 is bits 0 and 2; with bit 0 already claimed, only bit 2, row 86, becomes "rpm".
    SetInt(0x2F0050, 0x05);  // velocity: bit 0 is the position's already
    SetInt(0x2F0056, 0x08);  // current
    SetInt(0x2F0054, 0x10);  // shared: configuration 2 gives it to the velocity
    Update();
    struct Expect {
        int32_t id;
        const char* unit;
        int32_t kind;
    };
    // Rows 84 to 89 stand for bits 0 to 5. Bits 0 and 1 come from the two position masks, bit 2
    // from the velocity, bit 3 from the current and bit 4 from the shared mask; bit 5 is in no
    // mask, so row 89 gets "-" and kind 0. The units are set although the engineering mode is off
    // and the rows are not offered.
    const Expect expected[] = {{84, "deg", 3},  {85, "deg", 3}, {86, "rpm", 2},
                               {87, "Amps", 1}, {88, "rpm", 2}, {89, "-", 0}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(table.at(e.id).unitText, e.unit);
        EXPECT_EQ(table.at(e.id).scale.GetUnit(), e.unit);
        EXPECT_EQ(table.at(e.id).unitKind, e.kind);
    }
    // Configuration 0 takes the stored drive mode's selection: 3 gives the
    // shared mask to the position.
    SetActiveMode(1, 0);
    DriveModeConfiguration stored{};
    stored.StoredDriveMode.ActiveModeSelect = PositionAroundTorque;
    FakePellix::Answer answer;
    answer.result = 1;
    answer.bytes.resize(sizeof stored);
    std::memcpy(answer.bytes.data(), &stored, sizeof stored);
    fake->SetAnswer("GetDriveModeConfiguration", answer);
    Update();
    // Bit 4 is still held by the shared mask alone, so row 88 goes from kind 2 to kind 3.
    EXPECT_EQ(table.at(88).unitKind, 3);
}

TEST_F(ScopeSignalTableTest, TheLimiterAndDeadBandInputsFollowTheDriveMode)
{
    // Set before the build, because row 74 already takes its kind from the state there; its unit
    // text stays empty until the first update.
    drive.driveModeState = 4;
    Build();
    ASSERT_EQ(table.count(74), 1u);
    EXPECT_EQ(table.at(74).unitText, "");
    EXPECT_EQ(table.at(74).unitKind, 3);
    Update();
    EXPECT_EQ(table.at(74).unitText, "deg");
    EXPECT_EQ(table.at(74).scale.GetStepText(), "1  deg");
    EXPECT_EQ(table.at(36).unitText, "deg");
    EXPECT_EQ(table.at(36).unitKind, 3);
    // The same rows are rewritten for each state: 1 turns the unit to "rpm" and the kind to 2.
    drive.driveModeState = 1;
    Update();
    EXPECT_EQ(table.at(74).unitText, "rpm");
    EXPECT_EQ(table.at(36).unitKind, 2);
    drive.driveModeState = 2;
    Update();
    EXPECT_EQ(table.at(36).unitText, "Amps");
    // Unit and kind are set separately: "Amps" comes with kind 0 here, while the current's bi-quad
    // row has it with kind 1.
    EXPECT_EQ(table.at(36).unitKind, 0);
    EXPECT_TRUE(IsAvailable(74));

    // A drive without the deadband has no row 74.
    ScopeSignalMap other;
    // A table and flag of their own, since the fixture's flag is already set and would lead to a
    // refresh instead of a first build.
    bool otherBuilt = false;
    fake->SetResult("IsAvailable", 0x540000, 0);
    kv_scope::BuildScopeSignalTable(other, otherBuilt, labels, drive);
    EXPECT_EQ(other.count(74), 0u);
}

TEST_F(ScopeSignalTableTest, AFailingCallStopsTheUpdateWhereItIs)
{
    Build();
    drive.engineeringMode = true;
    // A complete update first, so that row 37 is offered; finding it off after the failure then
    // proves that the marks were cleared.
    Update();
    fake->Fail("GetNumberOfAnalogInputs", E_FAIL);
    EXPECT_THROW(Update(), _com_error);
    // Cleared and the first steps marked; nothing after the failure.
    EXPECT_TRUE(IsAvailable(9));
    EXPECT_TRUE(IsAvailable(19));
    EXPECT_FALSE(IsAvailable(28));
    EXPECT_FALSE(IsAvailable(37));
    // A missing drive object is reported by the same exception type as a failing call.
    drive.pellix = nullptr;
    EXPECT_THROW(Update(), _com_error);
}

// ---------------------------------------------------------------- presets

class ScopePresetTest : public ScopeSignalTableTest {
protected:
    void SetUp() override
    {
        // The base must run first, as it creates the fake that Build and Update call.
        ScopeSignalTableTest::SetUp();
        Build();
        Update();
        for (ScopePreset& preset : slots) {
            // A known name and empty lists, so whatever a test finds in a slot was put there by
            // the call it makes.
            preset.name = "Slot";
            preset.signalIds.clear();
            preset.channels.clear();
        }
    }
    // The fixture's own records, not the program's, so nothing has to be restored afterwards.
    ScopePreset slots[3];
};

TEST_F(ScopePresetTest, TheFirstSetUpGivesEachSlotItsTwoDefaultChannels)
{
    bool filled = false;
    // Changed after the build, to show that the slot copies the row as it stands now rather than a
    // default.
    table.at(75).offset = 1.5;
    kv_scope::FillDefaultPresetChannels({&slots[0], &slots[1], &slots[2]}, table, filled);
    EXPECT_TRUE(filled);
    EXPECT_EQ(slots[0].signalIds, (std::vector<int32_t>{75, 76}));
    EXPECT_EQ(slots[1].signalIds, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(slots[2].signalIds, (std::vector<int32_t>{48, 50}));
    ASSERT_EQ(slots[0].channels.size(), 2u);
    EXPECT_DOUBLE_EQ(slots[0].channels[0].offset, 1.5);
    EXPECT_EQ(slots[2].channels[1].name, "Position Measured");
    // The flag is true now, so this call must leave the slots alone.
    kv_scope::FillDefaultPresetChannels({&slots[0], &slots[1], &slots[2]}, table, filled);
    EXPECT_EQ(slots[0].signalIds.size(), 2u) << "only once a run";
}

TEST_F(ScopePresetTest, SavingKeepsTheLayoutAndRenamesOnlyForANewName)
{
    ScopeChannelList list;
    // Signal 11 goes in before 3 on purpose: the saved ids must follow the list's order, not the
    // order of the ids.
    list.AddChannel(*table.find(11));
    list.AddChannel(*table.find(3));
    // Edited through the list, so the 250 found in the preset shows that saving takes the list's
    // channels.
    list.GetChannelAt(1)->offset = 250.0;
    kv_scope::PresetPageSettings page;
    page.triggerSourceId = 11;
    page.levelText = "1.5";
    page.modeIndex = 2;
    page.slopeIndex = 1;
    page.timeBaseIndex = 6;
    page.acquisitionRange = 3;
    // False says only that the name did not change; the channels and page settings are stored all
    // the same, as the checks below show.
    EXPECT_FALSE(kv_scope::SavePreset(slots[1], "Slot", "Slot", page, list));
    EXPECT_EQ(slots[1].name, "Slot");
    EXPECT_EQ(slots[1].signalIds, (std::vector<int32_t>{11, 3}));
    ASSERT_EQ(slots[1].channels.size(), 2u);
    EXPECT_DOUBLE_EQ(slots[1].channels[1].offset, 250.0);
    EXPECT_EQ(slots[1].triggerSource, 11);
    EXPECT_EQ(slots[1].triggerLevelText, "1.5");
    EXPECT_EQ(slots[1].triggerModeIndex, 2);
    EXPECT_EQ(slots[1].triggerSlopeIndex, 1);
    EXPECT_EQ(slots[1].timeBaseIndex, 6);
    EXPECT_EQ(slots[1].acquisitionRange, 3);
    EXPECT_TRUE(kv_scope::SavePreset(slots[1], "Fast Loop", "Slot", page, list));
    EXPECT_EQ(slots[1].name, "Fast Loop");
    EXPECT_EQ(slots[1].signalIds.size(), 2u) << "the lists are replaced, not appended to";
}

TEST_F(ScopePresetTest, LoadingKeepsAvailabilityKindAndTheLadderUnitBySlot)
{
    bool filled = false;
    kv_scope::FillDefaultPresetChannels({&slots[0], &slots[1], &slots[2]}, table, filled);
    // Saved in "rpm"; the user's velocity unit is "rps" now.
    slots[0].signalIds = {1};
    slots[0].channels = {table.at(1)};
    slots[0].channels[0].offset = 7.0;
    // This and the kind of 0 differ from the table's row, which is offered and has kind 2, so a
    // load that copied them would be caught.
    slots[0].channels[0].available = false;
    slots[0].channels[0].unitKind = 0;
    // No row has the id 5000, so loading this slot must skip it and return signal 1 alone.
    slots[1].signalIds = {1, 5000};
    slots[1].channels = {slots[0].channels[0], ScopeChannel{}};
    labels.velocity = "rps";
    // Refreshes row 1 to the new label, while the slots still hold copies with the old one.
    Build();
    ASSERT_EQ(table.at(1).scale.GetUnit(), "rps");
    ASSERT_TRUE(table.at(1).available);

    // The first argument is the slot's number, which selects how the scale's unit is handled. The
    // saved channels are written into the table, and the ids that are offered come back.
    const std::vector<int32_t> fromSlot0 = kv_scope::CopyPresetChannelsIntoTable(0, slots[0], table);
    EXPECT_EQ(fromSlot0, std::vector<int32_t>{1});
    EXPECT_DOUBLE_EQ(table.at(1).offset, 7.0);
    EXPECT_TRUE(table.at(1).available);
    EXPECT_EQ(table.at(1).unitKind, 2);
    EXPECT_EQ(table.at(1).scale.GetUnit(), "rps") << "slot 0: the unit text only";
    EXPECT_EQ(table.at(1).scale.GetUnitText(), " rpm") << "slot 0 keeps the saved ladder";

    // The load above left slot 0's ladder in row 1; refreshing the row first keeps that from
    // influencing the load of slot 1.
    Build();
    const std::vector<int32_t> fromSlot1 = kv_scope::CopyPresetChannelsIntoTable(1, slots[1], table);
    EXPECT_EQ(fromSlot1, std::vector<int32_t>{1});
    EXPECT_EQ(table.at(1).scale.GetUnit(), "rps");
    EXPECT_EQ(table.at(1).scale.GetUnitText(), " rps") << "slots 1 and 2 rebuild the ladder";

    // A saved channel whose signal the drive does not offer is copied but
    // not offered.
    fake->SetResult("IsAvailable", 0x3B0000, 0);
    Update();
    slots[2].signalIds = {48};
    // Copied after the update, so the saved row is already marked as not offered, like the
    // table's.
    slots[2].channels = {table.at(48)};
    slots[2].channels[0].offset = 3.0;
    // The returned list and the copying are independent: no id comes back, yet the offset of 3.0
    // has reached the table.
    EXPECT_TRUE(kv_scope::CopyPresetChannelsIntoTable(2, slots[2], table).empty());
    EXPECT_DOUBLE_EQ(table.at(48).offset, 3.0);
}

}  // namespace
