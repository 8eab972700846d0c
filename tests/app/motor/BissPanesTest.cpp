// The BiSS encoder panes offscreen in a test parent over the fake server:
// the rotary pane locked until a template is chosen, the two makers'
// formats, the template dialog's OK without a choice and its Cancel, the
// advanced button, the consistency checks of the custom format with their
// refusals to the parent, and the linear pane's stored format.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdapterServices.h"
#include "FakePellix.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/BissFeedbackLinearPane.h"
#include "app/motor/BissFeedbackPane.h"
#include "app/motor/LinearMotorObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/resources/BissResources.h"
#include "platform/com/ComObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;

constexpr UINT kHostTemplate = 9473;
constexpr DlgTemplate kHost{kHostTemplate, "Motor", 0, 0, 180, 170, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

// Qt needs one QApplication before the first widget is made, and gtest sets up a global
// environment ahead of all tests. The object is not deleted, so it lasts for the whole process.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must be static and not locals of SetUp.
        static int argc = 1;
        static char name[] = "biss_panes";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// The Motor page stand-in: records the wParam of each change notice.
class Host : public CDialog {
public:
    // The notice is recorded first and then passed on, so the dialog's normal handling still takes
    // place.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DATA_CHANGED)
            notices.push_back(static_cast<int>(wParam));
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // In the order received. The tests below read 0 as a refused value and 1 as an accepted
    // change.
    std::vector<int> notices;
};

// Each test fills the feedback object, opens one pane as a child of the host, and drives it with
// messages and key presses. Results are then read from four places: the pane's controls, the
// feedback object's fields, the host's notices and the fake server's calls.
class BissPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qvx::com::CreateComObject<FakePellix>(&pellix), S_OK);
        fake = static_cast<FakePellix*>(pellix.p);
        services.pellix = pellix;
        // The editing services are shared beyond this fixture, so the former ones are kept and put
        // back in TearDown. They must be set before a pane is opened.
        previous = SetEditingServices(&services);
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.CreateIndirect(kHost));
        // In Win32 a child counts as visible only when its parents are visible too, so the checks
        // with Visible need a shown host.
        host.ShowWindow(SW_SHOW);
    }
    // Panes go before the host because they are its children. A test that opened only one pane
    // leaves the other pointer null, and the loop skips it. The services are restored before the
    // fixture gives up its own hold on the server.
    void TearDown() override
    {
        CDialog::SetModalDriver(nullptr);
        for (CDialog* pane : {static_cast<CDialog*>(rotary.get()), static_cast<CDialog*>(linear.get())}) {
            if (pane != nullptr && pane->GetSafeHwnd())
                pane->DestroyWindow();
        }
        rotary.reset();
        linear.reset();
        host.DestroyWindow();
        SetEditingServices(previous);
        fake = nullptr;
        pellix.Release();
    }
    // The feedback fields must be set before this call, as the pane fills its controls from them
    // when it is created.
    void OpenRotary()
    {
        rotary = std::make_unique<CBissFeedbackPane>(&feedback, &host);
        ASSERT_TRUE(rotary->Create(CBissFeedbackPane::TemplateId(), &host));
        rotary->ShowWindow(SW_SHOW);
    }
    // The template dialog answered: the item selected (-1: none), then OK or
    // Cancel.
    void ChooseTemplate(int item, int button = IDOK)
    {
        // The driver stands in for the user and must be installed before the button is clicked,
        // since the click opens the dialog and the answer has to come while it is up.
        CDialog::SetModalDriver([item, button](CDialog& dialog) {
            auto* list = dialog.GetDlgItemAs<CListBox>(IDC_BISS_TEMPLATES);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetCount(), 3);
            // In Win32, selecting an item from code sends no LBN_SELCHANGE, so the message that a
            // user's click would cause is sent by hand. An index of -1 clears the selection.
            list->SetCurSel(item);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BISS_TEMPLATES, LBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(list->m_hWnd));
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        });
        rotary->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BISS_CHOOSE_TEMPLATE, BN_CLICKED), 0);
        CDialog::SetModalDriver(nullptr);
    }
    // Selecting all first makes the keys replace the old text. The keys arrive one at a time, so
    // typing 20 passes through 2 on the way, and checks that run on each change see both.
    static void Type(CQVXMaskedEdit& edit, const char* keys)
    {
        auto* line = qobject_cast<QLineEdit*>(edit.GetWidget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, keys);
    }
    // Typing does not move the focus, so a test that needs the pane's focus-loss handling sends
    // the notification itself.
    static void KillFocus(CWnd& pane, int id)
    {
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(pane.GetDlgItem(id)->m_hWnd));
    }
    static bool Enabled(CWnd& pane, int id) { return pane.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static bool Visible(CWnd& pane, int id) { return pane.GetDlgItem(id)->IsWindowVisible() != FALSE; }
    // An empty result means that no error is shown, whatever text the tip may still hold.
    std::string Tip(CQVXMaskedEdit& edit) { return edit.IsErrorShown() ? edit.GetErrorTip().GetText() : ""; }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    test_services::AdapterServices services;
    CMotorFeedbackDigitalObject feedback;
    Host host;
    std::unique_ptr<CBissFeedbackPane> rotary;
    std::unique_ptr<CBissFeedbackLinearPane> linear;
    IEditingServices* previous = nullptr;
};

