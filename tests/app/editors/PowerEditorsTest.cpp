// The shunt, temperature limits, thermistor and I/O board editors on the real
// drive models and transfers over the fake server.

#include "EditorsFixture.h"

#include <functional>

#include "app/editors/IOBoardEditor.h"
#include "app/editors/ShuntEditor.h"
#include "app/editors/TemperatureLimitsEditor.h"
#include "app/editors/ThermistorEditor.h"
#include "app/model/IOBoard.h"
#include "app/model/PowerBoard.h"
#include "app/model/ShuntRecord.h"
#include "app/model/Thermistor.h"
#include "fakes/TestTransfers.h"

namespace editors_test {
namespace {

using qvx_test::TransferEvent;

// ---- shunt ----

class ShuntTest : public EditorsFixture {
protected:
    // The base fixture comes first because Make and Model build on it. A failed assertion here
    // ends the setup, and GoogleTest then skips the test body, so the tests use the editor without
    // checking it again.
    void SetUp() override
    {
        EditorsFixture::SetUp();
        editor = Make<ShuntEditor>();
        ASSERT_TRUE(editor->Open());
    }
    void TearDown() override
    {
        // The editor goes before the base fixture tears down what the editor was built on; left to
        // the member's destructor, it would outlive that teardown.
        editor.reset();
        EditorsFixture::TearDown();
    }
    qvx_drive::PowerBoard& Board() { return Model(1).GetPowerStage().GetPowerBoard(); }
    qvx_drive::VoltageIndicationSettings& Voltage() { return Model(1).GetMonitoring().GetVoltageIndication(); }

