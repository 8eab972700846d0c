// The Motor page opened by the program's view opener (view id 612) on the
// fake server, offscreen: the panes by motor type, the permanent-magnet
// pane's rows and refusals, and the apply's questions and order.

#include <QLineEdit>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/EventActionSettings.h"
#include "app/model/MonitoringSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/ACInductionMotorObject.h"
#include "app/motor/MotorACIndECPane.h"
#include "app/motor/MotorACIndPowerPane.h"
#include "app/motor/MotorACInductionPane.h"
#include "app/motor/MotorBrakingPane.h"
#include "app/motor/MotorDataDocument.h"
#include "app/motor/MotorDataView.h"
#include "app/motor/MotorPMPane.h"
#include "app/motor/UniversalEncoderPane.h"
#include "app/resources/MotorResources.h"
#include "app/shell/MainFrame.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FrameWnd.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr int kMotorType = 0x30010;
constexpr int kPoles = 0x1E000F;

// Shared by all page tests here, the braking tests included through a derived class. A test starts
// the app with StartOn, adds further answers, and opens the page after that, because the page
// reads the drive while it opens.
class MotorDataViewTest : public ServicesTest {
protected:
    // The motor type and poles are stored before the caller can open the page. EXPECT with an
    // explicit return stands in for ASSERT, which returns without a value and so cannot be used in
    // a function that returns the app.
    std::unique_ptr<TestApp> StartOn(int motorType, double storedPoles = 4)
    {
        auto app = StartWithServer();
        fake = Fake();
        EXPECT_NE(fake, nullptr);
        if (fake == nullptr)
            return app;
        fake->SetAnswer("GetParameterValueInt", kMotorType, ValueAnswer(motorType));
        fake->SetAnswer("GetParameterValueFloat", kPoles, RealAnswer(storedPoles));
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        return app;
    }
    // Gives null both when no view opens and when it is another kind of view, so the tests check
    // the result with ASSERT before using it.
    CMotorDataView* Open(TestApp& app) { return dynamic_cast<CMotorDataView*>(app.OpenView(612)); }
    // A missing list box gives an empty list, which fails the comparison in the test instead of
    // crashing it.
    static std::vector<std::string> ComboTexts(CComboBox* combo)
    {
        std::vector<std::string> texts;
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i)
            texts.push_back(combo->GetLBText(i));
        return texts;
    }
    // Replaces the edit's text by typing, as the user does.
    static void Type(CQVXMaskedEdit& edit, const char* keys)
    {
        auto* line = qobject_cast<QLineEdit*>(edit.GetWidget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, keys);
        // The user leaves the edit: its even and cross checks run.
        edit.SendMessage(WM_KILLFOCUS, 0, 0);
    }
    // No selection and a missing box both come back as the empty text.
    static std::string Selected(CComboBox* combo)
    {
        return combo != nullptr && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel()) : std::string();
    }

    // Filled in by StartOn and replaced each time a new app is started, so it must not be used
    // before that call.
    FakePellix* fake = nullptr;
};

