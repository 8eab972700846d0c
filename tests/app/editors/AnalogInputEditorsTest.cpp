// The analog inputs' signal conversion editors and the inputs' assignment
// table on the real drive models and transfers over the fake server.

#include "EditorsFixture.h"

#include <string>
#include <vector>

#include "app/editors/AIFeedbackEditor.h"
#include "app/editors/AISigCnvEditor.h"
#include "app/editors/CreateAnalogInputEditor.h"
#include "app/editors/QVXResourceInputs.h"
#include "app/model/AnalogFeedback.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/LinearCalibration.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/SelectionTravel.h"

namespace editors_test {
namespace {

using Kind = AISigCnvEditor::Kind;
using Field = AISigCnvEditor::Field;

// Signal conversion editors are opened over the edited model, Model(1), and given values in
// display units; the tests then look up the input's device in the power stage's device lists and
// check what its calibration holds. Model(0) holds what a transfer reads from the fake server, so
// a device built by an edit can be compared with one built by a read. A second fixture assigns
// inputs to loops and protections in the drive configuration and checks the texts and rows that
// the assignment table finds. Transfers have to be created before a model is prepared, because
// creating them reads or reverts the models.
class AnalogInputEditorsTest : public EditorsFixture {
protected:
    // Returns null when the factory knows no editor for the kind, so callers can test for that. A
    // failed Open is recorded as a test failure, but the editor is still handed back.
    std::unique_ptr<AISigCnvEditor> MakeEditor(int input, int kind, int list)
    {
        auto editor = CreateAnalogInputEditor(adapter.get(), &Manager(), input, kind, list);
        if (editor) {
            editor->SetUserUnitsTranslation(&translation);
            EXPECT_TRUE(editor->Open());
        }
        return editor;
    }
    // Looks in the edited model only. The list is the device list, which can differ from the one
    // passed to MakeEditor: a position feedback editor made with list 0 has its device in list 2.
    qvx_drive::Device* DeviceOf(int input, int list)
    {
        return Model(1).GetPowerStage().GetDevices().FindDeviceForSource(
            qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, input), list);
    }
    // Reaches the calibration of sensor 0, the one that holds the user's scale and offset. A
    // missing device, a missing sensor and a calibration of another type all give null, so callers
    // assert on the result before using it.
    static qvx_drive::LinearCalibration* LinearOf(qvx_drive::Device* device)
    {
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        return sensor ? dynamic_cast<qvx_drive::LinearCalibration*>(sensor->GetCalibration()) : nullptr;
    }
    // Drops the editor's success flag and returns whatever text it left, so a refused field shows
    // up as a text mismatch.
    static std::string Label(QVXDataEditor& editor, int field)
    {
        std::string text;
        editor.GetFieldLabel(field, text);
        return text;
    }
    static std::string Units(QVXDataEditor& editor, int field)
    {
        std::string text;
        editor.GetFieldUnits(field, text);
        return text;
    }
};

// Offset, scale and dead band share one selection word and differ only in its lowest bits, while
// the live values have codes of their own.
TEST_F(AnalogInputEditorsTest, EveryKindMapsItsFieldsToTheSelectionWordsAndTheLiveValues)
{
    // Source types A and B of kinds 0 to 7.
    const int a[] = {2, 2, 4, 4, 1, 1, 3, 0};
    const int b[] = {1, 0, 1, 0, 0, 2, 2, 2};
    for (int kind = 0; kind <= 7; ++kind) {
        for (int input : {0, 1, 3}) {
            // Kinds 0 and 2 are asked for in list 2; the others alternate between lists 0 and 1,
            // so that both are covered.
            const int list = kind == 0 || kind == 2 ? 2 : kind % 2;
            auto editor = MakeEditor(input, kind, list);
            ASSERT_NE(editor, nullptr) << kind;
            EXPECT_EQ(editor->GetList(), list);
            // Input from bit 14, list from bit 12, type B from bit 8 and type A from bit 4. For
            // kind 4, input 3 and list 0 this is 0xC000 | 0x10 = 0xC010, so the offset is 0xC011
            // and the scale 0xC012.
            const int word = input << 14 | list << 12 | b[kind] << 8 | a[kind] << 4;
            SCOPED_TRACE("kind " + std::to_string(kind) + ", input " + std::to_string(input));
            EXPECT_EQ(editor->MapFieldToCode(Field::kOffset), word | 1);
            EXPECT_EQ(editor->MapFieldToCode(Field::kScale), word | 2);
            EXPECT_EQ(editor->MapFieldToCode(Field::kDeadband), word);
            // Input and Scaled read the same code, since the scaled value is a conversion of the
            // same measured input.
            EXPECT_EQ(editor->MapFieldToCode(Field::kInput), 0x0C0000 + input);
            EXPECT_EQ(editor->MapFieldToCode(Field::kScaled), 0x0C0000 + input);
            // Fields without a code of their own map to 0, and so does field 7, which is past the
            // last one.
            EXPECT_EQ(editor->MapFieldToCode(Field::kFeedbackType), 0);
            EXPECT_EQ(editor->MapFieldToCode(Field::kScaledUnit), 0);
            EXPECT_EQ(editor->MapFieldToCode(7), 0);
            // The live values travel in transfer 2 and the settings in transfer 1.
            EXPECT_EQ(editor->GetTransferId(Field::kInput), 2);
            EXPECT_EQ(editor->GetTransferId(Field::kScaled), 2);
            EXPECT_EQ(editor->GetTransferId(Field::kOffset), 1);
        }
    }
    // List 0 is passed in, yet the word carries list 2: 0x4000 (input 1) | 0x2000 (list 2) | 0x100
    // | 0x20 | 2 = 0x6122. Position feedback settles on its own list whatever the caller asks for.
    EXPECT_EQ(MakeEditor(1, Kind::kPositionFeedback, 0)->MapFieldToCode(Field::kScale), 0x6122);
    // Kind 7 is the last one; 8 must give no editor rather than a default one.
    EXPECT_EQ(CreateAnalogInputEditor(adapter.get(), &Manager(), 0, 8, 0), nullptr);
}

// Checks two things that depend on the kind: the unit texts, where the scale is the scaled unit
// per volt, and the set of fields on show, which also depends on the connection.
TEST_F(AnalogInputEditorsTest, LabelsUnitsAndShownFieldsFollowTheKindAndTheConnection)
{
    struct Row {
        int kind;
        std::string scaleUnits;
        std::string scaledUnits;
    };
    for (const Row& row : {Row{Kind::kCurrentCommand, "A / V", "A"}, Row{Kind::kCurrentLimit, "% / V", "%"},
                           Row{Kind::kVoltage, "V / V", "V"}}) {
        SCOPED_TRACE(row.kind);
        auto editor = MakeEditor(0, row.kind, 0);
        EXPECT_EQ(Label(*editor, Field::kOffset), "Offset");
        EXPECT_EQ(Units(*editor, Field::kOffset), "V");
        EXPECT_EQ(Label(*editor, Field::kScale), "Scale");
        EXPECT_EQ(Units(*editor, Field::kScale), row.scaleUnits);
        EXPECT_EQ(Label(*editor, Field::kDeadband), "Deadband");
        EXPECT_EQ(Units(*editor, Field::kDeadband), "mV");
        EXPECT_EQ(Label(*editor, Field::kInput), "Input");
        EXPECT_EQ(Units(*editor, Field::kInput), "V");
        EXPECT_EQ(Label(*editor, Field::kScaled), "Scaled");
        EXPECT_EQ(Units(*editor, Field::kScaled), row.scaledUnits);
        // Starts non-empty to prove that a refused field number clears the text instead of leaving
        // the old one.
        std::string text = "x";
        EXPECT_FALSE(editor->GetFieldLabel(7, text));
        EXPECT_EQ(text, "");
        EXPECT_FALSE(editor->GetFieldUnits(Field::kFeedbackType, text));
    }

    // Fields 0 to 6 shown, by kind, connected and not.
    struct Shown {
        int kind;
        std::vector<bool> connected;
        std::vector<bool> offline;
    };
    // Positions 5 and 6 are the live values, so they are off in each offline row. Positions 2 and
    // 3 are on only for the feedback kinds, and position 4 only for the command kinds.
    const Shown rows[] = {
        {Kind::kPositionFeedback, {1, 1, 1, 1, 0, 1, 1}, {1, 1, 1, 1, 0, 0, 0}},
        {Kind::kVelocityFeedback, {1, 1, 1, 1, 0, 1, 1}, {1, 1, 1, 1, 0, 0, 0}},
        {Kind::kPositionCommand, {1, 1, 0, 0, 1, 1, 1}, {1, 1, 0, 0, 1, 0, 0}},
        {Kind::kCurrentCommand, {1, 1, 0, 0, 1, 1, 1}, {1, 1, 0, 0, 1, 0, 0}},
        {Kind::kCurrentLimit, {1, 1, 0, 0, 0, 1, 1}, {1, 1, 0, 0, 0, 0, 0}},
        {Kind::kVoltage, {1, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0, 0}},
    };
    for (const Shown& row : rows) {
        SCOPED_TRACE(row.kind);
        auto editor = MakeEditor(2, row.kind, 1);
        // The status changes while the same editor stays open, so the editor has to ask for the
        // connection each time and not remember it from Open.
        fake->SetResult("GetConnectionStatus", 1);
        EXPECT_EQ(Enabled(*editor, 7), row.connected);
        fake->SetResult("GetConnectionStatus", 0);
        EXPECT_EQ(Enabled(*editor, 7), row.offline);
        EXPECT_FALSE(editor->IsFieldEnabled(7));
    }
}

// An input may already carry a plain analog sensor when the user makes it a feedback. The editor
// must replace that device, not reuse its calibration.
TEST_F(AnalogInputEditorsTest, APositionFeedbackInputOnASensorBecomesAnAnalogFeedbackWithGainOneAndNoOffset)
{
    auto sensor = qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogSensor, 0, 1, Model(1));
    ASSERT_NE(sensor, nullptr);
    // The sensor goes into list 2, where the position feedback editor looks, before the editor
    // exists. Ownership passes to the list, so the device is found through DeviceOf from here on.
    Model(1).GetPowerStage().GetDevices().AddDevice(std::move(sensor), 2);
    ASSERT_EQ(DeviceOf(1, 2)->GetKind(), qvx_drive::kDeviceAnalogSensor);