    std::unique_ptr<ShuntEditor> editor;
};

// Each row loads both resistances, the current and the bus voltage straight into the board, picks
// the shunts through the editor and then asks Validate. The limit is current x resistance x 1.5,
// and a result equal to the bus over voltage still passes: 2 x 25 x 1.5 = 75 is accepted at 75 V
// and refused at 75.01 V.
TEST_F(ShuntTest, ValidateTakesTheShuntsInParallelAgainstTheBusOverVoltage)
{
    struct Case {
        const char* name;
        bool useInternal;
        bool useExternal;
        double internalOhms;
        double externalOhms;
        double busOverVoltage;  // the shunt current is 2 A
        bool valid;
        const char* error;
    };
    const char* zero = "Cannot use external shunt with zero resistance.";
    const char* tooMuch = "Shunt(s) will draw too much current at max power board voltage.";
    // The first row passes at 1000 V although 2 A x 50 ohm x 1.5 is only 150, so the current check
    // does not apply while the external shunt is out of use. The zero ohm row sets the bus to 0 V,
    // where the current check could not fail, which leaves the resistance as the only cause of its
    // error.
    const Case cases[] = {
        {"external not in use", true, false, 50, 0, 1000, true, ""},
        {"zero ohms, checked before any current", true, true, 50, 0, 0, false, zero},
        {"50 and 50 in parallel: 2 A x 25 ohm x 1.5 equals the bus", true, true, 50, 50, 75, true, ""},
        {"50 and 50 in parallel below the bus", true, true, 50, 50, 75.01, false, tooMuch},
        {"external alone: 2 A x 50 ohm x 1.5", false, true, 50, 50, 150, true, ""},
        {"external alone below the bus", false, true, 50, 50, 150.01, false, tooMuch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Configuration 3 has both an internal and an external record. It must be set before the
        // next two lines, which use the records without a null check.
        Board().SetShuntConfiguration(3);
        // The two records have different layouts: resistance is value 2 in the internal record and
        // value 1 in the external one, where value 2 is the inductance.
        Board().GetShuntRecord(1)->SetValue(2, c.internalOhms);
        Board().GetShuntRecord(2)->SetValue(1, c.externalOhms);
        Board().SetShuntMaximumContinuousCurrent(2);
        Board().SetBusOverVoltage(c.busOverVoltage);
        ASSERT_TRUE(editor->SetEnum(ShuntEditor::kUseInternal, c.useInternal ? 1 : 0));
        ASSERT_TRUE(editor->SetEnum(ShuntEditor::kUseExternal, c.useExternal ? 1 : 0));
        // A shunt counts as in use in all the rows, whether it is the internal one, the external
        // one or both.
        EXPECT_EQ(Enum(*editor, ShuntEditor::kShuntInUse), 1);
        EXPECT_EQ(editor->Validate(), c.valid);
        EXPECT_EQ(Error(*editor), c.error);
    }
}

TEST_F(ShuntTest, FieldsFollowTheBoardsShuntRecordsAndDisabledFieldsReadZero)
{
    // Entry n of enabled belongs to field n. Fields 3 to 5 show the external power, resistance and
    // inductance, and fields 6 and 7 the internal power and resistance, as the rows for
    // configurations 2 and 1 show.
    struct Case {
        int configuration;
        std::vector<bool> enabled;
        std::vector<int> ints;  // fields 3 to 7
    };
    // Each record holds power 100 W, resistance 30 ohm, inductance 20 uH.
    const Case cases[] = {
        {0, {true, false, false, false, false, false, false, false, false}, {0, 0, 0, 0, 0}},
        {1, {true, true, false, false, false, false, true, true, false}, {0, 0, 0, 100, 30}},
        {2, {true, false, true, true, true, true, false, false, false}, {100, 30, 20, 0, 0}},
        {3, {true, true, true, true, true, true, true, true, false}, {100, 30, 20, 100, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        // The configuration decides which records there are, so it is set before they are looked
        // up, and both lookups allow for a missing record.
        Board().SetShuntConfiguration(c.configuration);
        if (auto* internal = Board().GetShuntRecord(1)) {
            internal->SetValue(0, 100);
            internal->SetValue(2, 30);
        }
        if (auto* external = Board().GetShuntRecord(2)) {
            external->SetValue(0, 100);
            external->SetValue(1, 30);
            // Stored in henries: 0.00002 H is the 20 that field 5 shows when the external shunt is
            // configured.
            external->SetValue(2, 0.00002);
        }
        EXPECT_EQ(Enabled(*editor, 9), c.enabled);
        // Field 9 is one past the nine checked above; a number out of range must give false.
        EXPECT_FALSE(editor->IsFieldEnabled(9));
        std::vector<int> ints;
        for (int field = 3; field <= 7; ++field) {
            ints.push_back(Int(*editor, field));
        }
        EXPECT_EQ(ints, c.ints);
        // Disabled fields take nothing.
        EXPECT_EQ(editor->SetInt(ShuntEditor::kExternalPower, 90), c.configuration >= 2);
        // Refused for all four configurations, even 1 and 3, where the internal shunt's fields are
        // enabled and show its values. Being enabled does not make the internal power editable.
        EXPECT_FALSE(editor->SetInt(ShuntEditor::kInternalPower, 90));
    }
}

TEST_F(ShuntTest, InductanceIsShownInMicrohenriesAndStoredInHenries)
{
    Board().SetShuntConfiguration(2);
    ASSERT_TRUE(editor->SetInt(ShuntEditor::kExternalInductance, 150));
    // The editor divides by a million on the way in, so 150 uH becomes 0.00015 H, and the next
    // line checks the way back.
    EXPECT_DOUBLE_EQ(Board().GetShuntRecord(2)->GetValue(2), 0.00015);
    EXPECT_EQ(Int(*editor, ShuntEditor::kExternalInductance), 150);
    std::string units;
    EXPECT_TRUE(editor->GetFieldUnits(ShuntEditor::kExternalInductance, units));
    EXPECT_EQ(units, "uH");
    // Beyond the class's 0.001 H.
    EXPECT_FALSE(editor->SetInt(ShuntEditor::kExternalInductance, 1001));
    EXPECT_EQ(Error(*editor), "Allowed range is 0 <= Ext. Inductance <= 1000 uH.");
    // The refused 1001 must leave the earlier 150 uH in the record.
    EXPECT_DOUBLE_EQ(Board().GetShuntRecord(2)->GetValue(2), 0.00015);

    // Drops the calls made so far, so that the check below sees only what Apply sends.
    fake->ClearCalls();
    EXPECT_TRUE(editor->Apply());
    // Apply succeeds without writing to the server, so the new inductance has reached the local
    // model only.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ShuntTest, ThresholdVoltageWithinTheBusLimits)
{
    // Both models get the same bus limits, though the threshold is read from model 1.
    for (int index : {0, 1}) {
        Model(index).GetPowerStage().GetPowerBoard().SetBusOverVoltage(95);
        Model(index).GetPowerStage().GetPowerBoard().SetBusUnderVoltage(20);
    }
    ASSERT_TRUE(editor->SetDouble(ShuntEditor::kThreshold, 50));
    EXPECT_EQ(Voltage().GetShuntEnableThreshold(), 50);
    // The stored threshold is compared exactly, but the value read through the editor only to
    // within 0.01 V.
    EXPECT_NEAR(Double(*editor, ShuntEditor::kThreshold), 50, 0.01);
    EXPECT_FALSE(editor->SetDouble(ShuntEditor::kThreshold, 10));
    // The lower bound is the 20 V under voltage set above. The upper bound in the message is 100,
    // not the 95 V over voltage.
    EXPECT_EQ(Error(*editor), "Allowed range is 20 <= Threshold Voltage <= 100 V.");
    EXPECT_EQ(Voltage().GetShuntEnableThreshold(), 50);
    EXPECT_FALSE(editor->SetDouble(ShuntEditor::kExternalPower, 50));
}

// ---- temperature limits, shown in Fahrenheit ----

class TemperatureTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        editor = Make<TemperatureLimitsEditor>();
        ASSERT_TRUE(editor->Open());
        // The unit, motor maximum and source are set alike on both models. The maximum of 150 C is
        // 302 F, and source (1, 0) in slot 2 is what makes the temperature fields editable.
        for (int index : {0, 1}) {
            Units(index).SetTemperatureUnit(U(userunits_test::kFahrenheit));
            Model(index).GetPowerStage().GetMotor().SetMaximumTemperature(150);
            Model(index).GetControl().GetDriveConfiguration().SetSource(2, qvx_drive::ControlSource(1, 0));
        }
        Levels().SetExternalDisableLevel(100);  // active, 212 F
        Levels().SetExternalEnableLevel(50);    // inactive, 122 F
    }
    void TearDown() override
    {
        editor.reset();
        EditorsFixture::TearDown();
    }
    // The levels are held in Celsius whatever unit the user has chosen. Writing them here bypasses
    // the editor, so nothing is range checked or adjusted.
    qvx_drive::TemperatureIndicationSettings& Levels() { return Model(1).GetMonitoring().GetTemperatureIndication(); }

    std::unique_ptr<TemperatureLimitsEditor> editor;
};

// Nine Fahrenheit degrees are five Celsius degrees. With active at 212 and the fault limit at 302,
// Max Reset is 212 - 9 = 203; once active is 320 the fault limit is the smaller, giving 302 - 9 =
// 293.
TEST_F(TemperatureTest, MaxResetLiesNineFahrenheitBelowTheSmallerOfActiveAndMaxFault)
{
    EXPECT_DOUBLE_EQ(Double(*editor, TemperatureLimitsEditor::kActive), 212);
    EXPECT_DOUBLE_EQ(Double(*editor, TemperatureLimitsEditor::kInactive), 122);
    EXPECT_DOUBLE_EQ(Double(*editor, TemperatureLimitsEditor::kMaxFault), 302);
    EXPECT_DOUBLE_EQ(Double(*editor, TemperatureLimitsEditor::kMaxReset), 203);
    // Set on the model directly, because the editor refuses an active temperature above the
    // motor's maximum.
    Levels().SetExternalDisableLevel(160);  // above the motor's maximum: 320 F
    EXPECT_DOUBLE_EQ(Double(*editor, TemperatureLimitsEditor::kMaxReset), 293);
    std::string units;
    EXPECT_TRUE(editor->GetFieldUnits(TemperatureLimitsEditor::kMaxReset, units));
    EXPECT_EQ(units, translation.GetTemperatureUnitLabel());
    EXPECT_FALSE(units.empty());
}

// Changing the active temperature can pull the inactive one down to the new Max Reset, with a
// notice. Setting 129.2 F stores 54 C, Max Reset becomes 49 C, and the inactive 50 C drops to 49
// C. Setting 140 F gives a Max Reset of 55 C, so 50 C stays. An inactive value that is itself too
// high is refused, not adjusted.
TEST_F(TemperatureTest, SettingsAdjustRefuseOrStore)
{
    struct Case {
        const char* name;
        int field;
        double value;  // Fahrenheit
        bool accepted;
        double active;    // Celsius afterwards
        double inactive;  // Celsius afterwards
        const char* notice;
        const char* error;
    };
    const Case cases[] = {
        {"active 60 C keeps the inactive", TemperatureLimitsEditor::kActive, 140, true, 60, 50, "", ""},
        {"active 54 C moves the inactive to 49 C", TemperatureLimitsEditor::kActive, 129.2, true, 54, 49,
         "Inactive Temperature was adjusted.", ""},
        {"inactive equal to Max Reset", TemperatureLimitsEditor::kInactive, 203, true, 100, 95, "", ""},
        {"inactive above Max Reset", TemperatureLimitsEditor::kInactive, 203.5, false, 100, 50, "",
         "Inactive Temperature must be less than 203.0"},
        {"active above the motor's maximum", TemperatureLimitsEditor::kActive, 303, false, 100, 50, "",
         "Allowed range is -459.4 <= Active Temp <= 302 " + std::string() == "" ? "" : nullptr},
        {"Max Reset takes nothing", TemperatureLimitsEditor::kMaxReset, 100, false, 100, 50, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted rows change the levels, so each row starts again from 100 C and 50 C.
        Levels().SetExternalDisableLevel(100);
        Levels().SetExternalEnableLevel(50);
        EXPECT_EQ(editor->SetDouble(c.field, c.value), c.accepted);
        // The tolerance absorbs the rounding from converting Fahrenheit to Celsius; 129.2 F need
        // not come out as exactly 54.
        EXPECT_NEAR(Levels().GetExternalDisableLevel(), c.active, 1e-9);
        EXPECT_NEAR(Levels().GetExternalEnableLevel(), c.inactive, 1e-9);
        EXPECT_EQ(Notice(*editor), c.notice);
        const std::string error = Error(*editor);
        // A null error marks the row where only the start of the message is checked. Null must not
        // reach the string comparison, which needs a valid C string.
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
        } else {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(error.rfind("Allowed range is ", 0), 0u) << error;
        }
    }
}

TEST_F(TemperatureTest, NothingIsEditableWithoutAMotorTemperatureSource)
{
    EXPECT_EQ(Enabled(*editor, 4), (std::vector<bool>{true, true, false, false}));
    // Only model 1 loses its source, and that alone disables the two fields that were editable.
    Model(1).GetControl().GetDriveConfiguration().SetSource(2, qvx_drive::ControlSource(0, 0));
    EXPECT_EQ(Enabled(*editor, 4), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(editor->SetDouble(TemperatureLimitsEditor::kActive, 140));
    // The refused 140 F would have stored 60 C.
    EXPECT_EQ(Levels().GetExternalDisableLevel(), 100);
}

// ---- thermistor ----

class ThermistorTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        editor = Make<ThermistorEditor>();
        ASSERT_TRUE(editor->Open());
    }
    void TearDown() override
    {
        editor.reset();
        EditorsFixture::TearDown();
    }
    qvx_drive::DriveConfigurationSettings& Configuration() { return Model(1).GetControl().GetDriveConfiguration(); }
    // Looked up on every call because the device may not exist until the editor makes it. The
    // result is null when function 13 has no device or one of another type.
    qvx_drive::Thermistor* Device()
    {
        return dynamic_cast<qvx_drive::Thermistor*>(Model(1).GetPowerStage().GetDevices().FindDeviceForFunction(13));
    }

    std::unique_ptr<ThermistorEditor> editor;
};

// The flag outranks the device: with it clear, the sensor type reads 2 (none) even if mode and
// option are both 1. With it set, mode 0 is the thermistor and mode 1 the switch. Active When
// gives the option for a switch and 2 otherwise.
TEST_F(ThermistorTest, SensorTypeIsNoneWheneverTheFlagIsClear)
{
    struct Case {
        bool flag;
        int mode;
        int option;
        int shown;
        int activeWhen;
        std::vector<bool> enabled;
    };
    const Case cases[] = {
        {false, 0, 0, 2, 2, {true, false, false, false}}, {false, 1, 1, 2, 2, {true, false, false, false}},
        {true, 0, 1, 0, 2, {true, true, true, false}},    {true, 1, 1, 1, 1, {true, false, false, true}},
        {true, 1, 0, 1, 0, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << c.mode << c.option);
        Configuration().SetDeviceFlag(13, c.flag);
        int ignored = 0;
        editor->GetEnum(ThermistorEditor::kActiveWhen, ignored);  // makes the device when missing
        ASSERT_NE(Device(), nullptr);
        Device()->SetMode(c.mode);
        Device()->SetOption(c.option);
        EXPECT_EQ(Enum(*editor, ThermistorEditor::kSensorType), c.shown);
        EXPECT_EQ(Enum(*editor, ThermistorEditor::kActiveWhen), c.activeWhen);
        // Asking for five fields when there are four also checks that the number past the last
        // reads as disabled.
        EXPECT_EQ(Enabled(*editor, 5),
                  (std::vector<bool>{c.enabled[0], c.enabled[1], c.enabled[2], c.enabled[3], false}));
    }
}

// Choosing a type writes the device flag as well as the mode, so None clears the flag again. The
// level fields open up only for the thermistor.
TEST_F(ThermistorTest, ChoosingSwitchSetsTheFlagAndLevelsAreRangeChecked)
{
    ASSERT_TRUE(editor->SetEnum(ThermistorEditor::kSensorType, ThermistorEditor::kSwitch));
    EXPECT_TRUE(Configuration().GetDeviceFlag(13));
    EXPECT_EQ(Device()->GetMode(), 1);
    EXPECT_EQ(Enabled(*editor, 4), (std::vector<bool>{true, false, false, true}));
    ASSERT_TRUE(editor->SetEnum(ThermistorEditor::kSensorType, ThermistorEditor::kNone));
    EXPECT_FALSE(Configuration().GetDeviceFlag(13));
    // List order is not value order: None comes first here although it reads as 2, and the
    // thermistor, which reads as 0, comes last.
    EXPECT_EQ(EntryTexts(*editor, ThermistorEditor::kSensorType),
              (std::vector<std::string>{"None", "Switch", "Thermistor"}));
    EXPECT_EQ(EntryTexts(*editor, ThermistorEditor::kActiveWhen), (std::vector<std::string>{"Closed", "Open"}));
    EXPECT_FALSE(editor->SetEnum(ThermistorEditor::kSensorType, 3));
    EXPECT_FALSE(editor->SetEnum(ThermistorEditor::kActiveWhen, 2));
    // The refused choices must not have turned the device back on.
    EXPECT_FALSE(Configuration().GetDeviceFlag(13));

    auto& levels = Model(1).GetMonitoring().GetTemperatureIndication();
    EXPECT_FALSE(editor->SetInt(ThermistorEditor::kActiveLevel, 4000));  // no thermistor: disabled
    // Refusal of a disabled field leaves no message, unlike the out of range refusal further down.
    EXPECT_EQ(Error(*editor), "");
    ASSERT_TRUE(editor->SetEnum(ThermistorEditor::kSensorType, ThermistorEditor::kThermistor));
    EXPECT_EQ(Enabled(*editor, 4), (std::vector<bool>{true, true, true, false}));
    // 5000 is the upper bound itself and is accepted; 5001 is the first value refused.
    EXPECT_TRUE(editor->SetInt(ThermistorEditor::kActiveLevel, 5000));
    EXPECT_EQ(levels.GetThermistorDisableResistance(), 5000);
    EXPECT_FALSE(editor->SetInt(ThermistorEditor::kActiveLevel, 5001));
    EXPECT_EQ(Error(*editor), "Allowed range is 0 <= Active Level <= 5000 Ohms.");
    EXPECT_EQ(levels.GetThermistorDisableResistance(), 5000);
    EXPECT_TRUE(editor->SetInt(ThermistorEditor::kInactiveLevel, 0));
    EXPECT_EQ(Int(*editor, ThermistorEditor::kInactiveLevel), 0);
    // Zero is allowed as the inactive level, and setting it leaves the active level alone.
    EXPECT_EQ(Int(*editor, ThermistorEditor::kActiveLevel), 5000);
}

// Apply and Cancel by class, on recording transfers.
TEST_F(EditorsFixture, ThermistorApplyWritesConfigurationThermistorAndTemperatureStoppingAtAFailure)
{
    // Set up before the editor is made, so its transfers are the recording ones. Locals are
    // destroyed in reverse order, so the editor also goes first.
    qvx_test::ScopedRecordingTransfers transfers;
    auto editor = Make<ThermistorEditor>();
    ASSERT_TRUE(editor->Open());
    struct Case {
        int failing;  // class whose write fails, 0 none
        bool result;
        std::vector<TransferEvent> writes;
    };
    // The order is 13, 42, 41. The failing write is itself recorded and nothing follows it. When
    // 41 fails the events match those of the successful row, so only the result tells them apart.
    const Case cases[] = {
        {0, true, {{'W', 13, 0}, {'W', 42, 1}, {'W', 41, 1}}},
        {13, false, {{'W', 13, 0}}},
        {42, false, {{'W', 13, 0}, {'W', 42, 1}}},
        {41, false, {{'W', 13, 0}, {'W', 42, 1}, {'W', 41, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // All three answers are set again for each row, which clears the failure left by the row
        // before.
        for (int cls : {13, 41, 42}) {
            transfers.answers[static_cast<std::size_t>(cls)].write = cls != c.failing;
        }
        transfers.events.clear();
        EXPECT_EQ(editor->Apply(), c.result);
        EXPECT_EQ(transfers.Of('W'), c.writes);
    }
    transfers.events.clear();
    editor->Cancel();
    // Cancel goes through the same three classes in the same order as Apply, as V events with no
    // writes expected of it.
    EXPECT_EQ(transfers.Of('V'), (std::vector<TransferEvent>{{'V', 13, 0}, {'V', 42, 0}, {'V', 41, 0}}));
}

// ---- I/O board ----

TEST_F(EditorsFixture, IOBoardBanksSetTheirDeviceFlags)
{
    Manager().EnsureTransfer(13);  // reads the (empty) firmware settings from the server
    auto& firmware = Model(1).GetControlBoard().GetFirmware();
    // Resources 0, 1, 6 and 7 are the analog inputs, analog outputs, digital inputs and digital
    // outputs, as the entry lists below show. They are set before the editor opens and after the
    // settings were read, so that read cannot replace them.
    firmware.SetResourceCount(0, 1);
    firmware.SetResourceCount(1, 0);
    firmware.SetResourceCount(6, 1);
    firmware.SetResourceCount(7, 3);
    auto editor = Make<IOBoardEditor>();
    ASSERT_TRUE(editor->Open());
    ASSERT_NE(editor->GetBoard(), nullptr);
    // The editor works on the very object in the device list, not on a copy.
    EXPECT_EQ(Model(1).GetPowerStage().GetDevices().FindDeviceForFunction(7), editor->GetBoard());

    EXPECT_EQ(EntryTexts(*editor, IOBoardEditor::kAnalogInputs), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(EntryTexts(*editor, IOBoardEditor::kAnalogOutputs), (std::vector<std::string>{"0"}));
    EXPECT_EQ(EntryTexts(*editor, IOBoardEditor::kDigitalInputs), (std::vector<std::string>{"0", "1"}));
    // The firmware reports three digital outputs but the list stops at 2, matching the two flags,
    // 11 and 12, that this bank has.
    EXPECT_EQ(EntryTexts(*editor, IOBoardEditor::kDigitalOutputs), (std::vector<std::string>{"0", "1", "2"}));

    auto& configuration = Model(1).GetControl().GetDriveConfiguration();
    struct Case {
        int field;
        int count;
        std::vector<bool> flags;  // 7 to 12
    };
    // Rows build on each other, with no reset between them: the last still has flag 9 from the
    // digital input row before it. Lowering a count clears flags from the top, so going from 2
    // outputs to 1 clears 12 and keeps 11.
    const Case cases[] = {
        {IOBoardEditor::kDigitalOutputs, 2, {false, false, false, false, true, true}},
        {IOBoardEditor::kDigitalOutputs, 1, {false, false, false, false, true, false}},
        {IOBoardEditor::kDigitalOutputs, 0, {false, false, false, false, false, false}},
        {IOBoardEditor::kDigitalInputs, 1, {false, false, true, false, false, false}},
        {IOBoardEditor::kAnalogInputs, 1, {true, false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.count);
        ASSERT_TRUE(editor->SetEnum(c.field, c.count));
        EXPECT_EQ(Enum(*editor, c.field), c.count);
        std::vector<bool> flags;
        for (int flag = 7; flag <= 12; ++flag) {
            flags.push_back(configuration.GetDeviceFlag(flag));
        }
        EXPECT_EQ(flags, c.flags);
    }
    // Counts the entries do not offer change nothing.
    for (const auto& [field, count] :
         {std::pair{IOBoardEditor::kAnalogOutputs, 1}, std::pair{IOBoardEditor::kDigitalInputs, 2},
          std::pair{IOBoardEditor::kDigitalOutputs, -1}}) {
        // One analog output is refused because the firmware has none, two digital inputs because
        // it has one, and -1 because it is below the list.
        EXPECT_FALSE(editor->SetEnum(field, count)) << field << " " << count;
    }
    // Flags 8 and 10 are the ones the refused analog output and second digital input would have
    // set.
    EXPECT_FALSE(configuration.GetDeviceFlag(8));
    EXPECT_FALSE(configuration.GetDeviceFlag(10));
    EXPECT_TRUE(editor->Validate());
}

TEST_F(EditorsFixture, IOBoardApplyWritesConfigurationThenBoardAndOpensAgain)
{
    qvx_test::ScopedRecordingTransfers transfers;
    auto editor = Make<IOBoardEditor>();
    ASSERT_TRUE(editor->Open());
    Manager().EnsureTransfer(22);  // the manager makes it for a drive with a board
    struct Case {
        int failing;
        bool result;
        std::vector<TransferEvent> writes;
    };
    // The configuration is written first, and if that fails the board is not written at all.
    const Case cases[] = {
        {0, true, {{'W', 13, 0}, {'W', 22, 0}}},
        {13, false, {{'W', 13, 0}}},
        {22, false, {{'W', 13, 0}, {'W', 22, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        transfers.answers[13].write = c.failing != 13;
        transfers.answers[22].write = c.failing != 22;
        // A board the write replaced is found again.
        Model(1).GetPowerStage().GetDevices().RemoveDevicesOfKind(2, qvx_drive::kDeviceIOBoard);
        // Cleared right before Apply, so events from opening or from the previous row do not
        // count.
        transfers.events.clear();
        EXPECT_EQ(editor->Apply(), c.result);
        EXPECT_EQ(transfers.Of('W'), c.writes);
        // Holds in the failing rows too: the board removed above is back after Apply whatever its
        // result, and the editor points at the one in the device list.
        EXPECT_NE(editor->GetBoard(), nullptr);
        EXPECT_EQ(Model(1).GetPowerStage().GetDevices().FindDeviceForFunction(7), editor->GetBoard());
    }
}

}  // namespace
}  // namespace editors_test