// Starts a fresh app for each type, because the pane is chosen when the page opens. Exactly one of
// the two motor panes may exist, while the braking pane is there for every type.
TEST_F(MotorDataViewTest, TheMotorTypeChoosesTheMotorPaneAndItsPoleRow)
{
    struct Row {
        int motorType;
        bool pmPane;
        bool poleRow;
        const char* poleLabel;
        bool pitchUnits;
        const char* typeText;
        const char* directionLabel;
    };
    // Type 12 shows the text of the rotary induction motor and a rotation direction, although its
    // type word is a linear one. The brush motor uses the permanent-magnet pane with the pole row
    // hidden, so its empty label is never compared.
    const Row rows[] = {
        {0, true, true, "Motor Poles:", false, "Brushless", "Rotation Direction:"},
        {8, true, true, "Pole Pitch:", true, "Linear Brushless", "Direction:"},
        {3, true, false, "", false, "Brush", "Rotation Direction:"},
        {4, false, false, "", false, "AC Induction", "Rotation Direction:"},
        {12, false, false, "", false, "AC Induction", "Rotation Direction:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.motorType);
        auto app = StartOn(row.motorType);
        CMotorDataView* view = Open(*app);
        ASSERT_NE(view, nullptr);
        // Automatic applying is locked as long as the page is open; closing the documents at the
        // end of the loop must release it.
        EXPECT_TRUE(app->Frame()->IsAutoApplyLocked());
        EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Motor Parameters");
        EXPECT_EQ(view->GetDlgItemText(IDC_MOTOR_TYPE), row.typeText);
        EXPECT_EQ(view->GetDlgItemText(IDC_MOTOR_DIRECTION_LABEL), row.directionLabel);
        EXPECT_EQ(ComboTexts(view->GetDlgItemAs<CComboBox>(IDC_MOTOR_DIRECTION)),
                  (std::vector<std::string>{"Inverted", "Standard"}));
        for (const int hidden :
             {IDC_MOTOR_OVERRIDE_ENCODER, IDC_MOTOR_ENCODER, IDC_MOTOR_RESOLVER, IDC_MOTOR_BISS, IDC_MOTOR_PANE_PLACE})
            EXPECT_FALSE(view->GetDlgItem(hidden)->IsWindowVisible()) << hidden;
        EXPECT_TRUE(view->GetMenuButton().IsWindowEnabled());
        // Filling the controls on opening must not count as an edit.
        EXPECT_FALSE(view->IsModified());
        CMotorPMPane* pane = view->GetPMPane();
        ASSERT_EQ(pane != nullptr, row.pmPane);
        EXPECT_EQ(view->GetACInductionPane() != nullptr, !row.pmPane);
        ASSERT_NE(view->GetBrakingPane(), nullptr);
        if (row.motorType == 12)
            EXPECT_NE(dynamic_cast<CACInductionMotorObject*>(view->GetMotorData()->GetMotorObject()), nullptr);
        // Induction rows end here. The remaining checks concern the permanent-magnet pane and
        // would dereference a null pointer.
        if (pane == nullptr)
            continue;
        EXPECT_EQ(pane->GetDlgItem(IDC_PM_POLES)->IsWindowVisible(), row.poleRow);
        EXPECT_EQ(pane->GetDlgItem(IDC_PM_POLE_PITCH_UNITS)->IsWindowVisible(), row.pitchUnits);
        if (row.poleRow)
            EXPECT_EQ(pane->GetDlgItemText(IDC_PM_POLES_LABEL), row.poleLabel);
        // On the placeholder's rectangle.
        CRect placed, place;
        // Both rectangles are in screen coordinates, so they can be compared although the two
        // windows have different parents.
        pane->GetWindowRect(&placed);
        view->GetDlgItem(IDC_MOTOR_PANE_PLACE)->GetWindowRect(&place);
        EXPECT_EQ(placed, place);
        app->CloseAllDocuments(TRUE);
        EXPECT_FALSE(app->Frame()->IsAutoApplyLocked());
    }
}

TEST_F(MotorDataViewTest, WithoutExclusiveAccessTheSelectionAndTheEditsAreDisabled)
{
    auto app = StartOn(0);
    // A connected drive together with access level 1 is what takes exclusive access away here. The
    // ASSERT below makes sure of this starting state, since otherwise the disabled controls would
    // prove nothing.
    fake->SetResult("GetConnectionStatus", 1);
    app->SetAccessLevel(1);
    ASSERT_FALSE(app->HasExclusiveAccess());
    CMotorDataView* view = Open(*app);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetMenuButton().IsWindowEnabled());
    for (const int id : {IDC_MOTOR_DIRECTION, IDC_MOTOR_MANUFACTURER, IDC_MOTOR_MODEL})
        EXPECT_FALSE(view->GetDlgItem(id)->IsWindowEnabled()) << id;
    ASSERT_NE(view->GetPMPane(), nullptr);
    EXPECT_FALSE(view->GetPMPane()->GetDlgItem(IDC_PM_PEAK)->IsWindowEnabled());
    EXPECT_FALSE(view->GetPMPane()->GetDlgItem(IDC_PM_SPEED_UNITS)->IsWindowEnabled());
    EXPECT_FALSE(view->GetBrakingPane()->GetDlgItem(IDC_BRAKE_CONTROL)->IsWindowEnabled());
}

