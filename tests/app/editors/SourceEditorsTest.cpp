// The encoder output and command-source editors and the feedback
// interpolation monitor on the real drive models and transfers over the fake
// server.

#include "EditorsFixture.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "app/editors/EmulatedEncoderEditor.h"
#include "app/editors/FeedbackInterpolationMonitor.h"
#include "app/editors/FollowingEditor.h"
#include "app/editors/PWMDeviceEditor.h"
#include "app/editors/ShuntEditor.h"
#include "app/editors/StepAndDirDeviceEditor.h"
#include "app/editors/TemperatureLimitsEditor.h"
#include "app/editors/ThermistorEditor.h"
#include "app/framework/controls/DriveDataUser.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/DigitalAbsoluteEncoder.h"
#include "app/model/EmulatedEncoder.h"
#include "app/model/Gearing.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PWMSensor.h"
#include "app/model/transfer/TransferClass.h"
#include "fakes/TestTransfers.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace editors_test {
namespace {

// Drives editors through their field calls and checks both what the editor answers and what the
// model behind it then holds. Model(1) is the edited model; the monitor tests also fill Model(0),
// which stands for what the drive holds. An editor is made, bound to a source where it has one,
// and opened before its fields are set, since opening can add the device it works on. The monitor
// tests script the message box answer first, then ask for approval, and read the order of suspend
// and resume from a recorder. The last test uses recording transfers to see which class numbers
// each editor touches.
constexpr double kPi = std::numbers::pi;

// ---- encoder output ----

class EmulatedEncoderTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        // Class 14 is the one this editor writes and reverts (see the table in the last test), so
        // its transfer is made here, before a test opens the editor.
        Manager().EnsureTransfer(14);
    }
    // A device of the given index period, then the editor opened on it.
    std::unique_ptr<EmulatedEncoderEditor> OpenOn(int period)
    {
        auto made = qvx_drive::CreateDevice(qvx_drive::kDeviceEmulatedEncoder, 0, 0, Model(1));
        // A borrowed pointer, taken before the object is moved into the model below. From then on
        // the device list owns the device, so the pointer is good only as long as that list keeps
        // it.
        device = dynamic_cast<qvx_drive::EmulatedEncoder*>(made.get());
        device->SetOutputCounts(period);
        device->SetMode(1);
        Model(1).GetPowerStage().GetDevices().AddDevice(std::move(made), 2);
        // The device must already be in the model when the editor opens, because the tests expect
        // the editor to work on this very object.
        auto editor = Make<EmulatedEncoderEditor>();
        EXPECT_TRUE(editor->Open());
        return editor;
    }
    // Not owned. Each call of OpenOn points it at the newest device.
    qvx_drive::EmulatedEncoder* device = nullptr;
};

TEST_F(EmulatedEncoderTest, IndexPositionAndPeriodAreRoundedByTheDevice)
{
    auto editor = OpenOn(0);
    ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kDivider, 4));
    // The index period can be set only while multiple indices are on. Without this line the two
    // period cases below would be refused, as the model was opened with period 0.
    ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kMultipleIndices, 1));
    struct Case {
        int field;
        int value;
        int stored;
    };
    // At divider 4 the position lands on multiples of 16: 37 / 16 = 2.31 goes to 2 * 16 = 32, and
    // 41 / 16 = 2.56 goes to 3 * 16 = 48. The periods land on multiples of 4: 1023 becomes 256 * 4
    // = 1024, and 2050, halfway between 2048 and 2052, goes up.
    const Case cases[] = {
        {EmulatedEncoderEditor::kActualIndexPosition, 37, 32},
        {EmulatedEncoderEditor::kActualIndexPosition, 41, 48},
        {EmulatedEncoderEditor::kActualIndexPeriod, 1023, 1024},
        {EmulatedEncoderEditor::kActualIndexPeriod, 2050, 2052},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(editor->SetInt(c.field, c.value));
        EXPECT_EQ(Int(*editor, c.field), c.value);
        // The field three places further on shows what the device really stored, while the field
        // that was set goes on showing the typed value.
        EXPECT_EQ(Int(*editor, c.field + 3), c.stored);
    }
    // A new divider applies the remembered position again: 37 at divider 8.
    ASSERT_TRUE(editor->SetInt(EmulatedEncoderEditor::kActualIndexPosition, 37));
    ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kDivider, 8));
    EXPECT_EQ(device->GetIndexPosition(), 32);
    // Divider 1 rounds to multiples of 4, and 36 can only come from the typed 37. Had the editor
    // rounded the stored 32 again, the result would have stayed 32.
    ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kDivider, 1));
    EXPECT_EQ(device->GetIndexPosition(), 36);
    EXPECT_EQ(EntryTexts(*editor, EmulatedEncoderEditor::kDivider),
              (std::vector<std::string>{"1", "2", "4", "8", "16", "32"}));
    // None of these is in the entry list: one below it, one between two entries and one above.
    // Each is refused, and the divider keeps the last accepted value, 1.
    for (int divider : {0, 3, 64}) {
        EXPECT_FALSE(editor->SetEnum(EmulatedEncoderEditor::kDivider, divider)) << divider;
    }
    EXPECT_EQ(device->GetDivideAmount(), 1);
}

