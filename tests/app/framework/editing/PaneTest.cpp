// The pane bases offscreen: a pane with two tracked edits and a combo box in
// a host dialog that records what the pane tells it; keystroke scripts.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "EditingFixture.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXEditPane.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/resources/EditingResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ResourceTable.h"

namespace editing_test {
namespace {

constexpr UINT kHostTemplate = 9100;
constexpr UINT kPaneTemplate = 9110;
constexpr int kPlace = 9101;
// Sits in the host and outside the pane, so focusing it takes the focus out of the pane
// altogether.
constexpr int kOther = 9102;
constexpr int kDouble = 9111;
constexpr int kInt = 9112;
constexpr int kCombo = 9113;

constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(kOther, 4, 4, 60, 14),
    dlg::LTEXT("", kPlace, 4, 24, 200, 60),
};
constexpr DlgTemplate kHost{kHostTemplate, "Host", 0, 0, 220, 100, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8,
                            kHostControls};
constexpr DlgControl kPaneControls[] = {
    dlg::EDITTEXT(kDouble, 4, 4, 60, 14),
    dlg::EDITTEXT(kInt, 4, 22, 60, 14),
    dlg::COMBOBOX(kCombo, 4, 40, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
};
constexpr DlgTemplate kPane{kPaneTemplate, "", 0, 0, 200, 60, WS_CHILD, "MS Shell Dlg", 8, kPaneControls};

// Notes the argument of each change message and then passes it on, so the dialog behaves as it
// would without the recording.
class RecordingHost : public CDialog {
public:
    RecordingHost() : CDialog(kHostTemplate) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DATA_CHANGED) {
            changes.push_back(static_cast<int>(wParam));
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // Grows until a test clears it, so a test clears it just before the keys it wants to count.
    std::vector<int> changes;
};

// The double edit is shown again after a submit and the integer edit is not. The scripts use this
// difference to tell what the editor holds from what was typed.
class TestPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit TestPane(CWnd* parent) : CQVXEditPane(kPaneTemplate, parent)
    {
        static const int edits[] = {kDouble, kInt};
        AddNumericEdits(edits, 2);
        static const int others[] = {kCombo};
        AddEnableControls(others, 1);
    }
    int GetTemplateId() override { return kPaneTemplate; }
    // Leaves the combo box alone, because the tests fill it themselves in different orders.
    void ShowData() override
    {
        ShowFieldDouble(1, 6, "%g", kDouble);
        ShowFieldInt(2, kInt);
    }
    void OnInitPane() override { ShowData(); }
    // Showing the field again replaces the typed form with the editor's value: "1e1" becomes "10",
    // and 50, which the editor reduces, becomes "40".
    void OnDoubleKillFocus()
    {
        ApplyDoubleEdit(1, kDouble);
        ShowFieldDouble(1, 6, "%g", kDouble);
    }
    // Without a second showing the accepted text stays as typed: "1e2" is stored as 100 but still
    // reads "1e2".
    void OnIntKillFocus() { ApplyIntEdit(2, kInt); }
    void OnComboChange() { ApplyComboSelection(3, kCombo); }
};

BEGIN_MESSAGE_MAP(TestPane, CQVXEditPane)
ON_EN_SETFOCUS(kDouble, &TestPane::OnEditSetFocus)
ON_EN_SETFOCUS(kInt, &TestPane::OnEditSetFocus)
ON_EN_CHANGE(kDouble, &TestPane::OnEditChange)
ON_EN_CHANGE(kInt, &TestPane::OnEditChange)
ON_EN_KILLFOCUS(kDouble, &TestPane::OnDoubleKillFocus)
ON_EN_KILLFOCUS(kInt, &TestPane::OnIntKillFocus)
ON_CBN_SELCHANGE(kCombo, &TestPane::OnComboChange)
END_MESSAGE_MAP()

class PaneTest : public ::testing::Test {
protected:
    // The editor is adopted and pointed at the pane before the pane's window exists, since
    // OnInitPane already reads it. Activation comes last, once there is a visible pane to type
    // into.
    void SetUp() override
    {
        CResourceTable::Instance().AddDialog(kHost);
        CResourceTable::Instance().AddDialog(kPane);
        ASSERT_TRUE(host.Create(kHostTemplate));
        pane = new TestPane(&host);
        pane->AdoptEditor(editor);
        editor->SetWindow(pane);
        ASSERT_TRUE(pane->CreatePane(&host));
        pane->ShowWindow(SW_SHOW);
        ASSERT_TRUE(ActivateWindow(host.GetWidget()));
    }
    // The pane goes before the host that is its parent. Deleting the pane also ends the editor it
    // adopted, so the fixture does not delete that itself.
    void TearDown() override
    {
        pane->DestroyWindow();
        delete pane;
        host.DestroyWindow();
    }
    // Returns void because ASSERT_TRUE can only be used in functions that do.
    void Focus(int id)
    {
        pane->GetDlgItem(id)->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == pane->GetDlgItem(id); }));
    }
    // Selects the edit's text and types over it.
    void Type(int id, const char* text)
    {
        Focus(id);
        pane->GetDlgItemAs<CEdit>(id)->SetSel(0, -1);
        QTest::keyClicks(pane->GetDlgItem(id)->GetWidget(), text);
    }

    // Declared first, so the services exist before the editor is made and outlive the host.
    RecordingServices services;
    RecordingHost host;
    RecordingEditor* editor = new RecordingEditor;  // the pane owns it
    TestPane* pane = nullptr;
};