// The steps build on each other in one open page. The pending state is cleared in between, so that
// each later check of IsModified speaks for the step just made.
TEST_F(MotorDataViewTest, ThePermanentMagnetPaneRefusesWhatItsRowsDoNotAllow)
{
    auto app = StartOn(0);
    CMotorDataView* view = Open(*app);
    ASSERT_NE(view, nullptr);
    CMotorPMPane* pane = view->GetPMPane();
    ASSERT_NE(pane, nullptr);
    // 4 is the pole value StartOn stores when a test names none.
    EXPECT_EQ(pane->GetPoleCount(), 4);
    EXPECT_EQ(ComboTexts(pane->GetDlgItemAs<CComboBox>(IDC_PM_SPEED_UNITS)),
              (std::vector<std::string>{"cnt/s", "rad/s", "rpm", "rps"}));
    EXPECT_EQ(ComboTexts(pane->GetDlgItemAs<CComboBox>(IDC_PM_KT_UNITS)),
              (std::vector<std::string>{"N-m/A", "lb-in/A", "oz-in/A", "lb-ft/A"}));
    EXPECT_EQ(ComboTexts(pane->GetDlgItemAs<CComboBox>(IDC_PM_TEMPERATURE_UNITS)), (std::vector<std::string>{"\xB0"
                                                                                                             "C",
                                                                                                             "\xB0"
                                                                                                             "F"}));
    // The motor's speed unit (the drive's code 0 reads "rpm"); a text not
    // in the list would show the first entry.
    EXPECT_EQ(Selected(pane->GetDlgItemAs<CComboBox>(IDC_PM_SPEED_UNITS)), "rpm");

    // The form's group boxes at their dialog-unit rectangles.
    struct Box {
        int id;
        CRect units;
    };
    // The rectangles are written as left, top, left + width, top + height, in dialog units.
    for (const Box& box : {Box{IDC_MOTOR_FEEDBACK_GROUP, CRect(186, 26, 186 + 176, 26 + 350)},
                           Box{IDC_MOTOR_COMMUTATION_GROUP, CRect(367, 26, 367 + 150, 26 + 209)},
                           Box{IDC_MOTOR_BRAKING_GROUP, CRect(367, 239, 367 + 150, 239 + 137)},
                           Box{IDC_MOTOR_PANE_PLACE, CRect(5, 88, 5 + 175, 88 + 288)}}) {
        SCOPED_TRACE(box.id);
        // MapDialogRect converts in place, hence the copy. The actual rectangle arrives in screen
        // coordinates and has to be brought to the view's client area before the two can be
        // compared.
        CRect expected = box.units;
        view->MapDialogRect(&expected);
        CRect actual;
        view->GetDlgItem(box.id)->GetWindowRect(&actual);
        view->ScreenToClient(&actual);
        EXPECT_EQ(actual, expected);
    }

    // "Linear AC Induction" from the menu only marks changes pending.
    view->SetApplyState(false, 0);
    // Presets the menu's result, so the click message below runs the command without a popup menu
    // waiting for a user. Type and pane must stay as they were.
    view->GetMenuButton().m_nMenuResult = ID_MOTOR_LINEAR_AC_INDUCTION;
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MOTOR_SELECT, BN_CLICKED),
                      reinterpret_cast<LPARAM>(view->GetDlgItem(IDC_MOTOR_SELECT)));
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->GetMotorData()->GetMotorObject()->TypeName, "Brushless");
    EXPECT_EQ(view->GetPMPane(), pane);
    view->SetApplyState(false, 0);

    struct Entry {
        int edit;
        const char* text;
        bool refused;
    };
    // Order matters, because peak and continuous current are checked against each other. With a
    // peak of 10 a continuous 12 is refused and 5 is taken; then a peak of 4 is refused for being
    // below that 5, and 20 is taken. For the poles, the odd 7 is refused.
    const Entry entries[] = {
        {IDC_PM_POLES, "7", true},  {IDC_PM_POLES, "2", false},      {IDC_PM_POLES, "9998", false},
        {IDC_PM_PEAK, "10", false}, {IDC_PM_CONTINUOUS, "12", true}, {IDC_PM_CONTINUOUS, "5", false},
        {IDC_PM_PEAK, "4", true},   {IDC_PM_PEAK, "20", false},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(std::to_string(entry.edit) + " " + entry.text);
        Type(pane->Edit(entry.edit), entry.text);
        EXPECT_EQ(pane->Edit(entry.edit).IsErrorShown(), entry.refused);
    }
    EXPECT_EQ(pane->GetPoleCount(), 9998);
    // The last accepted entries have reached the motor object: neither the refused 4 nor the
    // refused 12 remains in it.
    EXPECT_EQ(view->GetMotorData()->GetMotorObject()->PeakCurrent, 20.0f);
    EXPECT_EQ(view->GetMotorData()->GetMotorObject()->ContinuousCurrent, 5.0f);
    EXPECT_TRUE(view->IsModified());

    auto* temperature = pane->GetDlgItemAs<CComboBox>(IDC_PM_TEMPERATURE_UNITS);
    temperature->SetCurSel(1);
    // Selecting an entry from code sends no CBN_SELCHANGE, so the notification a user's choice
    // would cause is sent by hand.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PM_TEMPERATURE_UNITS, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(temperature));
    EXPECT_EQ(view->GetMotorData()->GetMotorObject()->TemperatureUnits, "\xB0"
                                                                        "F");
}