    auto editor = MakeEditor(1, Kind::kPositionFeedback, 0);
    EXPECT_EQ(Double(*editor, Field::kScale), 1.0);
    // Looked up again, because the sensor device added above has been replaced by now.
    qvx_drive::Device* device = DeviceOf(1, 2);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetKind(), qvx_drive::kDeviceAnalogFeedback);
    ASSERT_NE(LinearOf(device), nullptr);
    EXPECT_EQ(LinearOf(device)->GetGain(), 1.0);
    EXPECT_EQ(LinearOf(device)->GetOffset(), 0.0);
    // Asked again, the input keeps the device it has now.
    EXPECT_EQ(Double(*editor, Field::kScale), 1.0);
    // Compares pointers, not contents: a second read must not build another device, or edits made
    // in between would be lost.
    EXPECT_EQ(DeviceOf(1, 2), device);
}

// The starting feedback type comes from the motor class, so the motor type has to be in the edited
// model before the editor is made.
TEST_F(AnalogInputEditorsTest, AFeedbackWithoutADeviceStartsAsTheMotorIs)
{
    for (int linear : {1, 0}) {
        SCOPED_TRACE(linear);
        // Opening reads the motor class: the drive's motor type word (bit 3
        // linear).
        FakePellix::Answer type;
        // 8 sets bit 3 and makes the motor linear; 0 leaves it rotary.
        type.value = linear != 0 ? 8 : 0;
        fake->SetAnswer("GetParameterValueInt", 0x30010, type);
        // The read takes in the motor type and the revert brings it into the edited model. The
        // assertion below confirms that before an editor depends on it.
        Manager().ReadTransfer(26, 0);
        Manager().RevertTransfer(26);
        ASSERT_EQ(Model(1).GetPowerStage().GetMotor().GetLinear(), linear);
        auto editor = MakeEditor(3, Kind::kVelocityFeedback, 0);
        auto* feedback = dynamic_cast<AIFeedbackEditor*>(editor.get());
        ASSERT_NE(feedback, nullptr);
        EXPECT_EQ(feedback->GetFeedbackType(), linear != 0 ? AIFeedbackEditor::kLinear : AIFeedbackEditor::kRotary);
        // The enum value equals the loop variable because the entries are ordered Rotary (0),
        // Linear (1).
        EXPECT_EQ(Enum(*editor, Field::kFeedbackType), linear);
        EXPECT_EQ(EntryTexts(*editor, Field::kFeedbackType), (std::vector<std::string>{"Rotary", "Linear"}));
        // The scaled unit is one of the velocity's (rotary or linear) units.
        EXPECT_FALSE(EntryTexts(*editor, Field::kScaledUnit).empty());
        // Without this the second pass would find the device of the first pass and take its type
        // from there instead of from the motor.
        Model(1).GetPowerStage().GetDevices().RemoveDeviceForSource(
            qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 3));
    }
}