TEST_F(EmulatedEncoderTest, MultipleIndicesKeepANonZeroPeriodAndOffClearsIt)
{
    struct Case {
        int openPeriod;
        std::vector<int> switches;  // values of "Multiple Indices" in turn
        std::vector<int> periods;   // the device's period after each
    };
    // Switching on with no period gives 1024, so that "on" never stands beside a zero period.
    // Switching off stores 0, yet a period of 2048 comes back at the next switch on, so the editor
    // has to remember it while the device holds 0.
    const Case cases[] = {
        {0, {1, 0, 1}, {1024, 0, 1024}},
        {2048, {1, 0, 1}, {2048, 0, 2048}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openPeriod);
        auto editor = OpenOn(c.openPeriod);
        // The choice is read from the period the device was opened with: 0 shows as off, 2048 as
        // on.
        EXPECT_EQ(Enum(*editor, EmulatedEncoderEditor::kMultipleIndices), c.openPeriod != 0 ? 1 : 0);
        for (std::size_t i = 0; i < c.switches.size(); ++i) {
            ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kMultipleIndices, c.switches[i]));
            EXPECT_EQ(device->GetOutputCounts(), c.periods[i]);
            EXPECT_EQ(Enum(*editor, EmulatedEncoderEditor::kMultipleIndices), c.switches[i]);
        }
    }
}

TEST_F(EmulatedEncoderTest, FieldsOneToSixNeedTheEmulatedOutputAndPeriodsMultipleIndices)
{
    auto editor = OpenOn(0);
    struct Case {
        int type;
        int multiple;
        std::vector<bool> enabled;  // fields 0 to 7
    };
    // With type 0 only fields 0 and 7 stay enabled, whatever the multiple indices say. Type 1
    // enables the rest except fields 3 and 6, the typed and the stored index period, which need
    // multiple indices as well.
    const Case cases[] = {
        {0, 0, {true, false, false, false, false, false, false, true}},
        {0, 1, {true, false, false, false, false, false, false, true}},
        {1, 0, {true, true, true, false, true, true, false, true}},
        {1, 1, {true, true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.multiple);
        // The order matters: type 1 comes first because "Multiple Indices" is disabled under type
        // 0 and could not be set there. The type under test goes in last.
        ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kType, 1));
        ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kMultipleIndices, c.multiple));
        ASSERT_TRUE(editor->SetEnum(EmulatedEncoderEditor::kType, c.type));
        EXPECT_EQ(Enabled(*editor, 8), c.enabled);
        // A disabled field must also refuse to be set, not just look disabled, so the result is
        // compared with the flag of field 3, the index period.
        EXPECT_EQ(editor->SetInt(EmulatedEncoderEditor::kActualIndexPeriod, 400), c.enabled[3]);
    }
}

// ---- command sources ----