// Each script types over one edit, leaves it in one of three ways and checks what reached the
// editor, which balloon shows and what the edit reads afterwards.
TEST_F(PaneTest, EditCycleScripts)
{
    enum class Leave { Enter, Escape, Focus };
    struct Case {
        const char* name;
        int control;
        const char* typed;
        Leave leave;
        // The setter calls expected, in order. Empty means that the text was turned away, or found
        // unchanged, before the editor was asked.
        std::vector<std::string> sets;
        const char* balloonTitle;
        const char* balloonText;
        const char* textAfter;
        // Checked only when true; a false entry makes no claim about where the focus ends up.
        bool keepsFocus;
    };
    // Blanks around a number do not count as a change, so " 7 " sets nothing. Escape submits just
    // as Enter does. An integer drops its fraction, 12.7 giving 12, while 3e9 lies beyond a 32-bit
    // int and is rejected before the editor sees it.
    const Case cases[] = {
        {"unchanged", kDouble, "7", Leave::Focus, {}, "", "", "7", false},
        {"blanks only", kDouble, " 7 ", Leave::Focus, {}, "", "", "7", false},
        {"enter", kDouble, "12.5", Leave::Enter, {"SetDouble(1,12.5)"}, "", "", "12.5", true},
        {"escape", kDouble, "8", Leave::Escape, {"SetDouble(1,8)"}, "", "", "8", true},
        {"exponent", kDouble, "1e1", Leave::Focus, {"SetDouble(1,10)"}, "", "", "10", false},
        {"trailing letters",
         kDouble,
         "12abc",
         Leave::Focus,
         {},
         "Input Error",
         "Please enter a valid number.",
         "7",
         true},
        {"decimal comma", kDouble, "12,5", Leave::Focus, {}, "Input Error", "Please enter a valid number.", "7", true},
        {"nan", kDouble, "nan", Leave::Focus, {}, "Input Error", "Please enter a valid number.", "7", true},
        {"letters", kDouble, "abc", Leave::Focus, {}, "Input Error", "Please enter a valid number.", "7", true},
        {"refused", kDouble, "101", Leave::Focus, {"SetDouble(1,101)"}, "Input Error", "Too big.", "7", true},
        {"adjusted", kDouble, "50", Leave::Focus, {"SetDouble(1,50)"}, "Data Modified", "Reduced.", "40", false},
        {"integer exponent", kInt, "1e2", Leave::Focus, {"SetInt(2,100)"}, "", "", "1e2", false},
        {"integer truncated", kInt, "12.7", Leave::Enter, {"SetInt(2,12)"}, "", "", "12.7", true},
        {"integer out of range",
         kInt,
         "3e9",
         Leave::Focus,
         {},
         "Input Error",
         "Please enter a valid number.",
         "3",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving the focus out first lets the previous edit submit now, before the values are
        // reset and the recorded calls cleared.
        host.GetDlgItem(kOther)->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == host.GetDlgItem(kOther); }));
        // Accepted scripts change the editor, so both fields return to the values that the
        // rejected scripts expect to see again.
        editor->number = 7;
        editor->integer = 3;
        pane->ShowData();
        editor->sets.clear();
        pane->GetDlgItem(c.control)->HideBalloonTip();
        Type(c.control, c.typed);
        switch (c.leave) {
        case Leave::Enter:
            QTest::keyClick(pane->GetDlgItem(c.control)->GetWidget(), Qt::Key_Return);
            break;
        case Leave::Escape:
            QTest::keyClick(pane->GetDlgItem(c.control)->GetWidget(), Qt::Key_Escape);
            break;
        case Leave::Focus:
            // Not waited for, because a rejected text pulls the focus back to the edit.
            host.GetDlgItem(kOther)->SetFocus();
            break;
        }
        // Lets events already queued run before the results are read.
        QTest::qWait(0);
        EXPECT_EQ(editor->sets, c.sets);
        const CWnd::BalloonTip& balloon = pane->GetDlgItem(c.control)->GetBalloonTip();
        // Title and text count only while the balloon is visible, so leftovers from an earlier
        // script read as empty.
        EXPECT_EQ(balloon.visible ? balloon.title : std::string(), c.balloonTitle);
        EXPECT_EQ(balloon.visible ? balloon.text : std::string(), c.balloonText);
        EXPECT_EQ(pane->GetDlgItemText(c.control), c.textAfter);
        if (c.keepsFocus) {
            // The focus may come back with a delay, so it is waited for.
            EXPECT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == pane->GetDlgItem(c.control); }));
        }
        // Enter and Escape close a dialog by default; the pane has to use them up before the host
        // sees them.
        EXPECT_TRUE(host.IsWindowVisible());
    }
}