TEST_F(AnalogInputEditorsTest, AZeroScaleAndAValueOutsideTheRangeAreRefusedAndTheValueStays)
{
    auto editor = MakeEditor(0, Kind::kPositionFeedback, 0);
    // 2.5 differs from the starting scale of 1, so the last check can tell a kept value from one
    // that was reset.
    ASSERT_TRUE(editor->SetDouble(Field::kScale, 2.5));
    EXPECT_FALSE(editor->SetDouble(Field::kScale, 0.0));
    EXPECT_EQ(Error(*editor), "Scaling cannot be zero.");
    EXPECT_EQ(Double(*editor, Field::kScale), 2.5);

    auto command = MakeEditor(1, Kind::kCurrentCommand, 0);
    EXPECT_FALSE(command->SetDouble(Field::kOffset, 50.0));
    // rfind with position 0 matches only at the start of the text, so the test fixes the wording
    // but not the limits.
    EXPECT_EQ(Error(*command).rfind("Allowed range is ", 0), 0u);
}

// A loop command whose loop has no feedback device has no scale: the user is
// told where to set the device rather than shown an empty range.
TEST_F(AnalogInputEditorsTest, ALoopCommandWithoutAFeedbackDeviceSaysWhereToSetIt)
{
    // The two loop commands whose scale depends on a feedback device, each with the loop name that
    // its message must contain.
    const struct {
        int kind;
        const char* loop;
    } cases[] = {{Kind::kVelocityCommand, "velocity"}, {Kind::kPositionCommand, "position"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop);
        auto command = MakeEditor(1, c.kind, 0);
        ASSERT_NE(command, nullptr);
        // The premise of the test: with a base gain of 0 no scale range can be worked out. If the
        // rig ever gets a feedback device, this stops the test before the message checks mislead.
        ASSERT_EQ(qvx_drive::CommandBaseGain(Model(1), 0), 0.0) << "the rig's loops have no feedback device";
        EXPECT_FALSE(command->SetDouble(Field::kScale, 100.0));
        EXPECT_EQ(Error(*command), std::string("The ") + c.loop +
                                       " loop has no feedback device set, so the Scale has no range. Set the feedback "
                                       "device on the Motor page (Feedback) first.");
    }
}

