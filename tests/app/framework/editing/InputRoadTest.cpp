// What a view and a pane do with input the editor refuses, one table of cases
// for both hosts, and changes made on another thread.

#include <gtest/gtest.h>

#include <QTest>
#include <thread>

#include "EditingFixture.h"
#include "FrameFixture.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXEditPane.h"
#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/ResourceTable.h"

namespace editing_test {
namespace {

using frame_test::FrameTest;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

// The same id names the view's dialog template, the title string and the document template that
// Open looks up, so the three registrations have to stay on one number.
constexpr UINT kViewTemplate = 9300;
constexpr UINT kPaneTemplate = 9310;
constexpr int kNumber = 9301;
constexpr int kInteger = 9302;
constexpr int kChoice = 9303;
// Exists in the view alone. The tests park the focus here, because leaving the number or integer
// edit is what submits its text.
constexpr int kOther = 9304;

// The view and the pane show the same fields in controls of the same ids.
constexpr DlgControl kViewControls[] = {
    dlg::EDITTEXT(kNumber, 4, 4, 60, 14),
    dlg::EDITTEXT(kInteger, 4, 22, 60, 14),
    dlg::COMBOBOX(kChoice, 4, 40, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
    dlg::EDITTEXT(kOther, 4, 58, 60, 14),
};
constexpr DlgTemplate kView{kViewTemplate, "", 0, 0, 300, 200, WS_CHILD, "MS Shell Dlg", 8, kViewControls};
constexpr DlgControl kPaneControls[] = {
    dlg::EDITTEXT(kNumber, 4, 4, 60, 14),
    dlg::EDITTEXT(kInteger, 4, 22, 60, 14),
    dlg::COMBOBOX(kChoice, 4, 40, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
};
constexpr DlgTemplate kPane{kPaneTemplate, "", 0, 0, 140, 60, WS_CHILD, "MS Shell Dlg", 8, kPaneControls};
// The part after the newline shows up in the frame's title, which the last test reads as
// "Refusals*" once the view is modified.
constexpr StringEntry kStrings[] = {{kViewTemplate, "\nRefusals"}};

// Shared by the editor that raises the reason and the case table that expects it, so the two texts
// cannot drift apart.
constexpr char kChoiceRefused[] = "Choice A is not allowed with this motor.";
constexpr char kApplyRefused[] = "The drive refused the settings.";

// Field 1 a number, 2 an integer, 3 a choice (b 2, A 1, c 3). Refused with a
// reason: numbers above 100 and choice A. Refused without one: the number 55,
// the integer 66 and choice c.
class RefusingEditor : public QVXDataEditor {
public:
    // The value is written for whatever field is asked; the result alone says whether the field is
    // a number, so callers must test it.
    bool GetDouble(int field, double& value) override
    {
        value = number;
        return field == 1;
    }
    bool GetInt(int field, int& value) override
    {
        value = integer;
        return field == 2;
    }
    bool GetEnum(int field, int& value) override
    {
        value = choice;
        return field == 3;
    }
    // The order b, A, c is neither by value nor by text. With order 0 the combo box keeps it,
    // which puts b at index 0, A at index 1 and c at index 2, the indexes the case table uses.
    bool GetEnumEntries(int field, EnumEntries& out) override
    {
        out = {{2, "b"}, {1, "A"}, {3, "c"}};
        return field == 3;
    }
    bool SetDouble(int, double value) override
    {
        // Both refusals return before the assignment, so the old number survives. 101 leaves a
        // reason behind and 55 leaves none; 100 itself is accepted.
        if (value > 100) {
            SetError("Too big.");
            return false;
        }
        if (value == 55) {
            return false;
        }
        number = value;
        return true;
    }
    bool SetInt(int, int value) override
    {
        if (value == 66) {
            return false;
        }
        integer = value;
        return true;
    }
    // Refuses by value and not by position: value 1 is A and carries a reason, value 3 is c and
    // carries none. Value 2 is the stored choice, so selecting b would be accepted.
    bool SetEnum(int, int value) override
    {
        if (value == 1) {
            SetError(kChoiceRefused);
            return false;
        }
        if (value == 3) {
            return false;
        }
        choice = value;
        return true;
    }
    // The modified mark is cleared on the accepting path alone, so a refused apply leaves the
    // edits pending.
    bool Apply() override
    {
        if (applyRefused) {
            SetError(kApplyRefused);
            return false;
        }
        SetModified(false);
        return true;
    }
    // Starts from an empty string, so an editor with no reason waiting compares equal to "".
    std::string PendingError() const
    {
        std::string error;
        GetError(error);
        return error;
    }

    // These starting values are what the table expects after each case. Since each case is
    // refused, they hold through the whole run without being reset.
    double number = 7;
    int integer = 3;
    int choice = 2;
    bool applyRefused = false;
};

// The pane half of the comparison. It submits through the same base calls as the view below, with
// the same fields and ids, so a difference in outcome comes from the host and not from the test.
class RefusingPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit RefusingPane(CWnd* parent) : CQVXEditPane(kPaneTemplate, parent)
    {
        // The arrays are static so that the ids stay valid after the constructor returns. The
        // count passed along must match the array's length.
        static const int edits[] = {kNumber, kInteger};
        AddNumericEdits(edits, 2);
        static const int others[] = {kChoice};
        AddEnableControls(others, 1);
    }
    int GetTemplateId() override { return kPaneTemplate; }
    // Reads the editor afresh, which throws away text that was typed but not accepted. The combo
    // box is filled before the selection is made, because the selection looks for an item already
    // in the list.
    void ShowData() override
    {
        ShowFieldDouble(1, 6, "%g", kNumber);
        ShowFieldInt(2, kInteger);
        FillEnumCombo(3, kChoice, 0);
        SelectEnumInCombo(3, kChoice);
    }
    void OnInitPane() override { ShowData(); }
    void OnNumberKillFocus() { ApplyDoubleEdit(1, kNumber); }
    void OnIntegerKillFocus() { ApplyIntEdit(2, kInteger); }
    void OnChoice() { ApplyComboSelection(3, kChoice); }
};

// Entering an edit runs the base's handler and leaving it runs the submit handler, so one visit to
// an edit is a full cycle of remembering and applying.
BEGIN_MESSAGE_MAP(RefusingPane, CQVXEditPane)
ON_EN_SETFOCUS(kNumber, &RefusingPane::OnEditSetFocus)
ON_EN_SETFOCUS(kInteger, &RefusingPane::OnEditSetFocus)
ON_EN_KILLFOCUS(kNumber, &RefusingPane::OnNumberKillFocus)
ON_EN_KILLFOCUS(kInteger, &RefusingPane::OnIntegerKillFocus)
ON_CBN_SELCHANGE(kChoice, &RefusingPane::OnChoice)
END_MESSAGE_MAP()

class RefusingView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(RefusingView)

public:
    // Takes no arguments because the document template creates the view through its runtime class.
    RefusingView() : CQVXEditView(kViewTemplate, 0)
    {
        static const int edits[] = {kNumber, kInteger};
        AddNumericEdits(edits, 2);
        static const int others[] = {kChoice};
        AddEnableControls(others, 1);
    }
    // The editor gets the view as its window here, so its change reports have somewhere to go
    // before a test touches it.
    void InitView() override
    {
        editor = new RefusingEditor;
        editor->SetWindow(this);
        SetEditor(editor);
    }
    // Called by the tests and not by InitView, so the controls stay unfilled until OpenView asks
    // for it.
    void ShowData()
    {
        ShowFieldDouble(1, 6, "%g", kNumber);
        ShowFieldInt(2, kInteger);
        FillEnumCombo(3, kChoice, 0);
        SelectEnumInCombo(3, kChoice);
    }
    void OnNumberKillFocus() { ApplyDoubleEdit(1, kNumber); }
    void OnIntegerKillFocus() { ApplyIntEdit(2, kInteger); }
    void OnChoice() { ApplyComboSelection(3, kChoice); }

    // Null until InitView has run; the tests reach the view's editor through it.
    RefusingEditor* editor = nullptr;
};

IMPLEMENT_DYNCREATE(RefusingView)
BEGIN_MESSAGE_MAP(RefusingView, CQVXEditView)
ON_EN_SETFOCUS(kNumber, &RefusingView::OnEditSetFocus)
ON_EN_SETFOCUS(kInteger, &RefusingView::OnEditSetFocus)
ON_EN_CHANGE(kNumber, &RefusingView::OnEditChange)
ON_EN_CHANGE(kInteger, &RefusingView::OnEditChange)
ON_EN_KILLFOCUS(kNumber, &RefusingView::OnNumberKillFocus)
ON_EN_KILLFOCUS(kInteger, &RefusingView::OnIntegerKillFocus)
ON_CBN_SELCHANGE(kChoice, &RefusingView::OnChoice)
END_MESSAGE_MAP()

class InputRoadTest : public FrameTest {
protected:
    // The base comes first because it provides the app used below. Dialogs and strings are
    // registered before a test opens a document, since creating the view needs its template.
    void SetUp() override
    {
        FrameTest::SetUp();
        CResourceTable::Instance().AddDialog(kView);
        CResourceTable::Instance().AddDialog(kPane);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(RefusingView)));
    }
    // The view with the pane below its own controls; the pane owns its
    // editor and the view applies it.
    RefusingView* OpenView()
    {
        CDocument* doc = Open(kViewTemplate);
        // Yields null both when no document opens and when its first view is of another class, so
        // callers need a single check.
        auto* view = doc != nullptr ? dynamic_cast<RefusingView*>(doc->GetFirstView()) : nullptr;
        if (view == nullptr) {
            return nullptr;
        }
        paneEditor = new RefusingEditor;
        auto* pane = new RefusingPane(view);
        // The editor is adopted and given its window before the pane is created, because
        // OnInitPane shows the editor's values.
        pane->AdoptEditor(paneEditor);
        paneEditor->SetWindow(pane);
        EXPECT_TRUE(pane->CreatePane(view));
        pane->MoveWindow(0, 120, 240, 60);
        pane->ShowWindow(SW_SHOW);
        view->AddOwnedChildPane(pane);
        view->ShowData();
        // Keyboard focus needs an active window; without this the waits in Focus could run out.
        EXPECT_TRUE(ActivateWindow(view->GetTopLevelParent()->GetWidget()));
        return view;
    }
    // Focus may arrive only after events have been processed, so this waits for it and reports
    // whether it came.
    static bool Focus(CWnd* control)
    {
        control->SetFocus();
        return WaitUntil([&] { return CWnd::GetFocus() == control; });
    }