// The host is told when the text, blanks aside, differs from the text remembered. Of the six keys
// after End, the three that leave "7 1", "7 12" and "7 1" count; the space and the last two
// backspaces leave a plain 7.
TEST_F(PaneTest, KeystrokesThatChangeTheTextTellTheHost)
{
    editor->number = 7;
    pane->ShowData();
    Focus(kDouble);
    // Cleared after focusing, so only the keystrokes are counted.
    host.changes.clear();
    // Moves the caret behind the 7, so the following keys append to it.
    QTest::keyClick(pane->GetDlgItem(kDouble)->GetWidget(), Qt::Key_End);
    QTest::keyClick(pane->GetDlgItem(kDouble)->GetWidget(), Qt::Key_Space);      // "7 ": no change
    QTest::keyClick(pane->GetDlgItem(kDouble)->GetWidget(), Qt::Key_1);          // "7 1"
    QTest::keyClick(pane->GetDlgItem(kDouble)->GetWidget(), Qt::Key_2);          // "7 12"
    QTest::keyClick(pane->GetDlgItem(kDouble)->GetWidget(), Qt::Key_Backspace);  // "7 1"
    QTest::keyClick(pane->GetDlgItem(kDouble)->GetWidget(), Qt::Key_Backspace);  // "7 ": as remembered
    QTest::keyClick(pane->GetDlgItem(kDouble)->GetWidget(), Qt::Key_Backspace);  // "7"
    EXPECT_EQ(host.changes, (std::vector<int>{1, 1, 1}));
}