// ValidateAndApply is the command's path with its questions, ApplyChanges the quiet one. The boxes
// add up through the whole test, which is why later parts use indexes above 0 or compare with an
// earlier count.
TEST_F(MotorDataViewTest, ApplyAsksBeforeStoringDisablesTheBridgeAndWritesFeedbackThenMotor)
{
    auto app = StartOn(0);
    CMotorDataView* view = Open(*app);
    ASSERT_NE(view, nullptr);
    // Set after opening, so the page starts without a drive and the apply then finds one.
    fake->SetResult("GetConnectionStatus", 1);

    // Nothing pending: nothing happens.
    fake->ClearCalls();
    view->ValidateAndApply();
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);

    // From the command with a drive: the question; No applies nothing.
    view->SetApplyState(true, 0);
    // Answers are queued ahead, since the box is asked and answered inside the call that follows.
    boxes->Answer(IDNO);
    view->ValidateAndApply();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "This will store the Project to NVM, are you sure you want to continue?");
    EXPECT_EQ(boxes->ShownBoxes()[0].type, UINT(MB_YESNO | MB_ICONWARNING));
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);

    // Yes with an enabled drive: the bridge goes off first, the feedback is
    // written before the motor, and the page ends with nothing pending.
    app->Frame()->SetDriveEnabledFlag(true);
    view->GetPMPane()->Edit(IDC_PM_POLES).SetWindowText("6");
    // Two answers for two boxes, in the order they appear: the question about storing, then the
    // notice about the bridge. With the box refused earlier at index 0, the notice is at index 2.
    boxes->Answer(IDYES);
    boxes->Answer(IDOK);
    fake->ClearCalls();
    view->ValidateAndApply();
    ASSERT_GE(boxes->ShownBoxes().size(), 3u);
    EXPECT_EQ(boxes->ShownBoxes()[2].text, "The Bridge will be disabled to apply the new Motor Data settings.");
    const std::vector<std::string> calls = fake->CallTexts();
    // A call that was not made gives calls.size(). The chain bridge < feedback < poles < size
    // below therefore proves the order and also that all three calls were made.
    auto at = [&](const std::string& call) {
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    };
    const std::size_t bridge = at(PellixCall("CommandDisableBridge"));
    const std::size_t feedback = at(PellixCall("WriteParameterVerifiedToDrive", 0x40180000));
    const std::size_t poles = at(PellixCall("SetParameterValueFloat", kPoles, 6.0));
    EXPECT_LT(bridge, feedback);
    EXPECT_LT(feedback, poles);
    EXPECT_LT(poles, calls.size());
    EXPECT_FALSE(view->IsModified());

    // Another apply path never asks and never stores.
    view->SetApplyState(true, 0);
    app->Frame()->SetDriveEnabledFlag(false);
    const std::size_t shown = boxes->ShownBoxes().size();
    fake->ClearCalls();
    // The drive flag is off now, so no bridge command is expected either. The verified write shows
    // that the feedback was really applied and the quiet run did not simply do nothing.
    view->ApplyChanges();
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    EXPECT_EQ(fake->CountCalls("StoreDriveParameter"), 0u);
    EXPECT_EQ(fake->CountCalls("CommandDisableBridge"), 0u);
    EXPECT_GT(fake->CountCalls("WriteParameterVerifiedToDrive"), 0u);
}

