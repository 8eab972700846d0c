// The auto-commutation start's checks on the recording fake server: each
// refusal shows its one message and leaves the drive untouched (no set, no
// write); the bridge's events, the poles, and the movement warning's texts.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdapterServices.h"
#include "FakePellix.h"
#include "app/motor/AutoCommStart.h"
#include "app/motor/ConnectionFailureDialog.h"
#include "app/resources/AutoCommTravelResources.h"
#include "platform/com/ComObject.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace {

using qvx_motor::AutoCommStartInputs;
using qvx_motor::AutoCommStartPlan;
using qvx_motor::CheckAutoCommStart;

// Runs CheckAutoCommStart against a fake drive server and a scripted message-box service, so a
// test can set the drive's state, queue the user's answers and then look at which boxes came up.
// Prepare builds a state in which the start is allowed, and a case spoils one or two conditions of
// it before the check runs. The check reports through its return value, the plan it fills and the
// boxes it shows. The last two tests need no drive: one covers a small calculation, the other the
// travel question's dialog, which a modal driver answers.
constexpr char kBraking[] =
    "Commanded Dynamic Braking is active.\nPlease deactivate the Commanded Dynamic Brake\nbefore starting "
    "AutoCommutation.";
constexpr char kBridge[] =
    "The drive's bridge is disabled due to \none or more bridge-inhibiting events.\nClear all bridge-inhibiting "
    "events before proceeding.";
constexpr char kDisabled[] =
    "The Drive is Disabled.\nThe Drive must be Enabled for AutoComm.\nClick OK to Enable the Drive and to proceed "
    "with AutoComm.";
constexpr char kWarning[] = "AutoComm: Movement Warning";

class AutoCommStartTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // A plain pointer for scripting the fake. pellix holds the reference, so this one must not
        // be used after pellix lets go.
        fake = static_cast<FakePellix*>(pellix.p);
        services.pellix = pellix;
        // The service in use before the test is kept here and not in Prepare, which runs again for
        // each case and would replace it with a box of the test's own.
        m_previousBoxes = SetMessageBoxService(boxes);
        Prepare();
    }
    // A connected drive with its bridge on, nothing active, a brushless
    // rotary motor of 8 poles.
    void Prepare()
    {
        fake->RestoreDefaults();
        // A fresh box for each case, so the shown boxes and queued answers of one case do not run
        // into the next. Answers must therefore be queued after Prepare.
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        engineOn = false;
        events.clear();
        inputs = {};
        // The bridge's state: the "bridge off" cases set this code to 0.
        SetInt(0x0D0000, 1);
        // The current that the movement warning prints as "2.50 Amps".
        SetDouble(0x30008, 2.5);
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, {.real = 8.0});
        inputs.brushless = true;
        // Both callbacks read the fixture's fields when they are called, so a case can change
        // engineOn or events after Prepare. They hold this and must not outlive the fixture.
        inputs.motionEngineOn = [this] { return engineOn; };
        inputs.activeEvents = [this] { return events; };
    }
    void TearDown() override { SetMessageBoxService(m_previousBoxes); }
    void SetInt(int code, int64_t value) { fake->SetAnswer("GetParameterValueInt", code, {.value = value}); }
    void SetDouble(int code, double value) { fake->SetAnswer("GetParameterValueDouble", code, {.real = value}); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : boxes->ShownBoxes())
            texts.push_back(shown.text);
        return texts;
    }
    // Adds up the recorded calls of the listed methods. A call that changes the drive by another
    // method is not counted, so a new one has to be added to the list.
    std::size_t Changes() const
    {
        std::size_t count = 0;
        for (const char* method :
             {"SetParameterValueInt", "SetParameterValueDouble", "SetParameterValueFloat", "SetParameterString",
              "WriteParameterToDrive", "WriteParameterVerifiedToDrive", "SetActiveDriveMode", "EnterMode"})
            count += fake->CountCalls(method);
        return count;
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    test_services::InstalledAdapterServices services;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    AutoCommStartInputs inputs;
    // Prepare does not reset the plan, so its fields mean something only after a check that has
    // filled them.
    AutoCommStartPlan plan;
    bool engineOn = false;
    std::vector<int> events;

private:
    std::shared_ptr<IMessageBoxService> m_previousBoxes;
};