TEST_F(BissPanesTest, ARotaryPaneAllowsNoEditUntilATemplateIsChosen)
{
    // A stored count of 0 is shown as 1 turn, and opening the pane is enough to set the encoder
    // type to 3.
    feedback.TurnCount = 0;
    OpenRotary();
    EXPECT_EQ(feedback.SerialEncoderType, 3);
    EXPECT_EQ(rotary->GetTemplateMode(), CBissFeedbackPane::kLocked);
    EXPECT_EQ(rotary->GetDlgItemText(IDC_BISS_TURNS), "1");
    for (int id :
         {IDC_BISS_MANUFACTURER, IDC_BISS_POLARITY, IDC_BISS_TURNS, IDC_BISS_RESOLUTION, IDC_BISS_SINGLE_WIDTH,
          IDC_BISS_MULTI_WIDTH, IDC_BISS_SINGLE_LEFT, IDC_BISS_SINGLE_RIGHT, IDC_BISS_MULTI_LEFT, IDC_BISS_MULTI_RIGHT})
        EXPECT_FALSE(Enabled(*rotary, id)) << id;
    for (int id : {IDC_BISS_CHOOSE_TEMPLATE, IDC_BISS_DIVIDER, IDC_BISS_ADVANCED})
        EXPECT_TRUE(Enabled(*rotary, id)) << id;

    // The advanced button: caption and tip follow the flag.
    EXPECT_TRUE(rotary->IsAdvancedHidden());
    EXPECT_EQ(rotary->GetDlgItemText(IDC_BISS_ADVANCED), "\xC2\xBB");
    EXPECT_EQ(rotary->GetTip(IDC_BISS_ADVANCED), "Show Advanced Controls");
    EXPECT_EQ(rotary->GetTip(IDC_BISS_CHOOSE_TEMPLATE), "Auto-Fill Parameters from a Template");
    EXPECT_FALSE(Visible(*rotary, IDC_BISS_SINGLE_WIDTH));
    rotary->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BISS_ADVANCED, BN_CLICKED), 0);
    EXPECT_FALSE(rotary->IsAdvancedHidden());
    EXPECT_EQ(rotary->GetDlgItemText(IDC_BISS_ADVANCED), "\xC2\xAB");
    EXPECT_EQ(rotary->GetTip(IDC_BISS_ADVANCED), "Hide Advanced Controls");
    for (int id : {IDC_BISS_SINGLE_WIDTH, IDC_BISS_MULTI_WIDTH, IDC_BISS_MULTI_RIGHT, IDC_BISS_JUSTIFICATION_LABEL})
        EXPECT_TRUE(Visible(*rotary, id)) << id;

    // Cancel changes nothing.
    host.notices.clear();
    // Item 0 is selected before Cancel is pressed, so this shows that a selection in the list
    // alone does not reach the pane. The notices are cleared first because earlier steps may have
    // sent some.
    ChooseTemplate(0, IDCANCEL);
    EXPECT_EQ(rotary->GetTemplateMode(), CBissFeedbackPane::kLocked);
    EXPECT_FALSE(Enabled(*rotary, IDC_BISS_RESOLUTION));
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(BissPanesTest, TheMakersTemplatesGiveTheirFixedFormats)
{
    // Each of these starts away from what the template gives, so the resets can be seen: turns 8
    // to 1, FormatField8 3 to 0, and both flags 1 to 0.
    feedback.TurnCount = 8;
    feedback.FormatField8 = 3;
    feedback.FormatFlag7 = 1;
    feedback.FormatFlag15 = 1;
    feedback.SingleTurnBits = 17;
    OpenRotary();
    ChooseTemplate(0);
    EXPECT_EQ(rotary->GetTemplateMode(), 0);
    EXPECT_EQ(feedback.EncoderManufacturer, "AMO");
    EXPECT_EQ(rotary->GetDlgItemText(IDC_BISS_MANUFACTURER), "AMO");
    EXPECT_EQ(feedback.FormatField0, 32);
    EXPECT_EQ(feedback.FormatField8, 0);
    EXPECT_EQ(feedback.TurnCount, 1);
    EXPECT_EQ(feedback.FormatFlag7, 0);
    EXPECT_EQ(feedback.FormatFlag15, 0);
    // A flag of 0 stands for right justification: with FormatFlag7 at 0 the single-turn right
    // button is checked, and with FormatFlag15 at 0 the multi-turn left button is not.
    EXPECT_EQ(rotary->IsDlgButtonChecked(IDC_BISS_SINGLE_RIGHT), BST_CHECKED);
    EXPECT_EQ(rotary->IsDlgButtonChecked(IDC_BISS_MULTI_LEFT), BST_UNCHECKED);
    EXPECT_TRUE(Enabled(*rotary, IDC_BISS_RESOLUTION));
    EXPECT_TRUE(Enabled(*rotary, IDC_BISS_POLARITY));
    EXPECT_FALSE(Enabled(*rotary, IDC_BISS_TURNS));
    EXPECT_FALSE(Enabled(*rotary, IDC_BISS_SINGLE_WIDTH));
    EXPECT_FALSE(Enabled(*rotary, IDC_BISS_MANUFACTURER));
    // The first maker's width stays 32 whatever the resolution.
    Type(rotary->Edit(IDC_BISS_RESOLUTION), "20");
    KillFocus(*rotary, IDC_BISS_RESOLUTION);
    rotary->Apply();
    EXPECT_EQ(feedback.SingleTurnBits, 20);
    EXPECT_EQ(feedback.FormatField0, 32);

    // The second maker: the single-turn width is the resolution, on every
    // loss of focus of the resolution and on apply.
    ChooseTemplate(1);
    EXPECT_EQ(feedback.EncoderManufacturer, "Renishaw");
    // Choosing the template copies the resolution at once: the width goes from 32 to the 20 typed
    // above, before any focus loss or apply.
    EXPECT_EQ(feedback.FormatField0, 20);
    Type(rotary->Edit(IDC_BISS_RESOLUTION), "17");
    KillFocus(*rotary, IDC_BISS_RESOLUTION);
    EXPECT_EQ(feedback.FormatField0, 17);
    EXPECT_EQ(rotary->GetDlgItemText(IDC_BISS_SINGLE_WIDTH), "17");
    // No focus loss is sent this time, so the width of 23 can only come from the typing or from
    // Apply.
    Type(rotary->Edit(IDC_BISS_RESOLUTION), "23");
    rotary->Apply();
    EXPECT_EQ(feedback.FormatField0, 23);
    EXPECT_EQ(feedback.TurnCount, 1);
    EXPECT_EQ(feedback.FormatField8, 0);
}