// The encoder pane's resolution takes the rule the AutoComm results take:
// at 3000 rpm, 10000 loop samples a second (20 kHz switching) and 4 counts
// a line, the velocity limits hold the motor's maximum speed up to 1638399
// lines. Above it Apply is refused with the field's range message before
// anything is asked or written; the page stays pending.
TEST_F(MotorDataViewTest, AResolutionTheVelocityLimitsCannotHoldIsRefusedOnApply)
{
    // 8 poles make the 4 electrical cycles a turn that the written value at the end depends on.
    auto app = StartOn(2, 8);
    fake->SetAnswer("GetParameterValueInt", 0x2D0003, ValueAnswer(3));
    fake->SetAnswer("GetParameterValueInt", 0x1D004B, ValueAnswer(0x0201));
    fake->SetAnswer("GetParameterValueFloat", 0x1E0008, RealAnswer(3000.0));
    fake->SetAnswer("GetParameterValueDouble", 0x190023, RealAnswer(20.0));
    CMotorDataView* view = Open(*app);
    ASSERT_NE(view, nullptr);
    CUniversalEncoderPane* pane = view->GetUniversalEncoderPane();
    ASSERT_NE(pane, nullptr);

    Type(pane->ResolutionEdit(), "1638400");
    view->SetApplyState(true, 0);
    fake->ClearCalls();
    view->ValidateAndApply();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Resolution Cannot Exceed 1638399!");
    EXPECT_TRUE(view->IsModified());
    // rfind with position 0 can match only at the start of the text, so this tests the prefix
    // without searching the whole call. A refused apply may still read, but not set or write.
    for (const std::string& call : fake->CallTexts())
        EXPECT_TRUE(call.rfind("Set", 0) != 0 && call.rfind("Write", 0) != 0) << call;

    Type(pane->ResolutionEdit(), "1638399");
    view->SetApplyState(true, 0);
    fake->ClearCalls();
    view->ValidateAndApply();
    // Starts at 1 because box 0 is the refusal from the first half. Other questions may appear, as
    // long as none of them is a range message.
    for (std::size_t i = 1; i < boxes->ShownBoxes().size(); ++i)
        EXPECT_EQ(boxes->ShownBoxes()[i].text.find("Cannot Exceed"), std::string::npos) << boxes->ShownBoxes()[i].text;
    EXPECT_FALSE(view->IsModified());
    // 4 counts a line over 4 electrical cycles a turn.
    const std::vector<std::string> calls = fake->CallTexts();
    // 1638399 lines x 4 counts / 4 cycles gives back 1638399, so the number expected here equals
    // the number typed.
    EXPECT_NE(std::find(calls.begin(), calls.end(), PellixCall("SetParameterValueInt", 0x30014, 1638399)), calls.end());
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

class MotorBrakingTest : public MotorDataViewTest {
protected:
    // Setting the box from code sends no notification, so BN_CLICKED follows by hand. The handler
    // then finds the box already in its new state, as after a real click, and has to put it back
    // if the user says No.
    static void Click(CMotorBrakingPane& pane, bool checked)
    {
        pane.CheckDlgButton(IDC_BRAKE_CONTROL, checked ? BST_CHECKED : BST_UNCHECKED);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRAKE_CONTROL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(pane.GetDlgItem(IDC_BRAKE_CONTROL)));
    }
};