TEST_F(EditorsFixture, CommandSourceEditorsMakeTheirDeviceWhenMissing)
{
    // Configuration 0 has to run first: the device it leaves in the model is the reason
    // configuration 1 validates before its editor is opened.
    for (int configuration : {0, 1}) {
        SCOPED_TRACE(configuration);
        auto step = Make<StepAndDirDeviceEditor>();
        step->BindSource(configuration);
        // Any device of the model on the step and direction input will do:
        // configuration 0's serves configuration 1 too.
        EXPECT_EQ(step->Validate(), configuration == 1);
        ASSERT_TRUE(step->Open());
        qvx_drive::CommandConfiguration& command =
            *Model(1).GetControl().GetDriveConfiguration().GetConfiguration(configuration);
        ASSERT_NE(command.GetGearing(), nullptr);
        // Opening must also leave a complete gearing. Its unit 1 is checked for null before the
        // comparison, because the next line dereferences it.
        ASSERT_NE(command.GetGearing()->GetUnit(1), nullptr);
        EXPECT_TRUE(command.GetGearing()->GetUnit(1)->Equals(*U(userunits_test::kCount)));
        const auto& devices = Model(1).GetPowerStage().GetDevices().GetDevices(configuration);
        // Only the step and direction device is there so far; the PWM editor below brings the
        // count to two.
        ASSERT_EQ(devices.size(), 1u);
        ASSERT_NE(devices[0]->GetSensor(0)->GetCalibration(), nullptr);
        EXPECT_TRUE(step->Validate());  // the device uses the step and direction input

        auto pwm = Make<PWMDeviceEditor>();
        pwm->BindSource(configuration);
        ASSERT_TRUE(pwm->Open());
        ASSERT_NE(pwm->Device(), nullptr);
        auto* calibration = dynamic_cast<qvx_drive::LinearCalibration*>(pwm->Device()->GetCalibration());
        ASSERT_NE(calibration, nullptr);
        EXPECT_TRUE(calibration->GetUnit(1)->Equals(*U(11)));  // "ratio"
        // Opening again keeps the devices.
        ASSERT_TRUE(step->Open());
        ASSERT_TRUE(pwm->Open());
        EXPECT_EQ(Model(1).GetPowerStage().GetDevices().GetDevices(configuration).size(), 2u);
    }
}

TEST_F(EditorsFixture, CommandSourceCodesUnitsAndConversionsFollowTheCommandMode)
{
    // Has to come before the table below, which copies the unit labels as it is built.
    RevAndRpm();  // the drive-values table: "rev" and "rpm"
    struct Case {
        int loopKind;
        int mode;
        std::string units;
        double engineering;  // base units
        double shown;
    };
    // A full turn in base units is 2 * pi: as a position it shows as 1 rev, and as a velocity, 2 *
    // pi per second, it shows as 60 rpm. Torque is in amperes on both sides, so 2.5 stays 2.5.
    const Case cases[] = {
        {qvx_drive::kLoopPosition, 2, translation.GetPositionUnitLabel(), 2 * kPi, 1},
        {qvx_drive::kLoopVelocity, 4, translation.GetVelocityUnitLabel(), 2 * kPi, 60},
        {qvx_drive::kLoopTorque, 1, "A", 2.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The loop kind decides the command mode, and with it the codes, the units and the
        // conversions, so it is set before the editors are made and asked.
        Model(1).GetControl().GetDriveConfiguration().GetConfiguration(1)->SetLoopKind(c.loopKind);
        auto step = Make<StepAndDirDeviceEditor>();
        auto pwm = Make<PWMDeviceEditor>();
        step->BindSource(1);
        pwm->BindSource(1);
        EXPECT_EQ(step->GetCommandMode(), c.mode);
        // The codes differ in two places only: the second argument tells the fields apart (3 and 4
        // here, 1 and 2 for the PWM fields), and the third carries the command mode of the case.
        EXPECT_EQ(step->MapFieldToCode(StepAndDirDeviceEditor::kInput),
                  qvx_drive::PackSourceSelection(0, 3, c.mode, 0, 1));
        EXPECT_EQ(step->MapFieldToCode(StepAndDirDeviceEditor::kOutput),
                  qvx_drive::PackSourceSelection(0, 4, c.mode, 0, 1));
        EXPECT_EQ(pwm->MapFieldToCode(PWMDeviceEditor::kOffset), qvx_drive::PackSourceSelection(0, 1, c.mode, 0, 1));
        EXPECT_EQ(pwm->MapFieldToCode(PWMDeviceEditor::kScale), qvx_drive::PackSourceSelection(0, 2, c.mode, 0, 1));
        std::string units;
        EXPECT_TRUE(step->GetFieldUnits(StepAndDirDeviceEditor::kOutput, units));
        EXPECT_EQ(units, c.units);
        EXPECT_TRUE(pwm->GetFieldUnits(PWMDeviceEditor::kScale, units));
        EXPECT_EQ(units, c.units);
        EXPECT_NEAR(step->ToDisplay(StepAndDirDeviceEditor::kOutput, c.engineering), c.shown, 1e-9);
        EXPECT_NEAR(pwm->ToDisplay(PWMDeviceEditor::kCommanded, c.engineering), c.shown, 1e-9);
        // The way back must undo ToDisplay, or a value would change by being shown and entered
        // again: 60 rpm has to return to 2 * pi.
        EXPECT_NEAR(step->FromDisplay(StepAndDirDeviceEditor::kOutput, c.shown), c.engineering, 1e-9);
    }
    // Guards the comparisons above: with an empty label the units test for position would pass on
    // two empty strings.
    EXPECT_FALSE(translation.GetPositionUnitLabel().empty());
}

TEST_F(EditorsFixture, PwmOffsetInPercentAndLiveValuesOnlyWhileConnected)
{
    auto pwm = Make<PWMDeviceEditor>();
    pwm->BindSource(0);
    ASSERT_TRUE(pwm->Open());
    // The field is in percent while the calibration holds a fraction, so 25 is stored as 25 / 100
    // = 0.25 and is shown as 25 again.
    ASSERT_TRUE(pwm->SetDouble(PWMDeviceEditor::kOffset, 25));
    auto* calibration = dynamic_cast<qvx_drive::LinearCalibration*>(pwm->Device()->GetCalibration());
    EXPECT_DOUBLE_EQ(calibration->GetOffset(), 0.25);
    EXPECT_NEAR(Double(*pwm, PWMDeviceEditor::kOffset), 25, 0.01);

    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        fake->SetResult("GetConnectionStatus", status);
        // Fields 5 and 6 are the live values. They are enabled only at connection status 1, and
        // the first five do not depend on it. The editor is not opened again between the two
        // rounds, so the status is asked for on each query.
        EXPECT_EQ(Enabled(*pwm, 7), (std::vector<bool>{true, true, true, true, true, status == 1, status == 1}));
    }

    // The input type follows the device's direction signal, and the flag.
    auto& configuration = Model(1).GetControl().GetDriveConfiguration();
    EXPECT_EQ(Enum(*pwm, PWMDeviceEditor::kInputType), 0);
    // One choice is kept in two places: device flag 6 of the configuration and the direction
    // signal of the device. Setting the field has to change both.
    ASSERT_TRUE(pwm->SetEnum(PWMDeviceEditor::kInputType, 1));
    EXPECT_TRUE(configuration.GetDeviceFlag(6));
    EXPECT_TRUE(pwm->Device()->IsSignalUsed(qvx_drive::kSignalPWMDirInput, 0));
    // Puts the two out of step on purpose. The device's signal wins: the field still reads 1, and
    // reading it sets the flag again, so a plain read of this field can change the model.
    configuration.SetDeviceFlag(6, false);
    EXPECT_EQ(Enum(*pwm, PWMDeviceEditor::kInputType), 1);
    EXPECT_TRUE(configuration.GetDeviceFlag(6));
}