// Display units and model units differ by a factor: 1000 for the dead band and 100 for the current
// limit. Both directions of the conversion are covered.
TEST_F(AnalogInputEditorsTest, TheCommandDeadbandShowsInMillivoltsAndTheCurrentLimitInPercent)
{
    auto command = MakeEditor(1, Kind::kCurrentCommand, 0);
    ASSERT_NE(command->GetDevice(), nullptr);
    // LinearOf returns the linear base, so a second cast is needed to reach the dead band.
    auto* deadband = dynamic_cast<qvx_drive::LinearDeadbandCalibration*>(LinearOf(command->GetDevice()));
    ASSERT_NE(deadband, nullptr);
    // The dead band is kept in volts and shown in millivolts.
    EXPECT_DOUBLE_EQ(command->ToDisplay(Field::kDeadband, 0.05), 50.0);
    // Entered as 20 mV, stored as 20 / 1000 = 0.02 V.
    ASSERT_TRUE(command->SetDouble(Field::kDeadband, 20.0));
    EXPECT_NEAR(deadband->GetDeadband(), 0.02, 1e-9);

    auto limit = MakeEditor(2, Kind::kCurrentLimit, 2);
    ASSERT_TRUE(limit->SetDouble(Field::kScale, 10.0));
    ASSERT_NE(LinearOf(limit->GetDevice()), nullptr);
    EXPECT_NEAR(LinearOf(limit->GetDevice())->GetGain(), 0.1, 1e-12) << "10 % / V is a ratio of 0.1 per volt";
    // The way back to the display: a ratio of 0.5 shows as 50 %.
    EXPECT_EQ(limit->ToDisplay(Field::kScaled, 0.5), 50.0);
}