// Follows the box through one life: refused, confirmed, applied, applied again unchanged, and
// cleared. The event actions are edited directly in the model between the steps, to tell a rewrite
// apart from leaving them alone.
TEST_F(MotorBrakingTest, BrakeControlAsksRewritesTheEventActionsOnceAndAlwaysWritesTheDelays)
{
    auto app = StartOn(0);
    // Stored before the page opens, because the pane reads the delay then. The same 250 must go
    // back to the drive on apply, although nobody edits it.
    fake->SetAnswer("GetParameterValueInt", 0x440000, ValueAnswer(250));
    CMotorDataView* view = Open(*app);
    ASSERT_NE(view, nullptr);
    CMotorBrakingPane* pane = view->GetBrakingPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->GetDlgItem(IDC_BRAKE_CONTROL)->IsWindowVisible());
    EXPECT_EQ(pane->GetAppliedDelay(), 250);
    EXPECT_EQ(pane->GetDlgItemText(IDC_BRAKE_APPLIED_DELAY), "250");

    // No: the box stays clear and nothing is pending.
    boxes->Answer(IDNO);
    Click(*pane, true);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].type, UINT(MB_YESNO));
    EXPECT_EQ(pane->GetBrakeControl(), 0);
    EXPECT_EQ(pane->IsDlgButtonChecked(IDC_BRAKE_CONTROL), 0u);
    EXPECT_FALSE(view->IsModified());

    // Event actions of the edited model: "Disable Power Bridge" where 8 is
    // allowed and where only 10 is, and "Dynamic Brake".
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    manager->EnsureTransfer(16);
    auto& actions = qvx_drive::GetDriveModel(app->GetDriveAdapter(), 1)->GetMonitoring().GetEventActions();
    // Bit n of the mask allows action n. The mask is set before the action, so that the action is
    // one the entry allows at that moment.
    auto entry = [&](int event, uint32_t allowed, int action) {
        actions.GetEntry(event)->SetAllowedActions(allowed);
        actions.GetEntry(event)->SetAction(action);
    };
    // The three entries lead to different replacements: 1 becomes 8 when 8 and 10 are both
    // allowed, 1 becomes 10 when 8 is missing, and 4 becomes 9 although 11 is allowed too.
    entry(0, (1u << 1) | (1u << 8) | (1u << 10), 1);
    entry(1, (1u << 1) | (1u << 10), 1);
    entry(2, (1u << 4) | (1u << 9) | (1u << 11), 4);

    boxes->Answer(IDYES);
    Click(*pane, true);
    EXPECT_EQ(pane->GetBrakeControl(), 1);
    EXPECT_TRUE(view->IsModified());
    fake->ClearCalls();
    view->ApplyChanges();
    EXPECT_EQ(actions.GetEntry(0)->GetAction(), 8);
    EXPECT_EQ(actions.GetEntry(1)->GetAction(), 10);
    EXPECT_EQ(actions.GetEntry(2)->GetAction(), 9);
    EXPECT_TRUE(actions.GetBrakeActionsEnabled());
    const std::vector<std::string> calls = fake->CallTexts();
    // Three independent searches: they require the calls to be there but say nothing about their
    // order.
    EXPECT_NE(std::find(calls.begin(), calls.end(), PellixCall("SetParameterValueInt", 0x24002D, 1)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), PellixCall("SetParameterValueInt", 0x440000, 250)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), PellixCall("WriteParameterToDrive", 0x40440000)), calls.end());

    // Applying again without a change of the box leaves the actions alone;
    // the delays are written again.
    fake->SetAnswer("GetParameterValueInt", 0x24002D, ValueAnswer(1));
    // A marker: had the apply rewritten the actions a second time, this 1 would have become 10
    // again, as it did above.
    actions.GetEntry(1)->SetAction(1);
    view->SetApplyState(true, 0);
    fake->ClearCalls();
    view->ApplyChanges();
    EXPECT_EQ(actions.GetEntry(1)->GetAction(), 1);
    const std::vector<std::string> again = fake->CallTexts({"WriteParameterToDrive"});
    EXPECT_NE(std::find(again.begin(), again.end(), PellixCall("WriteParameterToDrive", 0x40440000)), again.end());

    // Clearing it turns "Apply Brake AND Dynamic Brake" back into "Dynamic Brake".
    entry(3, (1u << 4) | (1u << 11), 11);
    boxes->Answer(IDYES);
    Click(*pane, false);
    view->ApplyChanges();
    EXPECT_EQ(actions.GetEntry(3)->GetAction(), 4);
    EXPECT_FALSE(actions.GetBrakeActionsEnabled());
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// A temperature unit code the program does not know (the drive powers up
// with 2): the induction pane, whose list starts with Fahrenheit, shows the
// drive's Celsius value as Celsius.
TEST_F(MotorDataViewTest, TheInductionPaneShowsAnUnknownTemperatureCodeInTheDrivesCelsius)
{
    // The unit code and the maximum are stored after the start and before the opening. An Answer
    // with just its real part filled in is enough for the float read.
    auto app = StartOn(4);
    fake->SetAnswer("GetParameterValueInt", 0x1D004A, ValueAnswer(2));
    FakePellix::Answer maximum;
    maximum.real = 100.0;
    fake->SetAnswer("GetParameterValueFloat", 0x2D004A, maximum);
    CMotorDataView* view = Open(*app);
    ASSERT_NE(view, nullptr);
    CMotorACInductionPane* pane = view->GetACInductionPane();
    ASSERT_NE(pane, nullptr);
    // Falling back to the first entry of this list would label the value Fahrenheit. Matching the
    // selection by text and the value as 100.000, not 212, shows that unit and number stay
    // together.
    EXPECT_EQ(Selected(pane->GetDlgItemAs<CComboBox>(IDC_ACI_TEMPERATURE_UNITS)), "\xB0"
                                                                                  "C");
    EXPECT_EQ(pane->GetDlgItemText(IDC_ACI_TEMPERATURE), "100.000");
    EXPECT_FALSE(view->IsModified());
}