TEST_F(AutoCommStartTest, EachRefusalShowsItsMessageAndLeavesTheDriveUntouched)
{
    struct Case {
        const char* name;
        std::function<void(AutoCommStartTest&)> set;
        std::vector<int> answers;  // answers to the boxes, in order
        // The expected texts in order; an empty string stands for the movement warning, which is
        // recognised by its caption.
        std::vector<std::string> texts;
        bool starts;
    };
    const std::string notConnected = "You must be Connected to a drive to perform AutoCommutation.";
    const std::string engine =
        "The Motion Engine is On.\nPlease turn the Motion Engine Off\nprior to starting AutoComm.\nAutoComm:Required "
        "changes";
    const std::string phaseDetect =
        "Phase Detection is disabled.\nPlease enable Phase Detection\nbefore starting AutoCommutation.";
    const std::string poles = "Please enter a number greater than 1 for number of poles in motor data view.";
    const Case cases[] = {
        {"not connected",
         [](AutoCommStartTest& t) {
             // Braking is set as well, yet only the connection message is expected: the connection
             // is looked at first and the check ends there.
             t.fake->SetResult("GetConnectionStatus", 0);
             t.SetInt(0x0D0003, 0x1000);
         },
         {},
         {notConnected},
         false},
        {"braking and quick stop",
         [](AutoCommStartTest& t) {
             // Two conditions hold at once and one box is expected, so the first refusal ends the
             // check.
             t.SetInt(0x0D0003, 0x1000);
             t.SetInt(0x0D0005, 0x40);
         },
         {},
         {kBraking},
         false},
        {"motion engine", [](AutoCommStartTest& t) { t.engineOn = true; }, {}, {engine}, false},
        {"option 2, phase detection disabled",
         [](AutoCommStartTest& t) {
             // The value below refuses the start only with this option code; the next case sets
             // the same value without it and gets as far as the warning.
             t.inputs.optionCode = 2;
             t.SetInt(0x35000D, 0x8000);
         },
         {},
         {phaseDetect},
         false},
        {"option 1 with the same value", [](AutoCommStartTest& t) { t.SetInt(0x35000D, 0x8000); }, {IDYES}, {""}, true},
        {"bridge off, no event", [](AutoCommStartTest& t) { t.SetInt(0x0D0000, 0); }, {IDYES}, {""}, true},
        {"bridge off, event 1, OK",
         [](AutoCommStartTest& t) {
             t.SetInt(0x0D0000, 0);
             // Event 1 on its own can be cured by enabling the drive, so the user is asked. OK
             // leads on to the movement warning, which takes the second answer.
             t.events = {1};
         },
         {IDOK, IDYES},
         {kDisabled, ""},
         true},
        {"bridge off, event 1, Cancel",
         [](AutoCommStartTest& t) {
             t.SetInt(0x0D0000, 0);
             t.events = {1};
         },
         {IDCANCEL},
         {kDisabled},
         false},
        {"bridge off, two events",
         [](AutoCommStartTest& t) {
             t.SetInt(0x0D0000, 0);
             // Event 1 is active but not alone, so the offer to enable is not made.
             t.events = {1, 3};
         },
         {},
         {kBridge},
         false},
        {"bridge off, another event",
         [](AutoCommStartTest& t) {
             t.SetInt(0x0D0000, 0);
             // One event is not enough for the offer; it has to be event 1.
             t.events = {7};
         },
         {},
         {kBridge},
         false},
        {"rotary, 1.5 poles",
         [](AutoCommStartTest& t) { t.fake->SetAnswer("GetParameterValueFloat", 0x1E000F, {.real = 1.5}); },
         {},
         {poles},
         false},
        {"linear, pole value 0",
         [](AutoCommStartTest& t) {
             // The pole count matters for a rotary motor only: 1.5 is refused above, while 0
             // passes here.
             t.inputs.linear = true;
             t.fake->SetAnswer("GetParameterValueFloat", 0x1E000F, {.real = 0.0});
         },
         {IDYES},
         {""},
         true},
        {"No to the warning", [](AutoCommStartTest&) {}, {IDNO}, {""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        c.set(*this);
        for (int answer : c.answers)
            boxes->Answer(answer);
        // Drops the calls recorded so far, so that Changes counts those of the check alone.
        fake->ClearCalls();
        EXPECT_EQ(CheckAutoCommStart(inputs, plan), c.starts);
        std::vector<std::string> texts = Texts();
        // The warning's text is checked below; here only that it came.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (boxes->ShownBoxes()[i].caption == kWarning)
                texts[i] = "";
        EXPECT_EQ(texts, c.texts);
        // This covers the OK to enabling the drive too: the check takes the answer but makes none
        // of the counted calls itself.
        EXPECT_EQ(Changes(), 0u) << "the checks never change the drive";
        // An answer left over would mean that an expected box never asked for it.
        EXPECT_EQ(boxes->PendingAnswers(), 0u);
    }
}

TEST_F(AutoCommStartTest, TheMovementWarningNamesTheTravelAndTheCurrent)
{
    // Rotary, 8 poles: 1 / 4 + 2 revolutions.
    boxes->Answer(IDYES);
    ASSERT_TRUE(CheckAutoCommStart(inputs, plan));
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, kWarning);
    EXPECT_NE(plan.warning.find("rotate 2.25 revolutions in each direction at 2.50 Amps"), std::string::npos)
        << plan.warning;
    EXPECT_NE(plan.warning.find("based on a motor with 8 poles"), std::string::npos);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, plan.warning);
    EXPECT_DOUBLE_EQ(plan.revolutions, 2.25);

    // Linear, a unit text without "/": the unit is empty; travel 3 × pitch.
    struct Unit {
        const char* text;
        const char* unit;
    };
    for (const Unit& u : {Unit{"mm/e.c", "mm"}, Unit{"mm", ""}}) {
        SCOPED_TRACE(u.text);
        inputs.linear = true;
        inputs.polePitch = 32.0;
        // Widens the text one char at a time, which is right for ASCII only.
        fake->SetAnswer("GetParameterString", 0x2D0001, {.text = std::u16string(u.text, u.text + strlen(u.text))});
        boxes->Answer(IDYES);
        ASSERT_TRUE(CheckAutoCommStart(inputs, plan));
        EXPECT_EQ(plan.unit, u.unit);
        EXPECT_DOUBLE_EQ(plan.travel, 96.0);
        // With an empty unit the two spaces around it stay, so the text reads "96.00", two spaces,
        // "in each".
        EXPECT_NE(plan.warning.find(std::string("travel 96.00 ") + u.unit + " in each\ndirection at 2.50 Amps"),
                  std::string::npos)
            << plan.warning;
    }

    // Neither linear nor brushless: an empty warning, and Yes still starts.
    inputs.linear = false;
    inputs.brushless = false;
    boxes->Answer(IDYES);
    EXPECT_TRUE(CheckAutoCommStart(inputs, plan));
    // The box keeps those of the earlier checks in this test, so the latest is at the back.
    EXPECT_EQ(boxes->ShownBoxes().back().text, "");
    EXPECT_EQ(boxes->ShownBoxes().back().caption, kWarning);
}