// Sensor 1 of a feedback device is derived from sensor 0. An edit of the scale must leave the same
// sensor 1 that the model's own function derives.
TEST_F(AnalogInputEditorsTest, TheFeedbackCountsSensorIsTheModelsOneDerivation)
{
    auto editor = MakeEditor(0, Kind::kPositionFeedback, 0);
    ASSERT_TRUE(editor->SetDouble(Field::kScale, 4.0));
    qvx_drive::Device* device = DeviceOf(0, 2);
    ASSERT_NE(device, nullptr);
    // A separate device outside the model. Only sensor 0 is copied into it, so its sensor 1 can
    // come from nowhere but the derivation called next.
    auto expected = qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogFeedback, 0, 0, Model(1));
    expected->GetSensor(0)->AssignFrom(*device->GetSensor(0));
    qvx_drive::DeriveAnalogFeedbackCounts(*expected, qvx_drive::kSlotPositionFeedback);
    // Equals compares contents; the two sensors belong to different devices.
    EXPECT_TRUE(device->GetSensor(1)->Equals(*expected->GetSensor(1)));
    ASSERT_NE(device->GetSensor(1)->GetCalibration(), nullptr);
    const auto* counts = dynamic_cast<const qvx_drive::LinearCalibration*>(device->GetSensor(1)->GetCalibration());
    ASSERT_NE(counts, nullptr);
    // A worked value that does not go through the shared function: 4 / 65536 / 0.05 =
    // 0.001220703125. It is proportional to the scale, so a scale of 2 would give half of it.
    EXPECT_DOUBLE_EQ(counts->GetGain(), 4.0 / 65536.0 / 0.05);
}

// Builds the same feedback twice, once by reading the source transfer into Model(0) and once by
// editing Model(1), and expects equal counts sensors.
TEST_F(AnalogInputEditorsTest, AfterItsFeedbackTypeTheCountsSensorIsWhatTheSourceTransferReads)
{
    // The drive: analog input 1 feeds the position loop at 4 rev per volt,
    // rotary. The source transfer reads its device into the drive values.
    constexpr int kRevId = 13;
    // The transfers exist first: making them reads the models (and the
    // board) again.
    Manager().EnsureTransfer(13);
    Manager().EnsureTransfer(1);
    qvx_drive::test::GiveEverySignal(Model(0).GetControlBoard().GetBoard());
    qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
    // Both models name the input as the position feedback. Input numbers count from 0 here, so
    // analog input 1 is number 0.
    for (int model = 0; model < 2; ++model)
        Model(model).GetControl().GetDriveConfiguration().SetSource(
            qvx_drive::kSlotPositionFeedback, qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 0));
    FakePellix::Answer gain;
    gain.real = 4.0;
    fake->SetAnswer("GetParameterValueFloat", 0x180017, gain);
    FakePellix::Answer rotary;
    rotary.value = 0;
    fake->SetAnswer("GetParameterValueInt", 0x18001B, rotary);
    FakePellix::Answer rev;
    rev.value = kRevId;
    fake->SetAnswer("GetParameterValueInt", 0x18001D, rev);
    // Must follow the answers and the sources set above, since the read builds the device in
    // Model(0) from them.
    ASSERT_TRUE(Manager().ReadTransfer(1, 0));
    qvx_drive::Device* read = Model(0).GetPowerStage().GetDevices().FindDeviceForSource(
        qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 0), 2);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetSensor(1), nullptr);

    // The user makes the same input linear, then rotary again, in rev at 4
    // per volt: the counts sensor is the one the transfer built.
    Model(1).GetPowerStage().GetDevices().RemoveDeviceForSource(
        qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 0));
    auto editor = MakeEditor(0, Kind::kPositionFeedback, 0);
    // Going to linear and back makes the type really change twice. Unit and scale follow, in that
    // order, so that 4.0 is entered against the unit just chosen.
    ASSERT_TRUE(editor->SetEnum(Field::kFeedbackType, AIFeedbackEditor::kLinear));
    ASSERT_TRUE(editor->SetEnum(Field::kFeedbackType, AIFeedbackEditor::kRotary));
    ASSERT_TRUE(editor->SetEnum(Field::kScaledUnit, kRevId));
    ASSERT_TRUE(editor->SetDouble(Field::kScale, 4.0));
    qvx_drive::Device* device = DeviceOf(0, 2);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->GetSensor(1), nullptr);
    // The sensors live in different models, so contents are compared, not pointers.
    EXPECT_TRUE(device->GetSensor(1)->Equals(*read->GetSensor(1)));
    // A different scale gives a different counts sensor: the comparison sees
    // the scale.
    ASSERT_TRUE(editor->SetDouble(Field::kScale, 2.0));
    EXPECT_FALSE(device->GetSensor(1)->Equals(*read->GetSensor(1)));
}