    RecordingServices services;
    // Kept for inspection only; the pane owns the object.
    RefusingEditor* paneEditor = nullptr;
};

// Runs six refusals against each host. After each one the editor's values, the controls, the
// balloon, the message boxes and the waiting error are all checked, so a reason that leaks from
// one case shows up in that case or the next.
TEST_F(InputRoadTest, EveryRefusalPutsTheEditorsValueBackAndShowsOnlyItsOwnReason)
{
    RefusingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    auto* pane = dynamic_cast<RefusingPane*>(view->ChildPanes().at(0));
    ASSERT_NE(pane, nullptr);

    enum class Act { Type, Select, Apply };
    struct Case {
        const char* name;
        Act act;
        int control;
        // For a selection this is a position in the combo box: "1" picks A and "2" picks c.
        const char* input;  // typed text, or the index of the item selected
        const char* balloonText;
        const char* boxText;
    };
    const Case cases[] = {
        {"number refused with a reason", Act::Type, kNumber, "101", "Too big.", ""},
        {"number refused without a reason", Act::Type, kNumber, "55", "", ""},
        {"integer refused without a reason", Act::Type, kInteger, "66", "", ""},
        {"choice refused with a reason", Act::Select, kChoice, "1", kChoiceRefused, ""},
        {"choice refused without a reason", Act::Select, kChoice, "2", "", ""},
        {"apply refused", Act::Apply, 0, "", "", kApplyRefused},
    };
    struct Host {
        const char* name;
        CWnd* window;
        RefusingEditor* editor;
    };
    // Each host is paired with its own editor. The two editors are separate objects, so a refusal
    // armed on one does not affect the other.
    const Host hosts[] = {{"view", view, view->editor}, {"pane", pane, paneEditor}};
    for (const Host& host : hosts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(host.name) + ": " + c.name);
            RefusingEditor& editor = *host.editor;
            // The focus moves away first, so that a submit caused by leaving the previous edit is
            // over before the controls are filled again.
            ASSERT_TRUE(Focus(view->GetDlgItem(kOther)));
            view->ShowData();
            pane->ShowData();
            // A balloon left by the previous case would otherwise be taken for this one's.
            for (int id : {kNumber, kInteger, kChoice}) {
                host.window->GetDlgItem(id)->HideBalloonTip();
            }
            // The list of boxes grows over the whole test, so each case compares against its own
            // starting count.
            const size_t boxesBefore = boxes->ShownBoxes().size();
            switch (c.act) {
            case Act::Type: {
                CWnd* edit = host.window->GetDlgItem(c.control);
                ASSERT_TRUE(Focus(edit));
                // Selecting everything makes the typed text replace the shown value: "101" and not
                // "7101".
                static_cast<CEdit*>(edit)->SetSel(0, -1);
                QTest::keyClicks(edit->GetWidget(), c.input);
                // Leaving the edit submits it. The Focus helper is not used, because a refusal can
                // take the focus back and the wait would then fail.
                view->GetDlgItem(kOther)->SetFocus();
                QTest::qWait(0);
                break;
            }
            case Act::Select:
                host.window->GetDlgItemAs<CComboBox>(kChoice)->SetCurSel(std::atoi(c.input));
                // Setting the selection from code sends no notification, so the message a user's
                // choice would cause is sent by hand.
                host.window->SendMessage(WM_COMMAND, MAKEWPARAM(kChoice, CBN_SELCHANGE), 0);
                break;
            case Act::Apply:
                // Refuses this one apply and is switched off again below, so the editor accepts in
                // later cases.
                editor.applyRefused = true;
                // The view is told of a change before command 1 makes it apply. The pane's case
                // also goes through the view, since the view applies the panes it owns.
                view->SendMessage(WM_DATA_CHANGED, 1, 0);
                view->SendMessage(WM_COMMAND, 1, 0);
                editor.applyRefused = false;
                break;
            }
            // The editor kept its values and the controls show them.
            EXPECT_EQ(editor.number, 7);
            EXPECT_EQ(editor.integer, 3);
            EXPECT_EQ(editor.choice, 2);
            EXPECT_EQ(host.window->GetDlgItemText(kNumber), "7");
            EXPECT_EQ(host.window->GetDlgItemText(kInteger), "3");
            // Index 0 is b, value 2, so a refused A or c must have been put back.
            EXPECT_EQ(host.window->GetDlgItemAs<CComboBox>(kChoice)->GetCurSel(), 0);
            // The reason shows at once where it belongs, and nothing waits to
            // show up at a later refusal.
            if (c.control != 0) {
                // The apply case has control 0 and so no balloon to look at; its reason belongs in
                // a message box.
                const CWnd::BalloonTip& balloon = host.window->GetDlgItem(c.control)->GetBalloonTip();
                // A hidden balloon counts as no text, whatever it still holds.
                EXPECT_EQ(balloon.visible ? balloon.text : std::string(), c.balloonText);
                if (*c.balloonText != '\0') {
                    EXPECT_EQ(balloon.title, "Input Error");
                }
            }
            const auto& shown = boxes->ShownBoxes();
            if (*c.boxText != '\0') {
                // The page's one message of the failed apply ends with the
                // editor's reason.
                ASSERT_EQ(shown.size(), boxesBefore + 1);
                const std::string reason = std::string("\n\n") + c.boxText;
                // Guards the subtraction below: the sizes are unsigned, so a text shorter than the
                // reason would wrap around.
                ASSERT_GE(shown.back().text.size(), reason.size());
                EXPECT_EQ(shown.back().text.substr(shown.back().text.size() - reason.size()), reason);
                EXPECT_EQ(shown.back().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
            } else {
                EXPECT_EQ(shown.size(), boxesBefore);
            }
            EXPECT_EQ(editor.PendingError(), "");
        }
    }
}

