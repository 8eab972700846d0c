// The auxiliary encoder's set-up pane offscreen in a test parent, on its
// real editor, the drive models and the transfers over the fake server: the
// unit list following the type, the resolution shown back, the index box
// with device flag 4, and ClearSource.

#include "EditorsFixture.h"

#include <QApplication>
#include <QWidget>

#include "app/editors/AuxFeedbackDeviceEditor.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/Encoder.h"
#include "app/motor/MotorAuxFeedbackPane.h"
#include "app/resources/MotorFeedbackResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"

namespace editors_test {
namespace {

using namespace kv_resources;
using Aux = AuxFeedbackDeviceEditor;

constexpr UINT kHostTemplate = 9470;
// The template has no controls of its own, so the host only gives the pane a parent window.
constexpr DlgTemplate kHost{kHostTemplate,         "Loop Feedback", 0, 0, 180, 90,
                            WS_POPUP | WS_CAPTION, "MS Shell Dlg",  8, {}};

// Qt needs its application object before the first widget, and allows only one per process, so one
// is made only when none exists yet. It is not deleted here and stays for the whole run.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static instead of locals of SetUp.
        static int argc = 1;
        static char name[] = "aux_feedback_pane";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

class MotorAuxFeedbackPaneTest : public EditorsFixture {
protected:
    // The order matters: services and translation first, then the transfers, then the drive's
    // answers and the source, and the windows last, because the pane looks up its device from all
    // of these.
    void SetUp() override
    {
        EditorsFixture::SetUp();
        // The setters return what was installed before, and TearDown puts it back so that later
        // tests do not see this fixture's objects.
        previous = SetEditingServices(&services);
        previousTranslation = SetUserUnitsTranslation(&translation);
        // The transfers first: making them reads the models and the board.
        for (int cls : {8, 13, 31, 3})
            Manager().EnsureTransfer(cls);
        qvx_drive::test::GiveEverySignal(Model(0).GetControlBoard().GetBoard());
        qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
        // The drive's auxiliary encoder, 1000 lines per revolution, no index;
        // the edited model's position feedback.
        Answer("GetParameterValueDouble", 0x240024, 4000.0);
        Answer("GetParameterValueInt", 0x240027, 0);
        // The editor finds its device through this source. It has to be set before the pane is
        // created, or the FindDevice check at the end of SetUp fails.
        Settings().SetSource(qvx_drive::kSlotPositionFeedback,
                             qvx_drive::ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.CreateIndirect(kHost));
        pane.SetDriveConfiguration(&Settings());
        ASSERT_TRUE(pane.Create(pane.GetTemplateId(), &host));
        // Both windows must be visible, since a hidden widget cannot take the keyboard focus that
        // EnterResolution asserts.
        host.ShowWindow(SW_SHOW);
        pane.ShowWindow(SW_SHOW);
        ASSERT_NE(pane.GetAuxEditor(), nullptr);
        ASSERT_NE(pane.GetAuxEditor()->FindDevice(), nullptr);
    }
    void TearDown() override
    {
        // The child pane goes before its parent, then the globals are restored in the reverse
        // order of SetUp, and the base fixture is torn down last.
        pane.DestroyWindow();
        host.DestroyWindow();
        SetUserUnitsTranslation(previousTranslation);
        SetEditingServices(previous);
        EditorsFixture::TearDown();
    }
    // Fills both the integer and the real field, so one helper serves the Int and the Double
    // getters. The integer is truncated: 4000.0 gives 4000, while 1000.5 would give 1000.
    void Answer(const char* method, int code, double value)
    {
        FakePellix::Answer answer;
        answer.value = static_cast<int64_t>(value);
        answer.real = value;
        fake->SetAnswer(method, code, answer);
    }
    qvx_drive::DriveConfigurationSettings& Settings() { return Model(1).GetControl().GetDriveConfiguration(); }
    // A missing combo box gives an empty list, so the comparison in the test fails instead of the
    // helper crashing.
    std::vector<std::string> Items(int comboId)
    {
        auto* combo = pane.GetDlgItemAs<CComboBox>(comboId);
        std::vector<std::string> items;
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i) {
            std::string text;
            combo->GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }
    // Returns an empty text when the combo box is missing or has no selection, which GetCurSel
    // reports as a negative index.
    std::string Selected(int comboId)
    {
        auto* combo = pane.GetDlgItemAs<CComboBox>(comboId);
        std::string text;
        if (combo != nullptr && combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text;
    }
    void Choose(int comboId, const std::string& text)
    {
        auto* combo = pane.GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        const int item = combo->FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text;
        combo->SetCurSel(item);
        // SetCurSel does not notify the parent by itself, so the selection change is sent by hand
        // as the control would send it: id in the low word, notice in the high word, control
        // handle in lParam.
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    void ClickIndex(bool checked)
    {
        // Setting the check state runs no handler. The BN_CLICKED message that follows is what
        // makes the pane read the box.
        pane.CheckDlgButton(IDC_AUX_INDEX, checked ? BST_CHECKED : BST_UNCHECKED);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUX_INDEX, BN_CLICKED), 0);
    }
    // The user types into the resolution and leaves it.
    void EnterResolution(const char* text)
    {
        QWidget* window = host.GetWidget();
        window->activateWindow();
        // Offscreen there may be no window manager to activate the window, so it is made active
        // directly. Without an active window SetFocus would not move the focus.
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        CWnd* edit = pane.GetDlgItem(IDC_AUX_RESOLUTION);
        edit->SetFocus();
        QApplication::processEvents();
        // If the edit never had the focus, moving on to the type list below would not count as
        // leaving it, and the test would check nothing.
        ASSERT_EQ(CWnd::GetFocus(), edit);
        pane.SetDlgItemText(IDC_AUX_RESOLUTION, text);
        QApplication::processEvents();
        pane.GetDlgItem(IDC_AUX_TYPE)->SetFocus();
        QApplication::processEvents();
    }

