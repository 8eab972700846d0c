/*
 * Checks which notifications the basic controls send to their dialog, and above all when they stay
 * silent. The fixture's dialog logs each notification as a line of text, and the tests compare
 * that log with what they did by program call or by simulated input. Where a test puts its own
 * control object on an existing window, it detaches the object before it goes out of scope, since
 * the dialog lives until TearDown. The log is cleared between steps so that each comparison covers
 * one action.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/HotKeyCtrl.h"
#include "platform/ui/IPAddressCtrl.h"
#include "platform/ui/IpAddressWidget.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/VirtualKeys.h"

namespace {

using Log = std::vector<std::string>;

// A slider whose arrow keys are exchanged before the slider sees them.
class CInvertedSlider : public CSliderCtrl {
public:
    // Changes the message in place before the slider sees it. Press and release are both
    // exchanged, so the slider gets a matching pair.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
            if (pMsg->wParam == VK_UP)
                pMsg->wParam = VK_DOWN;
            else if (pMsg->wParam == VK_DOWN)
                pMsg->wParam = VK_UP;
        }
        // FALSE lets the altered message go on to the slider; TRUE would swallow it.
        return FALSE;
    }
};

// An edit that handles its own change notification; with `share` the parent sees it too.
class CSelfEdit : public CEdit {
    DECLARE_MESSAGE_MAP()
public:
    int changes = 0;
    bool share = false;

protected:
    BOOL OnReflectedChange()
    {
        ++changes;
        // TRUE keeps the notification in the control, FALSE passes it on to the parent as well.
        return share ? FALSE : TRUE;
    }
};

// The EX form takes a handler with a BOOL result, which is what lets share decide at run time.
BEGIN_MESSAGE_MAP(CSelfEdit, CEdit)
ON_CONTROL_REFLECT_EX(EN_CHANGE, &CSelfEdit::OnReflectedChange)
END_MESSAGE_MAP()

class NotificationTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterTestTemplates();
        ASSERT_TRUE(dlg.Create(500));
        ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
        // Activation focused the first control; what follows starts from there.
        dlg.log.clear();
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        UiTest::TearDown();
    }
    // Needs an id that exists in the dialog, as the pointer is used unchecked.
    QWidget* W(int id) { return dlg.GetDlgItem(id)->GetWidget(); }
    CRecorderDialog dlg;
};

}  // namespace

TEST_F(NotificationTest, ComboSelectionNotifiesOnlyForTheUser)
{
    auto* combo = dlg.GetDlgItemAs<CComboBox>(1002);
    ASSERT_NE(combo, nullptr);
    for (const char* s : {"RS232", "RS485", "USB"})
        combo->SetItemData(combo->AddString(s), 10);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR) << "adding items selects none";
    combo->SetCurSel(1);
    // The search is by prefix and ignores case: "us" finds "USB" at index 2.
    combo->SelectString(-1, "us");
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_TRUE(dlg.Matching("SELCHANGE").empty());

    combo->SetCurSel(0);
    W(1002)->setFocus();
    // From index 0 the Down key goes to 1. This is a user's change and so gives the one SELCHANGE.
    QTest::keyClick(W(1002), Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(dlg.Matching("SELCHANGE"), Log{"SELCHANGE 1002"});
    EXPECT_EQ(combo->GetItemData(1), 10u);
    EXPECT_EQ(combo->GetLBText(1), "RS485");
    // An exact search must match the whole text but still ignores case.
    EXPECT_EQ(combo->FindStringExact(-1, "usb"), 2);
}

TEST_F(NotificationTest, EditChangeFollowsProgramTextAndTypingFocusFollowsTheFocus)
{
    dlg.SetDlgItemText(1001, "12");
    // Unlike the combo box, a single-line edit reports text set by the program as a change.
    EXPECT_EQ(dlg.Matching("EN_CHANGE"), Log{"EN_CHANGE 1001"});
    dlg.log.clear();

    // Puts the focus on a known other control first, so that the sequence below begins with that
    // control losing it.
    dlg.GetDlgItem(1009)->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == dlg.GetDlgItem(1009); }));
    dlg.log.clear();
    dlg.GetDlgItem(1001)->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == dlg.GetDlgItem(1001); }));
    QTest::keyClicks(W(1001), "ab");
    dlg.GetDlgItem(1009)->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == dlg.GetDlgItem(1009); }));
    // The old control's loss comes before the new one's gain, and each typed character gives its
    // own change.
    EXPECT_EQ(dlg.log, (Log{"EN_KILLFOCUS 1009", "EN_SETFOCUS 1001", "EN_CHANGE 1001", "EN_CHANGE 1001",
                            "EN_KILLFOCUS 1001", "EN_SETFOCUS 1009"}));
    EXPECT_EQ(dlg.GetDlgItemText(1001), "12ab");

    // The program can end an edit as the window system does: a kill-focus message.
    dlg.log.clear();
    // The focus is on 1009 here; the message alone makes 1001 report the end of its edit.
    dlg.GetDlgItem(1001)->SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(dlg.log, Log{"EN_KILLFOCUS 1001"});
}

TEST_F(NotificationTest, EditOperationsChangeTheTextAndNotify)
{
    auto* edit = dlg.GetDlgItemAs<CEdit>(1001);
    edit->SetWindowText("hello world");
    dlg.log.clear();
    // An end of -1 means the end of the text, which GetSel gives back as 11, the length of "hello
    // world".
    edit->SetSel(0, -1);
    int start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 11);
    edit->SetSel(6, -1);
    // The selection from 6 to the end is "world", so the space stays behind.
    edit->SendMessage(WM_CUT);
    EXPECT_EQ(edit->GetWindowText(), "hello ");
    edit->SendMessage(EM_UNDO);
    EXPECT_EQ(edit->GetWindowText(), "hello world");
    edit->SetSel(0, 5);
    edit->Copy();
    // An empty selection at 11 is a caret at the end, where the paste inserts instead of
    // replacing.
    edit->SetSel(11, 11);
    edit->Paste();
    EXPECT_EQ(edit->GetWindowText(), "hello worldhello");
    EXPECT_EQ(dlg.Matching("EN_CHANGE").size(), 3u) << "cut, undo and paste each change the text";

    // A multi-line edit does not report program text as a change.
    dlg.log.clear();
    dlg.SetDlgItemText(1010, "line 1\nline 2");
    EXPECT_TRUE(dlg.log.empty());
    EXPECT_EQ(dlg.GetDlgItemAs<CEdit>(1010)->GetLineCount(), 2);
}

TEST_F(NotificationTest, ButtonsNotifyClicksButNotProgramChecks)
{
    auto* check = dlg.GetDlgItemAs<CButton>(1019);
    // Checked by program, so no notification; the click below then toggles it to unchecked.
    check->SetCheck(BST_CHECKED);
    EXPECT_TRUE(dlg.log.empty());
    check->Click();
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    // A non-automatic check box keeps its state; the program sets it.
    auto* manual = dlg.GetDlgItemAs<CButton>(1020);
    manual->Click();
    EXPECT_EQ(manual->GetCheck(), BST_UNCHECKED);
    manual->SetCheck(BST_CHECKED);
    // The state was set by the program, and the click leaves it alone while still notifying.
    manual->Click();
    EXPECT_EQ(manual->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dlg.Matching("BN_CLICKED"), (Log{"BN_CLICKED 1019", "BN_CLICKED 1020", "BN_CLICKED 1020"}));
    // A disabled button takes no click.
    dlg.GetDlgItemAs<CButton>(1013)->Click();
    // The count stays at the three clicks from above.
    EXPECT_EQ(dlg.Matching("BN_CLICKED").size(), 3u);
}

TEST_F(NotificationTest, ListAndCheckListNotifyUserChangesOnly)
{
    auto* list = dlg.GetDlgItemAs<CListBox>(1015);
    for (const char* s : {"one", "two", "three"})
        list->AddString(s);
    // Selecting row 2 by program is silent; the click on row 0 then gives a real change to report.
    list->SetCurSel(2);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_TRUE(dlg.log.empty());
    auto* view = qobject_cast<QListWidget*>(W(1015));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(0)).center());
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(dlg.Matching("SELCHANGE"), Log{"SELCHANGE 1015"});

    CCheckListBox checks;
    // FALSE is the direction from program to dialog. DDX_Control attaches the object to the window
    // of that id, so the dialog returns that very object afterwards.
    CDataExchange dx(&dlg, FALSE);
    DDX_Control(&dx, 1016, checks);
    ASSERT_EQ(dlg.GetDlgItem(1016), &checks);
    checks.AddString("alpha");
    checks.AddString("beta");
    checks.SetCheck(1, 1);
    EXPECT_EQ(checks.GetCheck(1), 1);
    EXPECT_TRUE(dlg.Matching("CLBN_CHKCHANGE").empty());
    // Selects the other row, so that ticking the box at row 0 has to move the selection.
    checks.SetCurSel(1);
    dlg.log.clear();
    QListWidgetItem* alpha = checks.List()->item(0);
    alpha->setCheckState(Qt::Checked);  // what a click on the box does
    EXPECT_EQ(checks.GetCheck(0), 1);
    // The item whose box was clicked becomes the selection, told first, so
    // that the owner reads the changed item at the selection.
    EXPECT_EQ(checks.GetCurSel(), 0);
    EXPECT_EQ(dlg.log, (Log{"SELCHANGE 1016", "CLBN_CHKCHANGE 1016"}));
    checks.UnsubclassWindow();
}

TEST_F(NotificationTest, SliderKeysFollowTheWindowSystemAndCanBeExchanged)
{
    auto* slider = dlg.GetDlgItemAs<CSliderCtrl>(1014);
    slider->SetRange(0, 10);
    slider->SetPos(5);
    EXPECT_TRUE(dlg.log.empty());
    slider->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == slider; }));
    QTest::keyClick(W(1014), Qt::Key_Up);
    QTest::keyClick(W(1014), Qt::Key_End);
    // Up lowers the position from 5 to 4 and End goes to the maximum, 10. Each key click gives two
    // messages: one for the move, and one with code 8 at the same position.
    EXPECT_EQ(dlg.Matching("WM_HSCROLL"), (Log{"WM_HSCROLL 1014 code 0 pos 4", "WM_HSCROLL 1014 code 8 pos 4",
                                               "WM_HSCROLL 1014 code 7 pos 10", "WM_HSCROLL 1014 code 8 pos 10"}));

    CInvertedSlider inverted;
    ASSERT_TRUE(inverted.SubclassDlgItem(1014, &dlg));
    inverted.SetPos(5);
    dlg.log.clear();
    QTest::keyClick(W(1014), Qt::Key_Up);
    // The Up key reaches the slider as Down, so the position rises from 5 to 6 instead of falling
    // to 4.
    EXPECT_EQ(inverted.GetPos(), 6);
    EXPECT_EQ(dlg.Matching("WM_HSCROLL").front(), "WM_HSCROLL 1014 code 1 pos 6");
    inverted.UnsubclassWindow();
}

TEST_F(NotificationTest, AddressAndHotKeyFieldsReportTheUsersEntries)
{
    auto* address = dlg.GetDlgItemAs<CIPAddressCtrl>(1011);
    address->SetAddress(MAKEIPADDRESS(192, 168, 0, 7));
    EXPECT_TRUE(dlg.log.empty());
    DWORD value = 0;
    // The result is the number of fields filled in; the address itself comes back through the
    // parameter.
    EXPECT_EQ(address->GetAddress(value), 4);
    EXPECT_EQ(value, MAKEIPADDRESS(192, 168, 0, 7));
    address->ClearAddress();
    EXPECT_TRUE(address->IsBlank());
    QLineEdit* first = address->Address()->Field(0);
    first->setFocus();
    QTest::keyClicks(first, "10.");
    // The typed dot finishes the field and moves the focus to the next one.
    ASSERT_EQ(QApplication::focusWidget(), address->Address()->Field(1));
    QTest::keyClicks(address->Address()->Field(1), "1");
    EXPECT_EQ(address->GetAddress(value), 2);
    // Two fields are filled, and the blank ones count as 0 in the value.
    EXPECT_EQ(value, MAKEIPADDRESS(10, 1, 0, 0));
    // One notification for each digit typed: 1 and 0 in the first field, 1 in the second.
    EXPECT_EQ(dlg.Matching("EN_CHANGE 1011").size(), 3u);
    EXPECT_EQ(dlg.Matching("IPN_FIELDCHANGED 1011").size(), 3u);

    auto* hotKey = dlg.GetDlgItemAs<CHotKeyCtrl>(1017);
    hotKey->SetHotKey(VK_F2, HOTKEYF_ALT);
    EXPECT_EQ(hotKey->GetHotKeyName(), "Alt + F2");
    dlg.log.clear();
    QTest::keyClick(W(1017), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    // The key is in the low byte and the modifier flags are in the high byte.
    EXPECT_EQ(hotKey->GetHotKey(), VK_F5 | ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8));
    EXPECT_EQ(hotKey->GetHotKeyName(), "Ctrl + Shift + F5");
    // Each key pressed, the modifiers too, changes the field.
    EXPECT_EQ(dlg.Matching("EN_CHANGE").size(), 3u);
}

TEST_F(NotificationTest, ReflectedNotificationsReachTheControlFirst)
{
    CSelfEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1001, &dlg));
    edit.SetWindowText("a");
    EXPECT_EQ(edit.changes, 1);
    // The control handled the change itself, so the dialog's log stays empty.
    EXPECT_TRUE(dlg.Matching("EN_CHANGE").empty());
    edit.share = true;
    edit.SetWindowText("b");
    EXPECT_EQ(edit.changes, 2);
    EXPECT_EQ(dlg.Matching("EN_CHANGE"), Log{"EN_CHANGE 1001"});
    edit.UnsubclassWindow();
}