TEST_F(BissPanesTest, TheCustomFormatIsCheckedAndRefusalsReachTheParent)
{
    feedback.SingleTurnBits = 12;
    feedback.FormatField0 = 16;
    feedback.FormatField8 = 4;
    OpenRotary();
    // OK without a choice is the custom format.
    ChooseTemplate(-1);
    // No choice gives the same mode as the third item of the list, whose index is 2. The
    // manufacturer field stays locked even here, though the other format fields open up.
    EXPECT_EQ(rotary->GetTemplateMode(), 2);
    EXPECT_EQ(feedback.EncoderManufacturer, "Custom");
    for (int id : {IDC_BISS_SINGLE_WIDTH, IDC_BISS_MULTI_WIDTH, IDC_BISS_SINGLE_LEFT, IDC_BISS_MULTI_RIGHT,
                   IDC_BISS_RESOLUTION, IDC_BISS_POLARITY, IDC_BISS_TURNS})
        EXPECT_TRUE(Enabled(*rotary, id)) << id;
    EXPECT_FALSE(Enabled(*rotary, IDC_BISS_MANUFACTURER));

    struct Case {
        const char* name;
        const char* turns;
        const char* multiWidth;
        const char* turnsError;
    };
    // 12 lies between the powers 8 and 16 and is refused. 16 turns need 4 bits: a width of 3 holds
    // only 8 turns and is refused, while a width of 4 holds exactly 16, so the limit itself is
    // allowed.
    const Case cases[] = {
        {"not a power of 2", "12", "4", "Number of Turns Must Be A Power Of 2"},
        {"wider than the multi-turn data", "16", "3",
         "Number of Turns Cannot Be Greater Than Multi Turn Data Width Value Raised To The Power of Two"},
        {"fits", "16", "4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width is typed before the notices are cleared, so a notice it causes, perhaps
        // against the turns left by the case before, is not taken for one about the new turns.
        Type(rotary->Edit(IDC_BISS_MULTI_WIDTH), c.multiWidth);
        host.notices.clear();
        Type(rotary->Edit(IDC_BISS_TURNS), c.turns);
        KillFocus(*rotary, IDC_BISS_TURNS);
        EXPECT_EQ(Tip(rotary->Edit(IDC_BISS_TURNS)), c.turnsError);
        // One edit can send several notices, so a 0 anywhere among them counts as a refusal. In
        // the case that fits there must be none, not even for the half-typed 1.
        const bool refused = std::find(host.notices.begin(), host.notices.end(), 0) != host.notices.end();
        EXPECT_EQ(refused, *c.turnsError != '\0');
    }

    // A resolution above the single-turn width, and the width below it.
    Type(rotary->Edit(IDC_BISS_RESOLUTION), "20");
    // No focus loss is sent here, so the check has to run while typing. The width was 16 before
    // the pane opened: 20 exceeds it and 14 fits, which also takes the tip away. A width of 10
    // then breaks the same rule from the other side, and the tip appears on the field being
    // edited.
    EXPECT_EQ(Tip(rotary->Edit(IDC_BISS_RESOLUTION)), "Resolution Cannot Exceed Single Turn Data Width");
    Type(rotary->Edit(IDC_BISS_RESOLUTION), "14");
    EXPECT_EQ(Tip(rotary->Edit(IDC_BISS_RESOLUTION)), "");
    Type(rotary->Edit(IDC_BISS_SINGLE_WIDTH), "10");
    EXPECT_EQ(Tip(rotary->Edit(IDC_BISS_SINGLE_WIDTH)), "Single Turn Data Width Value Cannot Be Less Than Resolution");

    // The justification buttons.
    rotary->CheckDlgButton(IDC_BISS_MULTI_LEFT, BST_CHECKED);
    // CheckDlgButton only sets the button's state, so the click that makes the pane store it is
    // sent separately.
    rotary->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BISS_MULTI_LEFT, BN_CLICKED), 0);
    EXPECT_EQ(feedback.FormatFlag15, 1);
    EXPECT_EQ(rotary->IsDlgButtonChecked(IDC_BISS_MULTI_RIGHT), BST_UNCHECKED);
    EXPECT_EQ(host.notices.back(), 1);
}