// Here the edit still has the focus when the apply command arrives, so the pending text 55 has to
// be dealt with by the apply. The refusal gives no reason, yet the edit must fall back to 7 and
// the view must end unmodified.
TEST_F(InputRoadTest, AfterASilentRefusalApplyLeavesTheEditShowingWhatWasApplied)
{
    RefusingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CWnd* edit = view->GetDlgItem(kNumber);
    ASSERT_TRUE(Focus(edit));
    static_cast<CEdit*>(edit)->SetSel(0, -1);
    QTest::keyClicks(edit->GetWidget(), "55");
    EXPECT_TRUE(view->IsModified());
    view->SendMessage(WM_COMMAND, 1, 0);
    FrameTest::Pump();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(view->editor->number, 7);
    EXPECT_EQ(view->GetDlgItemText(kNumber), "7");
}

// The change marks the editor on the worker thread, while the view, the title and the project
// follow later through the event loop. The second half checks that deleting an editor cancels its
// report.
TEST_F(InputRoadTest, AChangeOnAnotherThreadReachesTheViewAndTheProjectOnTheInterfaceThread)
{
    RefusingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> faults;
    // The reporter holds a reference to the local list, so it is removed again before the list
    // goes out of scope.
    SetHandlerFaultReporter(
        [&](const std::string& where, const std::string& what) { faults.push_back(where + ": " + what); });
    std::thread worker([&] { view->editor->ChangeDouble(1, 12); });
    // After the join the editor is already marked, but the view needs events to be processed,
    // hence the wait further down.
    worker.join();
    EXPECT_TRUE(view->editor->IsModified());
    EXPECT_TRUE(WaitUntil([&] { return view->IsModified(); }));
    EXPECT_EQ(services.projectMarks, 1);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Refusals*");

    // An editor gone before the report runs is not reached.
    auto* gone = new RefusingEditor;
    RecordingWindow window;
    gone->SetWindow(&window);
    std::thread second([&] { gone->ChangeDouble(1, 13); });
    // The worker must be done with the editor before it is deleted, and no events run in between,
    // so the report is still outstanding at the delete.
    second.join();
    delete gone;
    FrameTest::Pump();
    EXPECT_TRUE(window.messages.empty());
    // Still the one mark from the first editor; the deleted one added none.
    EXPECT_EQ(services.projectMarks, 1);
    SetHandlerFaultReporter({});
    // The front element is read only when the check fails, that is when the list has one.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

}  // namespace
}  // namespace editing_test