// ---- the assignment table ----

class ResourceInputsTest : public EditorsFixture {
protected:
    // Puts the model in a known state: the shared slots, no command limiter in either
    // configuration, then one command source for each configuration.
    void SetSources(const std::vector<std::pair<int, qvx_drive::ControlSource>>& shared,
                    qvx_drive::ControlSource command0, qvx_drive::ControlSource command1)
    {
        // The table makes the configuration transfer, which reverts the
        // edited model: the sources are set after it exists.
        Manager().EnsureTransfer(13);
        auto& settings = Model(1).GetControl().GetDriveConfiguration();
        for (const auto& [slot, source] : shared)
            settings.SetSource(slot, source);
        // The limiter modes go first. The command sources are set after them, in the same order
        // the tests use when they change a mode later.
        for (int configuration : {0, 1})
            settings.GetConfiguration(configuration)->SetLimiterMode(qvx_drive::kProfilerNone);
        settings.GetConfiguration(0)->SetSource(0, command0);
        settings.GetConfiguration(1)->SetSource(0, command1);
    }
    // Sets what the server reports, so it has to run before the table that should see it is built.
    // The flag answers for the eighth interface register: 1 gives eight interface inputs, 0 gives
    // four.
    void Counts(int analog, bool eightInterface)
    {
        fake->SetResult("GetNumberOfAnalogInputs", analog);
        fake->SetResult("IsAvailable", 0x340007, eightInterface ? 1 : 0);
    }
    // Numbered from 0, while the table's texts count from 1: Analog(2) reads "Analog Input 3".
    static qvx_drive::ControlSource Analog(int n) { return {qvx_drive::kSourceAnalogInput, n}; }
};