// The answers prepare an induction motor with model 1, a base frequency of 30, rpm and Celsius.
// The steps then work on one open page, and the speed unit changed halfway has to be set back
// before the rated speed is checked.
TEST_F(MotorDataViewTest, TheInductionPaneSwapsItsPhaseSubPaneAndLimitsTheRatedSpeed)
{
    auto app = StartOn(4);
    fake->SetAnswer("GetParameterValueInt", 0x1E0018, ValueAnswer(1));
    fake->SetAnswer("GetParameterValueInt", 0x3002A, ValueAnswer(30));
    fake->SetAnswer("GetParameterValueInt", 0x1D004B, ValueAnswer(0x0201));
    fake->SetAnswer("GetParameterValueInt", 0x1D004A, ValueAnswer(0));
    CMotorDataView* view = Open(*app);
    ASSERT_NE(view, nullptr);
    CMotorACInductionPane* pane = view->GetACInductionPane();
    ASSERT_NE(pane, nullptr);
    // A reference to the page's own motor object, so the checks below see what the pane's handlers
    // change in it.
    CMotorDataObject& motor = *view->GetMotorData()->GetMotorObject();

    // Name plate: the power sub-pane; choosing the equivalent circuit swaps it.
    EXPECT_NE(pane->GetPowerPane(), nullptr);
    EXPECT_EQ(pane->GetEquivalentCircuitPane(), nullptr);
    auto* phase = pane->GetDlgItemAs<CComboBox>(IDC_ACI_PHASE_PARAMETERS);
    EXPECT_EQ(Selected(phase), "Name Plate");
    // The entry index is the stored model: 0 is the equivalent circuit, 1 the name plate. The old
    // sub-pane must be gone after the change, not just hidden, as its getter has to return null.
    phase->SetCurSel(0);
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ACI_PHASE_PARAMETERS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(phase));
    EXPECT_NE(pane->GetEquivalentCircuitPane(), nullptr);
    EXPECT_EQ(pane->GetPowerPane(), nullptr);
    EXPECT_EQ(motor.InductionModel, 0);
    EXPECT_TRUE(view->IsModified());

    // A rotary pane: no "Hz", no pole-pitch list.
    EXPECT_FALSE(pane->GetDlgItem(IDC_ACI_FREQUENCY_UNIT)->IsWindowVisible());
    EXPECT_FALSE(pane->GetDlgItem(IDC_ACI_POLE_PITCH_UNITS)->IsWindowVisible());
    EXPECT_EQ(pane->GetDlgItemText(IDC_ACI_POLES_LABEL), "Motor Poles:");
    EXPECT_EQ(ComboTexts(pane->GetDlgItemAs<CComboBox>(IDC_ACI_TEMPERATURE_UNITS)), (std::vector<std::string>{"\xB0"
                                                                                                              "F",
                                                                                                              "\xB0"
                                                                                                              "C"}));
    EXPECT_EQ(Selected(pane->GetDlgItemAs<CComboBox>(IDC_ACI_TEMPERATURE_UNITS)), "\xB0"
                                                                                  "C");
    EXPECT_EQ(ComboTexts(pane->GetDlgItemAs<CComboBox>(IDC_ACI_POWER_UNITS)), (std::vector<std::string>{"W", "hp"}));

    // The speed unit follows into the disabled rated-speed list.
    auto* speed = pane->GetDlgItemAs<CComboBox>(IDC_ACI_SPEED_UNITS);
    // The entry is looked up by its text, from the start of the list, so the test does not depend
    // on the position of the units.
    speed->SetCurSel(speed->FindStringExact(-1, "rps"));
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ACI_SPEED_UNITS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(speed));
    EXPECT_EQ(motor.VelocityUnits, "rps");
    EXPECT_EQ(Selected(pane->GetDlgItemAs<CComboBox>(IDC_ACI_RATED_SPEED_UNITS)), "rps");
    EXPECT_FALSE(pane->GetDlgItem(IDC_ACI_RATED_SPEED_UNITS)->IsWindowEnabled());

    // The two current refusals.
    Type(pane->Edit(IDC_ACI_RATED_CURRENT), "10");
    Type(pane->Edit(IDC_ACI_NO_LOAD), "12");
    EXPECT_TRUE(pane->Edit(IDC_ACI_NO_LOAD).IsErrorShown());
    Type(pane->Edit(IDC_ACI_NO_LOAD), "4");
    EXPECT_FALSE(pane->Edit(IDC_ACI_NO_LOAD).IsErrorShown());
    Type(pane->Edit(IDC_ACI_RATED_CURRENT), "3");
    EXPECT_TRUE(pane->Edit(IDC_ACI_RATED_CURRENT).IsErrorShown());

    // Leaving the rated speed: rpm (F = 60) on a base frequency of 30 gives
    // 2 up to 1800.
    speed->SetCurSel(speed->FindStringExact(-1, "rpm"));
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ACI_SPEED_UNITS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(speed));
    struct Speed {
        const char* text;
        bool refused;
    };
    // The upper end is 60 x 30 = 1800. The pane accepts that value itself and refuses from 1801
    // on, whereas CheckRatedSpeed in the motor object is tested with its maximum excluded. Refused
    // and accepted entries alternate, so the error mark must also disappear again.
    for (const Speed& row : {Speed{"1800", false}, Speed{"1801", true}, Speed{"2", false}, Speed{"1", true}}) {
        SCOPED_TRACE(row.text);
        Type(pane->Edit(IDC_ACI_RATED_SPEED), row.text);
        // Type sends its focus message to the edit alone. The pane learns that the field was left
        // through EN_KILLFOCUS, which is sent here by hand.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ACI_RATED_SPEED, EN_KILLFOCUS),
                          reinterpret_cast<LPARAM>(pane->GetDlgItem(IDC_ACI_RATED_SPEED)));
        EXPECT_EQ(pane->Edit(IDC_ACI_RATED_SPEED).IsErrorShown(), row.refused);
    }
}

}  // namespace
}  // namespace shell_test