TEST_F(EditorsFixture, SourceValidateNeedsADeviceOnTheSourcesSignal)
{
    auto pwm = Make<PWMDeviceEditor>();
    pwm->BindSource(0);
    ASSERT_TRUE(pwm->Open());
    auto& command = *Model(1).GetControl().GetDriveConfiguration().GetConfiguration(0);
    // The source is set by hand because the rule in Validate depends on it: only a source that
    // uses the PWM input needs a device there.
    command.SetSource(0, qvx_drive::ControlSource(qvx_drive::kSourcePwmAndDirection, 0));
    EXPECT_TRUE(pwm->Validate());  // the PWM input itself
    // The source still names the PWM input, but nothing serves it any more, so Validate must now
    // refuse.
    Model(1).GetPowerStage().GetDevices().RemoveDevicesOfKind(0, qvx_drive::kDevicePWMSensor);
    EXPECT_FALSE(pwm->Validate());
    command.SetSource(0, qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 0));
    EXPECT_TRUE(pwm->Validate());  // another source: no rule
}

// ---- following ----

class FollowingTest : public EditorsFixture {
protected:
    // Each test starts with an editor bound to configuration 0 and already opened, so whatever
    // Open puts into the model is in place before the test body runs.
    void SetUp() override
    {
        EditorsFixture::SetUp();
        editor = Make<FollowingEditor>();
        editor->BindSource(0);
        ASSERT_TRUE(editor->Open());
    }
    // Looked up at each call rather than kept, so the tests see the configuration the model holds
    // at that moment.
    qvx_drive::CommandConfiguration& Command()
    {
        return *Model(1).GetControl().GetDriveConfiguration().GetConfiguration(0);
    }
    std::unique_ptr<FollowingEditor> editor;
};