TEST(AutoCommRotationStep, IsTheCurrentOverAFifthOfThePeakRating)
{
    // A fifth of 10 is 2, and 3.0 / 2 gives 1.5.
    EXPECT_DOUBLE_EQ(qvx_motor::AutoCommRotationStep(10, 3.0), 1.5);
    // A rating of zero or below gives a step of 0 instead of a division by zero or a negative
    // step.
    EXPECT_DOUBLE_EQ(qvx_motor::AutoCommRotationStep(0, 3.0), 0.0);
    EXPECT_DOUBLE_EQ(qvx_motor::AutoCommRotationStep(-4, 3.0), 0.0);
}

TEST(AutoCommTravelCheck, TheButtonsCarryTheAnswersForARotaryAndALinearMotor)
{
    if (QApplication::instance() == nullptr) {
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        // The application itself is left in place for later tests in the process.
        static int argc = 1;
        static char name[] = "test_app_motor_autocomm_start";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    struct Row {
        int linear;
        const char* ok;
        const char* cancel;
        int answer;
    };
    const Row rows[] = {
        {0, "The motor rotated 2.25 revolutions in each direction.",
         "The motor did not rotate 2.25 revolutions in each direction.  Edit the Motor Data.", IDOK},
        {1, "The motor traveled 96.00 mm in each direction.",
         "The motor did not travel 96.00 mm in each direction.  Edit the Motor Data.", IDCANCEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.linear);
        CConnectionFailureDialog dialog;
        dialog.SetLinear(row.linear);
        dialog.SetRevolutions(2.25);
        dialog.SetTravel(96.0);
        dialog.SetUnitText("mm");
        std::string ok;
        std::string cancel;
        std::string caption;
        // Stands in for the user while DoModal runs: it reads the texts from the open dialog, then
        // ends it with the row's answer, which DoModal returns.
        CDialog::SetModalDriver([&](CDialog& shown) {
            ok = shown.GetDlgItemText(IDOK);
            cancel = shown.GetDlgItemText(IDCANCEL);
            shown.GetWindowText(caption);
            shown.EndDialog(row.answer);
        });
        EXPECT_EQ(dialog.DoModal(), row.answer);
        // The driver refers to this pass's locals, so it is removed before they go out of scope.
        CDialog::SetModalDriver({});
        EXPECT_EQ(ok, row.ok);
        EXPECT_EQ(cancel, row.cancel);
        // The space at the end belongs to the expected caption.
        EXPECT_EQ(caption, "AutoCommutation Feedback ");
    }
    EXPECT_EQ(kv_resources::AutoCommTravelTemplate().id, 333u);
}

}  // namespace
