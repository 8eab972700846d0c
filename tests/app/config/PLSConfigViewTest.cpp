// The Programmable Limit Switch page offscreen in a main frame, on the real
// drive models and editors over the fake server: the source list, the enable
// rules of a pattern as its controls show them, the repeat count's limit, the
// rollover check before an apply, and panes made once.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/config/PLSConfigView.h"
#include "app/config/PLSPatternPane.h"
#include "app/editors/PLSPatternEditor.h"
#include "app/editors/ProgLimitSwitchEditor.h"
#include "app/framework/texts/TextTables.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/DriveModel.h"
#include "app/model/PLSPattern.h"
#include "app/model/ProgLimitSwitchSettings.h"
#include "app/resources/LimitSwitchResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"

namespace config_test {
namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

// Sets controls of the limit switch page from code, sends the notifications a user's action would
// cause, and compares the controls, the drive model and the fake server's calls with what is
// expected. The fixture joins a frame application to the units rig and installs its editing
// services and translation as the current ones, which must happen before a view opens. One test
// walks a single view through a table of states, so each row starts from what the row before it
// left. The other puts refused values in through the editor and the model, then applies.
constexpr UINT kViewId = 303;
// The string shares its id with the document template, which reads it as fields separated by line
// feeds; the leading line feed leaves the first field, the window title, empty.
constexpr StringEntry kStrings[] = {{kViewId, "\nProgrammable Limit Switch"}};

class PLSViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    // The base SetUp comes first because the template is added to the application object at the
    // end. Both setters return what was installed before, and that is kept so TearDown can put it
    // back.
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        BuildTextTables();
        for (int cls : {35, 50})
            services.GetTransferManager()->EnsureTransfer(cls);
        m_previousServices = SetEditingServices(&services);
        m_previousTranslation = SetUserUnitsTranslation(&translation);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(PLSConfigView)));
    }
    // The frame goes down first, while this fixture's services and translation are still
    // installed, so windows that close then can still reach them. The previous ones are restored
    // before Stop, so neither setting still points at the rig when it ends.
    void TearDown() override
    {
        FrameTest::TearDown();
        SetUserUnitsTranslation(m_previousTranslation);
        SetEditingServices(m_previousServices);
        Stop();
    }
    // Returns the model's own settings by reference. A test can thus read what an editor wrote, or
    // change a value without passing the editor's checks.
    qvx_drive::ProgLimitSwitchSettings& Switches() { return Model(1).GetControlBoard().GetLimitSwitches(); }
    // Answers null when no document opened or its first view is of another class, so a test must
    // assert the result before using it.
    PLSConfigView* OpenView()
    {
        CDocument* doc = Open(kViewId);
        auto* view = doc != nullptr ? dynamic_cast<PLSConfigView*>(doc->GetFirstView()) : nullptr;
        Pump();
        return view;
    }
    // An ASSERT in this void helper ends only the helper; the failure is recorded, but the calling
    // test goes on.
    static void Select(CWnd* dialog, int comboId, const std::string& text)
    {
        auto* combo = dialog->GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        // A start of -1 searches the whole list, and a text that is not there gives a negative
        // index, which the next line catches.
        const int index = combo->FindStringExact(-1, text);
        ASSERT_GE(index, 0) << text;
        combo->SetCurSel(index);
        // SetCurSel from code does not notify the parent, so the message a user's choice would
        // cause is sent by hand.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    // Sets the wanted state outright instead of toggling, so calling it twice with the same value
    // ends in the same state. SetCheck sends no click by itself, hence the message.
    static void Click(CWnd* dialog, int id, bool on)
    {
        auto* button = dialog->GetDlgItemAs<CButton>(id);
        ASSERT_NE(button, nullptr);
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    static void Enter(CWnd* dialog, int id, const std::string& text)
    {
        dialog->SetDlgItemText(id, text);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->GetSafeHwnd()));
    }
    static bool Enabled(CWnd* dialog, int id) { return dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

private:
    IEditingServices* m_previousServices = nullptr;
    CUserUnitsTranslation* m_previousTranslation = nullptr;
};