TEST_F(FollowingTest, NetworkHostOnlyWithACanProtocol)
{
    struct Case {
        int networkKind;
        std::vector<std::string> entries;
    };
    // Kinds 1 and 6 add the network host to the list; 0, 2 and 3 leave the auxiliary encoder alone
    // in it.
    const Case cases[] = {
        {0, {"Aux Encoder"}},
        {2, {"Aux Encoder"}},
        {3, {"Aux Encoder"}},
        {1, {"Aux Encoder", "Network Host"}},
        {6, {"Aux Encoder", "Network Host"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.networkKind);
        // The kind changes under an open editor, and the entries have to follow without opening it
        // again.
        Model(1).GetNetwork().GetNetwork().SetKind(c.networkKind);
        EXPECT_EQ(EntryTexts(*editor, FollowingEditor::kSource), c.entries);
    }
}

TEST_F(FollowingTest, ReadingAnotherSourceTurnsItIntoTheAuxiliaryEncoder)
{
    Command().SetSource(0, qvx_drive::ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
    EXPECT_FALSE(editor->Validate());  // no device on the auxiliary encoder input
    // An analog input is not among the choices of this editor. The read on the next line therefore
    // does more than report: it writes the auxiliary encoder into the model and makes the device
    // for it, which is why Validate passes afterwards.
    Command().SetSource(0, qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 0));
    EXPECT_EQ(Enum(*editor, FollowingEditor::kSource), qvx_drive::kSourceAuxiliaryEncoder);
    EXPECT_TRUE(Command().SourceEquals(0, qvx_drive::ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0)));
    EXPECT_TRUE(editor->Validate());
    ASSERT_EQ(Model(1).GetPowerStage().GetDevices().GetDevices(0).size(), 1u);

    // The network host takes the auxiliary encoder's device away.
    ASSERT_TRUE(editor->SetEnum(FollowingEditor::kSource, qvx_drive::kSourceCommunicationChannel));
    EXPECT_EQ(Enum(*editor, FollowingEditor::kSource), qvx_drive::kSourceCommunicationChannel);
    EXPECT_TRUE(Model(1).GetPowerStage().GetDevices().GetDevices(0).empty());
    EXPECT_TRUE(editor->Validate());
}

TEST_F(FollowingTest, CountsOutsideTheRangeLeaveTheGearing)
{
    // Kept over the whole test, so the counts are read from the model's own gearing and not
    // through the editor.
    const qvx_drive::Gearing* gearing = Command().GetGearing();
    ASSERT_NE(gearing, nullptr);
    EXPECT_EQ(Int(*editor, FollowingEditor::kInputCounts), 1);
    ASSERT_TRUE(editor->SetInt(FollowingEditor::kInputCounts, 3));
    ASSERT_TRUE(editor->SetInt(FollowingEditor::kOutputCounts, 7));
    EXPECT_EQ(gearing->GetInputCounts(), 3);
    EXPECT_EQ(gearing->GetOutputCounts(), 7);
    // 0 is just below the lower limit of 1. The call fails, and the 3 stored before must survive
    // it.
    EXPECT_FALSE(editor->SetInt(FollowingEditor::kInputCounts, 0));
    const std::string error = Error(*editor);
    // Only the start and the end of the text are compared, which leaves the upper limit open. A
    // result of 0 from rfind with start position 0 means that the text begins with the phrase.
    EXPECT_EQ(error.rfind("Allowed range is 1 <= Input Counts <= ", 0), 0u) << error;
    EXPECT_EQ(error.substr(error.size() - 5), " cts.");
    EXPECT_EQ(gearing->GetInputCounts(), 3);
}

// ---- feedback interpolation monitor ----

class RecordingUser : public CDriveDataUser {
public:
    // Both calls go into one list, so a test can check their order and number together:
    // {"suspend", "resume"} means once each, in that order.
    void SuspendDriveData() override { events.push_back("suspend"); }
    void ResumeDriveData(bool) override { events.push_back("resume"); }
    std::vector<std::string> events;
};

class MonitorTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        boxes = std::make_shared<ScriptedMessageBox>();
        // The service is shared by the whole program, so the one found here is kept and put back
        // in TearDown.
        previousBoxes = SetMessageBoxService(boxes);
        // The list receives the address of a member of this fixture, so TearDown has to take it
        // out again before the fixture is destroyed.
        DriveDataUserList::Instance()->Add(&user);
        // The working units' transfer exists in the program (the translation
        // made it); made here before the models are set up.
        Manager().EnsureTransfer(50);
        Arrange();
        monitor = new FeedbackInterpolationMonitor(&Manager(), &Model(0), &Model(1));  // the manager deletes it
        monitor->SetTranslation(&translation);
        initializeCalls = translation.InitializeCalls();
    }
    void TearDown() override
    {
        // Removes the user only if the list is still there at this point.
        if (DriveDataUserList::Exists()) {
            DriveDataUserList::Instance()->Remove(&user);
        }
        SetMessageBoxService(previousBoxes);
        EditorsFixture::TearDown();
    }
    // Both models: a digital absolute encoder (interpolation 2) serving the
    // position and velocity feedback, positions and velocities in counts.
    // A write of the working units reads the server's values back, so each
    // case arranges the models again.
    void Arrange()
    {
        for (int index : {0, 1}) {
            qvx_drive::DriveModel& model = Model(index);
            auto made =
                qvx_drive::CreateDevice(qvx_drive::kDeviceMotorFeedback, qvx_drive::kFeedbackDigitalAbsolute, 0, model);
            auto* encoder = dynamic_cast<qvx_drive::DigitalAbsoluteEncoder*>(made.get());
            ASSERT_NE(encoder, nullptr);
            encoder->SetUnit(userunits_test::kRev);
            encoder->SetResolutionBits(0, 12);
            // A shift of 2 means 2^2 = 4 position counts to one feedback count. This is the 4
            // expected when the working units change, and with a remembered 3 the amount becomes
            // 2^3 = 8.
            encoder->SetInterpolationShift(2);
            model.GetPowerStage().SetMotorFeedback(encoder);
            auto& configuration = model.GetControl().GetDriveConfiguration();
            configuration.SetSource(qvx_drive::kSlotPositionFeedback,
                                    qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
            configuration.SetSource(qvx_drive::kSlotVelocityFeedback,
                                    qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
            MakeTable(model, 0, userunits_test::kCount, userunits_test::kCountPerSecond, userunits_test::kCount,
                      userunits_test::kCountPerSecond);
        }
        // Makes sure both velocity units really are counts per second, since the cases turn on
        // that and some of them change the unit at (0, 1) afterwards.
        ASSERT_TRUE(Table(0).GetUnit(1, 1)->Equals(*U(userunits_test::kCountPerSecond)));
        ASSERT_TRUE(Table(0).GetUnit(0, 1)->Equals(*U(userunits_test::kCountPerSecond)));
    }
    // The edited velocity ratio's load amount when the first parameter of
    // the working units went to the drive; -1 when none went.
    void WatchWrites()
    {
        // -1 serves as the mark for "nothing written yet", which works because a load amount is
        // not negative.
        writtenLoadAmount = -1;
        // Either call can be the first to carry the parameters, so both are watched.
        for (const char* method : {"WriteParameterToDrive", "WriteParameterVerifiedToDrive"}) {
            fake->OnCall(method, [this](const FakePellix::Call&) {
                // Only the first write is looked at. That proves the ratio was already changed in
                // the edited table when writing began, not some time later.
                if (writtenLoadAmount < 0) {
                    double feedback = 0;
                    Table(1).GetScale(1, feedback, writtenLoadAmount);
                    EXPECT_EQ(feedback, 1);
                }
            });
        }
    }
    double writtenLoadAmount = -1;

    std::shared_ptr<ScriptedMessageBox> boxes;
    std::shared_ptr<IMessageBoxService> previousBoxes;
    RecordingUser user;
    FeedbackInterpolationMonitor* monitor = nullptr;
    int initializeCalls = 0;
};

TEST_F(MonitorTest, AChangedInterpolationAsksOnceAndScalesTheVelocity)
{
    struct Case {
        const char* name;
        int answer;
        bool approved;
        double loadAmount;  // of the velocity ratio 1 : amount
        bool written;
    };
    // The remembered count of 3 gives 2^3 = 8 position counts, hence 1 : 8 for Yes. No keeps
    // feedback counts, hence 1 : 1. Cancel refuses the change, and the amount stays at the -1
    // mark.
    const Case cases[] = {
        {"cancel refuses and writes nothing", IDCANCEL, false, -1, false},
        {"yes: position counts", IDYES, true, 8, true},
        {"no: feedback counts", IDNO, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        // The drive's ratio, 1 : 5, differs from either answer's.
        Table(0).SetScale(1, 1, 5);
        Table(1).SetScale(1, 1, 5);
        WatchWrites();
        // Everything recorded so far is cleared or counted here, so the checks below see this case
        // alone. Boxes are not cleared; their number is compared with the one before.
        user.events.clear();
        fake->ClearCalls();
        const std::size_t shown = boxes->ShownBoxes().size();
        const int calls = translation.InitializeCalls();
        monitor->SetRememberedInterpolationBits(3);  // the drive holds 2
        // The answer has to be scripted before the approval is asked for, because the box is shown
        // and answered inside ApproveChange.
        boxes->Answer(c.answer);
        EXPECT_EQ(Manager().ApproveChange(18), c.approved);
        ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
        EXPECT_EQ(boxes->ShownBoxes().back().text,
                  "For digital absolute encoders, velocoity counts and\nposition counts may represent different "
                  "amounts of travel.\n\nClick Yes to adjust the load scaling to display velocity in\nposition "
                  "counts, No for feedback counts, or Cancel to change\nthe configuration.");
        EXPECT_EQ(boxes->ShownBoxes().back().type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(writtenLoadAmount, c.written ? c.loadAmount : -1);
        EXPECT_EQ(!Writes().empty(), c.written);
        // A written change sets the unit translation up again exactly once; a cancelled one leaves
        // it alone.
        EXPECT_EQ(translation.InitializeCalls() - calls, c.written ? 1 : 0);
        // The users of drive data must be paused and started again around a write. When nothing is
        // written they are not disturbed at all.
        EXPECT_EQ(user.events,
                  c.written ? (std::vector<std::string>{"suspend", "resume"}) : std::vector<std::string>{});
    }
    // The drive now holds the remembered count: no question.
    Arrange();
    qvx_drive::Feedback* feedback = Model(0).GetPowerStage().GetMotorFeedback();
    // Raises the drive's count from 2 to the remembered 3. With both equal there is nothing to
    // decide, so the change passes without a box.
    dynamic_cast<qvx_drive::DigitalAbsoluteEncoder*>(feedback)->SetInterpolationShift(3);
    const std::size_t shown = boxes->ShownBoxes().size();
    EXPECT_TRUE(Manager().ApproveChange(18));
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    EXPECT_EQ(boxes->Unexpected(), 0);
}

TEST_F(MonitorTest, NoQuestionUnlessTheVelocityCountsCanDiffer)
{
    // Differs from the 2 that Arrange gave the encoders, so the silence checked below cannot come
    // from equal counts.
    monitor->SetRememberedInterpolationBits(3);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int cls;
    };
    const Case cases[] = {
        {"velocity feedback from another source",
         [&] { Model(0).GetControl().GetDriveConfiguration().SetSource(4, qvx_drive::ControlSource(2, 0)); }, 18},
        {"load velocity not in counts", [&] { Table(0).SetUnit(0, 1, U(userunits_test::kRpm)); }, 18},
        {"working units already in counts", [] {}, 50},
        {"another class", [] {}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Asks the monitor directly and not through the manager, so the answer is the monitor's
        // own.
        EXPECT_TRUE(monitor->ApproveChange(c.cls));
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(MonitorTest, WorkingUnitsToCountsRememberTheDrivesBitsAndResumeUsersWhenTheWriteFails)
{
    struct Case {
        const char* name;
        bool callFails;  // the server call fails, rather than answering "not written"
        bool approved;
        std::size_t boxes;  // the question, and the report of a failed call
    };
    // An answer of "not written" still approves the change and shows the question only. A failed
    // call refuses the change and adds a second box with the report.
    const Case cases[] = {
        {"the drive does not take the write", false, true, 1},
        {"the server call fails", true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        // Gives the working units something to change: the drive's load velocity is in rpm and the
        // edited one in counts, which is what brings up the question for class 50.
        Table(0).SetUnit(0, 1, U(userunits_test::kRpm));  // the drive shows rpm, the edit counts
        WatchWrites();
        user.events.clear();
        fake->RestoreDefaults();
        // Comes after RestoreDefaults, which would otherwise put the result back. The watchers
        // from WatchWrites still run, as the amount checked below shows.
        fake->SetResult("WriteParameterVerifiedToDrive", 0);
        if (c.callFails) {
            fake->Fail("WriteParameterVerifiedToDrive", E_FAIL);
        }
        const std::size_t before = boxes->ShownBoxes().size();
        boxes->Answer(IDYES);
        // The report of the failed call is a box of its own and needs its own answer, after the
        // one to the question.
        if (c.callFails) {
            boxes->Answer(IDOK);
        }
        EXPECT_EQ(monitor->ApproveChange(50), c.approved);
        // The count remembered is the one the drive holds, 2, so Yes gives 1 : 2^2 = 1 : 4.
        EXPECT_EQ(monitor->GetRememberedInterpolationBits(), 2);
        EXPECT_EQ(writtenLoadAmount, 4);
        EXPECT_EQ(boxes->ShownBoxes().size() - before, c.boxes);
        // The users must be started again in both cases. A missing "resume" after a failed write
        // would leave them paused.
        EXPECT_EQ(user.events, (std::vector<std::string>{"suspend", "resume"}));
    }
    EXPECT_EQ(boxes->Unexpected(), 0);
}

}  // namespace
}  // namespace editors_test

namespace editors_test {
namespace {

// Which classes each editor writes, reverts and reloads, on recording
// transfers.
TEST_F(EditorsFixture, ApplyCancelAndReloadGoToTheEditorsClasses)
{
    using qvx_test::TransferEvent;
    // Has to be in place before the editors are made, so that their calls go to the recorder.
    qvx_test::ScopedRecordingTransfers transfers;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SettingEditor>()> make;
        std::vector<TransferEvent> apply;
        std::vector<TransferEvent> cancel;
        std::vector<TransferEvent> reload;  // empty: no reload
    };
    // Binds to configuration 1 while the concrete type is still known, then hands the editor over
    // as the base type the table stores.
    auto source = [this](auto editor) {
        editor->BindSource(1);
        return std::unique_ptr<SettingEditor>(std::move(editor));
    };
    // Written and reloaded classes need not be the same: PWM writes and reverts 36 but reloads 37.
    // The shunt editor leaves all three lists empty, so its Apply must succeed without a write.
    const Case cases[] = {
        {"step and direction",
         [&] { return source(Make<StepAndDirDeviceEditor>()); },
         {{'W', 40, 1}},
         {{'V', 40, 0}},
         {{'R', 40, 1}}},
        {"following",
         [&] { return source(Make<FollowingEditor>()); },
         {{'W', 19, 1}},
         {{'V', 19, 0}},
         {{'R', 19, 0}, {'R', 19, 1}, {'Q', 19, 0}}},
        {"PWM",
         [&] { return source(Make<PWMDeviceEditor>()); },
         {{'W', 36, 1}},
         {{'V', 36, 0}},
         {{'R', 37, 0}, {'R', 37, 1}, {'Q', 37, 0}}},
        {"encoder output",
         [&] { return std::unique_ptr<SettingEditor>(Make<EmulatedEncoderEditor>()); },
         {{'W', 14, 1}},
         {{'V', 14, 0}},
         {}},
        {"temperature limits",
         [&] { return std::unique_ptr<SettingEditor>(Make<TemperatureLimitsEditor>()); },
         {{'W', 41, 1}},
         {{'V', 41, 0}},
         {}},
        {"shunt: the page writes the class",
         [&] { return std::unique_ptr<SettingEditor>(Make<ShuntEditor>()); },
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SettingEditor> editor = c.make();
        editor->Open();
        // Opening may cause transfers of its own; they are dropped here so that only those of
        // Apply are counted.
        transfers.events.clear();
        EXPECT_EQ(editor->Apply(), true);
        EXPECT_EQ(transfers.Of('W'), c.apply);
        transfers.events.clear();
        // The cast is not checked at run time, so every editor put into the table must derive from
        // TransferEditor.
        static_cast<TransferEditor&>(*editor).Cancel();
        EXPECT_EQ(transfers.Of('V'), c.cancel);
        // An empty list means that Reload is not called for this editor, not that a reload is
        // expected to do nothing.
        if (!c.reload.empty()) {
            transfers.events.clear();
            editor->Reload();
            std::vector<TransferEvent> reload;
            for (const TransferEvent& event : transfers.events) {
                // Other operations that happen during a reload are passed over; the order of the
                // two kinds kept here still counts.
                if (event.operation == 'R' || event.operation == 'Q') {
                    reload.push_back(event);
                }
            }
            EXPECT_EQ(reload, c.reload);
        }
    }
}

}  // namespace
}  // namespace editors_test