// Order 2 lists the entries by text and order 1 by value. Filling alone selects nothing; the
// selection is made by the editor's value and not by position.
TEST_F(PaneTest, EnterInTheComboBoxIsSwallowedAndReselectingStillChanges)
{
    pane->FillEnumCombo(3, kCombo, 2);
    auto* combo = pane->GetDlgItemAs<CComboBox>(kCombo);
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetLBText(0), "A");
    EXPECT_EQ(combo->GetLBText(1), "b");
    EXPECT_EQ(combo->GetLBText(2), "c");
    EXPECT_EQ(combo->GetCurSel(), -1);
    pane->SelectEnumInCombo(3, kCombo);
    // The editor's choice is 2, which belongs to b, the second item in this order.
    EXPECT_EQ(combo->GetCurSel(), 1);

    Focus(kCombo);
    QTest::keyClick(combo->GetWidget(), Qt::Key_Return);
    EXPECT_TRUE(editor->sets.empty());
    EXPECT_TRUE(host.IsWindowVisible());

    // The same item is reported again, and the value is still set and the editor marked: unlike
    // the edits, the combo box does not compare with the value it had.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(kCombo, CBN_SELCHANGE), 0);
    EXPECT_EQ(editor->sets, (std::vector<std::string>{"SetEnum(3,2)"}));
    EXPECT_TRUE(editor->IsModified());

    // By value, equal values in entry order.
    editor->entries = {{5, "five"}, {1, "one"}, {5, "FIVE"}};
    pane->FillEnumCombo(3, kCombo, 1);
    EXPECT_EQ(combo->GetLBText(0), "one");
    EXPECT_EQ(combo->GetLBText(1), "five");
    EXPECT_EQ(combo->GetLBText(2), "FIVE");
    // No entry has the value 9, so no item is selected.
    editor->choice = 9;
    pane->SelectEnumInCombo(3, kCombo);
    EXPECT_EQ(combo->GetCurSel(), -1);
}

// A control can be enabled singly only while its pane is enabled. Once the group is off, enabling
// the double edit has no effect until the group is switched on again.
TEST_F(PaneTest, EnableStateStartsOnAndFollowsTheGroup)
{
    EXPECT_TRUE(pane->IsPaneEnabled());
    pane->EnableControl(kDouble, true);
    EXPECT_TRUE(pane->GetDlgItem(kDouble)->IsWindowEnabled());
    pane->SetControlsEnabled(false);
    for (int id : {kDouble, kInt, kCombo}) {
        EXPECT_FALSE(pane->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    pane->EnableControl(kDouble, true);
    EXPECT_FALSE(pane->GetDlgItem(kDouble)->IsWindowEnabled());
    pane->SetControlsEnabled(true);
    EXPECT_TRUE(pane->GetDlgItem(kCombo)->IsWindowEnabled());
}

// Validation and apply are separate: the owned editor reports itself invalid, yet Apply still
// reaches it and succeeds. Each counter shows exactly one call.
TEST_F(PaneTest, OwnedEditorIsValidatedAndAppliedBorrowedIsNot)
{
    editor->valid = false;
    EXPECT_FALSE(pane->Validate());
    EXPECT_TRUE(pane->Apply());
    EXPECT_EQ(editor->validates, 1);
    EXPECT_EQ(editor->applies, 1);

    // Declared before the pane that borrows it, so it is destroyed after that pane.
    RecordingEditor borrowed;
    borrowed.valid = false;
    borrowed.applyResult = false;
    TestPane other(&host);
    // SetEditor lends the editor where AdoptEditor hands it over. The pane then answers true to
    // both calls without asking, although this editor would refuse both.
    other.SetEditor(&borrowed);
    EXPECT_TRUE(other.Validate());
    EXPECT_TRUE(other.Apply());
    EXPECT_EQ(borrowed.validates, 0);
    EXPECT_EQ(borrowed.applies, 0);
}

}  // namespace
}  // namespace editing_test