TEST_F(PLSViewTest, TheEnableRulesOfAPatternAsItsControlsShowThem)
{
    PLSConfigView* view = OpenView();
    ASSERT_NE(view, nullptr);
    auto* source = view->GetDlgItemAs<CComboBox>(IDC_PLS_SOURCE);
    ASSERT_NE(source, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < source->GetCount(); ++i)
        items.push_back(source->GetLBText(i));
    EXPECT_EQ(items, (std::vector<std::string>{"Disabled", "Position Measured", "Position Demand"}));
    ASSERT_EQ(view->PaneCount(), 2);
    PLSPatternPane* pane = view->GetPatternPane(0);

    // Every row is checked against this whole list, so a control that a row leaves out of its
    // enabled set is asserted to be disabled.
    const int patternControls[] = {IDC_PAT_ENABLE,   IDC_PAT_ACTIVE_HIGH, IDC_PAT_DIRECTION, IDC_PAT_TYPE,
                                   IDC_PAT_LOWER,    IDC_PAT_UPPER,       IDC_PAT_PULSE,     IDC_PAT_REPEATS,
                                   IDC_PAT_INFINITE, IDC_PAT_DELTA};
    struct Row {
        const char* name;
        std::function<void()> arrange;
        std::vector<int> enabled;  // of the pattern controls above
        bool rolloverControls;
    };
    // The common start of the rows with an active pattern: a source is chosen first, because with
    // "Disabled" the pattern's own enable box is greyed too.
    auto on = [&] {
        Select(view, IDC_PLS_SOURCE, "Position Measured");
        Click(pane, IDC_PAT_ENABLE, true);
    };
    // The rows run in this order on one view and keep each other's settings. The two time rows
    // expect the repeat count enabled without touching the infinite box; they rely on "position
    // window" having cleared it. The row that sets it therefore comes last.
    const Row rows[] = {
        {"source Disabled", [&] { Select(view, IDC_PLS_SOURCE, "Disabled"); }, {}, false},
        {"switch off",
         [&] {
             Select(view, IDC_PLS_SOURCE, "Position Measured");
             Click(pane, IDC_PAT_ENABLE, false);
         },
         {IDC_PAT_ENABLE},
         true},
        {"position window",
         [&] {
             on();
             Select(pane, IDC_PAT_TYPE, "Position");
             Click(pane, IDC_PAT_INFINITE, false);
         },
         {IDC_PAT_ENABLE, IDC_PAT_ACTIVE_HIGH, IDC_PAT_DIRECTION, IDC_PAT_TYPE, IDC_PAT_LOWER, IDC_PAT_UPPER,
          IDC_PAT_REPEATS, IDC_PAT_INFINITE, IDC_PAT_DELTA},
         true},
        {"time, forward",
         [&] {
             on();
             Select(pane, IDC_PAT_TYPE, "Time");
             Select(pane, IDC_PAT_DIRECTION, "Forward");
         },
         {IDC_PAT_ENABLE, IDC_PAT_ACTIVE_HIGH, IDC_PAT_DIRECTION, IDC_PAT_TYPE, IDC_PAT_LOWER, IDC_PAT_PULSE,
          IDC_PAT_REPEATS, IDC_PAT_INFINITE, IDC_PAT_DELTA},
         true},
        {"time, reverse",
         [&] {
             on();
             Select(pane, IDC_PAT_TYPE, "Time");
             Select(pane, IDC_PAT_DIRECTION, "Reverse");
         },
         {IDC_PAT_ENABLE, IDC_PAT_ACTIVE_HIGH, IDC_PAT_DIRECTION, IDC_PAT_TYPE, IDC_PAT_UPPER, IDC_PAT_PULSE,
          IDC_PAT_REPEATS, IDC_PAT_INFINITE, IDC_PAT_DELTA},
         true},
        {"infinite",
         [&] {
             on();
             Select(pane, IDC_PAT_TYPE, "Position");
             Click(pane, IDC_PAT_INFINITE, true);
         },
         {IDC_PAT_ENABLE, IDC_PAT_ACTIVE_HIGH, IDC_PAT_DIRECTION, IDC_PAT_TYPE, IDC_PAT_LOWER, IDC_PAT_UPPER,
          IDC_PAT_INFINITE, IDC_PAT_DELTA},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        for (int id : patternControls) {
            // For "switch off" the set holds just the enable box, so that one must be enabled and
            // the other nine disabled.
            const bool expected = std::find(row.enabled.begin(), row.enabled.end(), id) != row.enabled.end();
            EXPECT_EQ(Enabled(pane, id), expected) << id;
        }
        EXPECT_EQ(Enabled(view, IDC_PLS_ROLLOVER_MODE), row.rolloverControls);
        // The distance is checked only when the mode box is disabled, since otherwise it also
        // depends on whether that box is checked.
        if (!row.rolloverControls) {
            EXPECT_FALSE(Enabled(view, IDC_PLS_ROLLOVER));
        }
    }

    // A second refresh makes no further panes.
    PLSPatternPane* first = view->GetPatternPane(0);
    view->Refresh();
    EXPECT_EQ(view->PaneCount(), 2);
    EXPECT_EQ(view->GetPatternPane(0), first);
}

// Covers two places of refusal: the repeat count is turned down by the editor as it is entered,
// the edge only when the page is applied.
TEST_F(PLSViewTest, RepeatsBeyond255AndEdgesBeyondTheRolloverAreRefused)
{
    PLSConfigView* view = OpenView();
    ASSERT_NE(view, nullptr);
    PLSPatternPane* pane = view->GetPatternPane(0);
    Select(view, IDC_PLS_SOURCE, "Position Measured");
    Click(pane, IDC_PAT_ENABLE, true);
    Select(pane, IDC_PAT_TYPE, "Position");
    Click(pane, IDC_PAT_INFINITE, false);

    // The repeat count the pattern's editor refuses, with its text.
    PLSPatternEditor* editor = pane->GetPatternEditor();
    ASSERT_NE(editor, nullptr);
    // 256 is the first value past the limit of 255.
    EXPECT_FALSE(editor->ChangeInt(PLSPatternEditor::kRepeats, 256));
    std::string error;
    editor->TakeError(error);
    EXPECT_EQ(error, "Repeat Count must be between 0 and 255.");
    // The refused value must not have reached the drive model either.
    EXPECT_NE(Switches().GetSwitch(0)->GetRepeats(), 256);

    // Rollover mode with an edge beyond the rollover distance: the apply
    // shows the rollover message on the rollover edit and writes nothing.
    Click(view, IDC_PLS_ROLLOVER_MODE, true);
    ASSERT_TRUE(Enabled(view, IDC_PLS_ROLLOVER));
    ProgLimitSwitchEditor* switches = view->GetSwitchEditor();
    // With a rollover distance of 2.0, the upper edge of 5.0 set next lies outside the range of 0
    // to 2.0. It goes straight into the model, past the editor.
    ASSERT_TRUE(switches->ChangeDouble(ProgLimitSwitchEditor::kRollover, 2.0));
    // An edge from before the rollover was set (as a loaded project holds).
    Switches().GetSwitch(0)->SetUpperEdge(5.0);
    view->Refresh();
    // Forgets earlier traffic, so the empty list of writes below speaks for the apply alone.
    fake->ClearCalls();
    view->ValidateAndApply();
    const CWnd::BalloonTip& rollover = view->GetDlgItem(IDC_PLS_ROLLOVER)->GetBalloonTip();
    EXPECT_EQ(rollover.text,
              "In rollover mode, the edges and repeat delta\nmust be between 0 and the rollover distance.");
    EXPECT_TRUE(fake->CallTexts({"WriteParameterToDrive", "WriteParameterVerifiedToDrive"}).empty());
    // A refused apply leaves the page modified, so the user's changes still count as pending.
    EXPECT_TRUE(view->IsModified());
}

}  // namespace
}  // namespace config_test