    test_services::AdapterServices& services = UnitsRig::services;
    IEditingServices* previous = nullptr;
    CUserUnitsTranslation* previousTranslation = nullptr;
    // Members are destroyed in reverse order, so the pane, declared after the host, goes first.
    CDialog host;
    CMotorAuxFeedbackPane pane;
};

TEST_F(MotorAuxFeedbackPaneTest, TheUnitListFollowsTheTypeAndTheResolutionShowsBack)
{
    EXPECT_EQ(Items(IDC_AUX_TYPE), (std::vector<std::string>{"Rotary", "Linear"}));
    EXPECT_EQ(Selected(IDC_AUX_TYPE), "Rotary");
    EXPECT_EQ(Items(IDC_AUX_UNIT), (std::vector<std::string>{"Lines/rev"}));
    EXPECT_EQ(Selected(IDC_AUX_UNIT), "Lines/rev");
    // The fake drive answers 4000 for the resolution and the pane shows 1000, which is four counts
    // to a line.
    EXPECT_EQ(pane.GetDlgItemText(IDC_AUX_RESOLUTION), "1000");

    Choose(IDC_AUX_TYPE, "Linear");
    const std::vector<std::string> linear = Items(IDC_AUX_UNIT);
    EXPECT_GT(linear.size(), 1u);
    // Only this one unit is required by name, so the test holds if the linear list gains other
    // units.
    EXPECT_NE(std::find(linear.begin(), linear.end(), "Lines/mm"), linear.end());
    EXPECT_EQ(Selected(IDC_AUX_UNIT), "Lines/mm") << "the unit the editor now holds";
    int unit = 0;
    ASSERT_TRUE(pane.GetAuxEditor()->GetEnum(Aux::kScale, unit));
    // The editor stores a unit code and not the text. 14 is the code behind "Lines/mm", so list
    // and editor agree.
    EXPECT_EQ(unit, 14);

    ASSERT_NO_FATAL_FAILURE(EnterResolution("1000.5"));
    EXPECT_EQ(pane.GetDlgItemText(IDC_AUX_RESOLUTION), "1000.5");
    double lines = 0;
    ASSERT_TRUE(pane.GetAuxEditor()->GetDouble(Aux::kResolution, lines));
    // 1000.5 is exact in binary, so the plain comparison is sound. It also shows that the fraction
    // is not rounded away.
    EXPECT_EQ(lines, 1000.5);
}

TEST_F(MotorAuxFeedbackPaneTest, TheIndexBoxMovesTheFieldAndDeviceFlagFourAndClearSourceDropsEverything)
{
    // Starting from a cleared flag makes sure that the true value seen later comes from the click.
    Settings().SetDeviceFlag(4, false);
    // The same value as the editor's: nothing changes.
    ClickIndex(false);
    EXPECT_FALSE(pane.GetAuxEditor()->IsModified());
    EXPECT_FALSE(Settings().GetDeviceFlag(4));
    // Another value: the field and the flag follow.
    ClickIndex(true);
    int index = 0;
    ASSERT_TRUE(pane.GetAuxEditor()->GetEnum(Aux::kIndexEnabled, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(Settings().GetDeviceFlag(4));
    EXPECT_TRUE(pane.GetAuxEditor()->IsModified());

    pane.ClearSource();
    const qvx_drive::ControlSource* source = Settings().GetSource(qvx_drive::kSlotPositionFeedback);
    // Clearing leaves a source object of kind none in the slot, not an empty slot, so the pointer
    // must still be valid.
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetKind(), qvx_drive::kSourceNone);
    EXPECT_FALSE(Settings().GetDeviceFlag(4));
    // The edits are gone with the drive's values: the drive's position
    // feedback is not the auxiliary encoder, so its device is gone too.
    EXPECT_EQ(pane.GetAuxEditor()->FindDevice(), nullptr);
}

}  // namespace
}  // namespace editors_test