TEST_F(BissPanesTest, ALinearEncoderIsStoredWithoutTurnsAndWithItsDataWidth)
{
    CLinearMotorObject motor;
    // The motor is set before the pane is created because the line unit comes from it: a pole
    // pitch in mm/e.c gives Lines/mm.
    feedback.SetMotor(&motor);
    motor.PolePitchUnits = "mm/e.c";
    feedback.TurnCount = 4;
    feedback.FormatField8 = 5;
    feedback.FormatFlag7 = 1;
    feedback.FormatFlag15 = 1;
    linear = std::make_unique<CBissFeedbackLinearPane>(&feedback, &host);
    ASSERT_TRUE(linear->Create(CBissFeedbackLinearPane::TemplateId(), &host));
    EXPECT_EQ(feedback.SerialEncoderType, 3);
    EXPECT_EQ(linear->GetDlgItemText(IDC_BISS_LINE_UNIT), "Lines/mm");
    EXPECT_EQ(linear->IsDlgButtonChecked(IDC_BISS_ABSOLUTE), BST_CHECKED);
    EXPECT_FALSE(Enabled(*linear, IDC_BISS_ABSOLUTE));
    // Typing alone must notify the host and store the 26 bits. The zeroed turn fields and the
    // matching FormatField0 are checked only after Apply.
    host.notices.clear();
    Type(linear->Edit(IDC_BISS_DATA_WIDTH), "26");
    EXPECT_FALSE(host.notices.empty());
    EXPECT_EQ(feedback.SingleTurnBits, 26);
    // Clearing the record here means that the write found below was made by Apply and not while
    // the pane was opened or edited.
    fake->ClearCalls();
    linear->Apply();
    EXPECT_EQ(feedback.TurnCount, 0);
    EXPECT_EQ(feedback.FormatField8, 0);
    EXPECT_EQ(feedback.FormatFlag7, 0);
    EXPECT_EQ(feedback.FormatFlag15, 0);
    EXPECT_EQ(feedback.FormatField0, 26);
    // The multi-turn bits of no turns.
    const auto sets = fake->CallTexts({"SetParameterValueInt"});
    EXPECT_NE(std::find(sets.begin(), sets.end(), PellixCall("SetParameterValueInt", 0x420011, 0)), sets.end());
}

}  // namespace