TEST_F(ResourceInputsTest, AssignmentTextsAndRows)
{
    Counts(4, false);
    // Created here already, because creating it inside SetSources would revert the loop kind set
    // on the next line.
    Manager().EnsureTransfer(13);
    Model(1).GetControl().GetDriveConfiguration().GetConfiguration(1)->SetLoopKind(qvx_drive::kLoopVelocity);
    // (SetSources sets the command inputs after the loop kinds.)
    SetSources({{qvx_drive::kSlotPositionFeedback, Analog(1)}}, Analog(3), Analog(2));
    CQVXResourceInputs inputs(CQVXResourceInputs::kAnalogInputs, pellix, &Manager(), &Model(1));
    EXPECT_EQ(inputs.GetCount(), 4);

    int row = -1;
    std::string text;
    // The second argument is the configuration column. A shared function such as position feedback
    // shows up in column 0 although it belongs to no single configuration.
    inputs.GetInputFunctionText(1, 0, row, text);
    EXPECT_EQ(row, CQVXResourceInputs::kPositionFeedbackRow);
    EXPECT_EQ(text, " Analog Input 2 -- Position Loop Feedback");
    inputs.GetInputFunctionText(2, 1, row, text);
    EXPECT_EQ(row, CQVXResourceInputs::kCommandRow);
    EXPECT_EQ(text, " Analog Input 3 -- Velocity Loop 1");
    inputs.GetInputFunctionText(2, 0, row, text);
    EXPECT_EQ(row, CQVXResourceInputs::kNoFunction) << "input 2 is configuration 1's command only";
    EXPECT_EQ(text, "");
    // Configuration 0 was given no loop kind, so its command feeds the current loop.
    inputs.GetInputFunctionText(3, 0, row, text);
    EXPECT_EQ(text, " Analog Input 4 -- Current Loop 0");
    // A new loop kind clears the command input: it is set again.
    qvx_drive::CommandConfiguration* second = Model(1).GetControl().GetDriveConfiguration().GetConfiguration(1);
    second->SetLoopKind(qvx_drive::kLoopPosition);
    second->SetLimiterMode(qvx_drive::kProfilerNone);
    second->SetSource(0, Analog(2));
    inputs.GetInputFunctionText(2, 1, row, text);
    EXPECT_EQ(text, " Analog Input 3 -- Position Loop 1");
    // With a limiter active the command input goes to the limiter first, so the text names the
    // limiter and no longer the loop.
    second->SetLimiterMode(qvx_drive::kProfilerAccelDecel);
    ASSERT_EQ(second->GetLimiterMode(), qvx_drive::kProfilerAccelDecel);
    second->SetSource(0, Analog(2));
    inputs.GetInputFunctionText(2, 1, row, text);
    EXPECT_EQ(text, " Analog Input 3 -- Command Limiter 1");

    // True means the input exists and is free. An assigned input gives false and an empty text,
    // and so does number 4, which is past the count.
    EXPECT_TRUE(inputs.FindInputFunction(0, text));
    EXPECT_EQ(text, " Analog Input 1 -- Unassigned");
    EXPECT_FALSE(inputs.FindInputFunction(1, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(inputs.FindInputFunction(4, text));

    int input = -1;
    EXPECT_TRUE(inputs.FindAssignedInput(CQVXResourceInputs::kCommandRow, 1, input));
    EXPECT_EQ(input, 2);
    // With both columns asked for, configuration 0's input 3 is reported, not configuration 1's
    // input 2.
    EXPECT_TRUE(inputs.FindAssignedInput(CQVXResourceInputs::kCommandRow, CQVXResourceInputs::kBothColumns, input));
    EXPECT_EQ(input, 3);
    EXPECT_FALSE(inputs.FindAssignedInput(CQVXResourceInputs::kVelocityFeedbackRow, 3, input));
    // The variable still held 3 from the call before, so this proves that a failed search resets
    // it to -1.
    EXPECT_EQ(input, -1);
}

// A configuration may name inputs that this drive does not have. The table must treat those
// sources as if they were not set.
TEST_F(ResourceInputsTest, AnInputAtOrAboveTheDrivesCountIsNeverAssignedAndTheCountsAreCapped)
{
    Counts(2, true);
    // With two inputs only 0 and 1 exist. Analog(2) is the first number out of range, Analog(3)
    // lies further out, and Analog(0) is the valid one for contrast.
    SetSources({{qvx_drive::kSlotMotorTemperatureInput, Analog(3)}}, Analog(2), Analog(0));
    CQVXResourceInputs analog(CQVXResourceInputs::kAnalogInputs, pellix, &Manager(), &Model(1));
    int row = -1;
    std::string text;
    analog.GetInputFunctionText(3, 0, row, text);
    EXPECT_EQ(row, CQVXResourceInputs::kNoFunction);
    int input = -1;
    EXPECT_FALSE(analog.FindAssignedInput(CQVXResourceInputs::kMotorTemperatureRow, 3, input));
    // An input that does not exist is not offered as unassigned either.
    EXPECT_FALSE(analog.FindInputFunction(3, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(analog.FindAssignedInput(CQVXResourceInputs::kCommandRow, 0, input));
    EXPECT_TRUE(analog.FindAssignedInput(CQVXResourceInputs::kCommandRow, 1, input));

    // At most four analog inputs; all eight interface inputs on a drive
    // with the eighth register (their source codes reach input 8).
    Counts(6, true);
    // The server reports 6 inputs, and the table stops at 4.
    EXPECT_EQ(CQVXResourceInputs(CQVXResourceInputs::kAnalogInputs, pellix, &Manager(), &Model(1)).GetCount(), 4);
    EXPECT_EQ(CQVXResourceInputs(CQVXResourceInputs::kInterfaceInputs, pellix, &Manager(), &Model(1)).GetCount(), 8);
    Counts(6, false);
    CQVXResourceInputs interfaces(CQVXResourceInputs::kInterfaceInputs, pellix, &Manager(), &Model(1));
    EXPECT_EQ(interfaces.GetCount(), 4);
    EXPECT_EQ(interfaces.GetName(), "Interface Input");
    // The command of configuration 0 now comes from an interface input, so an interface table has
    // to find it and use its own name in the text.
    SetSources({}, qvx_drive::ControlSource(qvx_drive::kSourceInterfaceInput, 1), Analog(0));
    CQVXResourceInputs again(CQVXResourceInputs::kInterfaceInputs, pellix, &Manager(), &Model(1));
    again.GetInputFunctionText(1, 0, row, text);
    EXPECT_EQ(text, " Interface Input 2 -- Current Loop 0");
}

}  // namespace
}  // namespace editors_test
