// The form view bases offscreen, in a main frame with document frames: the
// pending mark, commands 1, 32787 and 57670, access levels, child panes and
// the apply road.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <stdexcept>

#include "EditingFixture.h"
#include "FrameFixture.h"
#include "app/framework/editing/DrivePollTimer.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXEditView.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/editing/QVXSetupPane.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/EditingResources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"

namespace editing_test {
namespace {

using frame_test::FrameTest;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

// Each view template id does triple duty: SetUp registers a dialog, a title string and a document
// template under the same number, and OpenView is called with it. kPaneTemplate has only a dialog,
// since panes are created inside a view and never opened as documents.
constexpr UINT kSetupTemplate = 9200;
constexpr UINT kProjectTemplate = 9230;
constexpr UINT kEditTemplate = 9220;
constexpr UINT kPaneTemplate = 9210;
constexpr int kViewEdit = 9201;
constexpr int kViewCheck = 9202;
constexpr int kInfoPlace = 9203;
constexpr int kPaneEdit = 9211;

// The three view templates share this list, so kViewEdit, kViewCheck and kInfoPlace exist in
// whichever view a test opens. The empty text is only a placeholder whose rectangle the info pane
// must take over.
constexpr DlgControl kSetupControls[] = {
    dlg::EDITTEXT(kViewEdit, 4, 4, 60, 14),
    dlg::CHECKBOX("Check", kViewCheck, 4, 22, 60, 10),
    dlg::LTEXT("", kInfoPlace, 4, 140, 200, 24),
};
constexpr DlgTemplate kSetup{kSetupTemplate, "", 0, 0, 300, 200, WS_CHILD, "MS Shell Dlg", 8, kSetupControls};
constexpr DlgTemplate kProject{kProjectTemplate, "", 0, 0, 300, 200, WS_CHILD, "MS Shell Dlg", 8, kSetupControls};
constexpr DlgTemplate kEdit{kEditTemplate, "", 0, 0, 300, 200, WS_CHILD, "MS Shell Dlg", 8, kSetupControls};
constexpr DlgControl kPaneControls[] = {dlg::EDITTEXT(kPaneEdit, 4, 4, 60, 14)};
constexpr DlgTemplate kPane{kPaneTemplate, "", 0, 0, 100, 30, WS_CHILD, "MS Shell Dlg", 8, kPaneControls};
// The text after the newline is what the tests expect as the frame title, such as "Setup" for an
// untouched view and "Setup*" for a pending one.
constexpr StringEntry kStrings[] = {
    {kSetupTemplate, "\nSetup"}, {kProjectTemplate, "\nProject"}, {kEditTemplate, "\nEdit"}};

// Panes and views write to one list, so a test can compare the order of calls across all of them.
// The list outlives each test, which is why SetUp clears it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A pane whose answers the test sets; it logs what it is asked.
class LoggingPane : public CQVXSetupPane {
    DECLARE_MESSAGE_MAP()

public:
    LoggingPane(std::string name, CWnd* parent) : CQVXSetupPane(kPaneTemplate, parent), m_name(std::move(name))
    {
        // Static storage keeps the array valid after the constructor returns, whatever the base
        // does with the pointer.
        static const int edits[] = {kPaneEdit};
        AddNumericEdits(edits, 1);
    }
    int GetTemplateId() override { return kPaneTemplate; }
    void ShowData() override { Log().push_back(m_name + ".ShowData"); }
    // The call is logged before the answer is given, so a pane that refuses still appears in the
    // expected sequence.
    bool Validate() override
    {
        Log().push_back(m_name + ".Validate");
        return valid;
    }
    bool Apply() override
    {
        Log().push_back(m_name + ".Apply");
        return applies;
    }
    // The entry is written before the hook runs. Whatever the hook closes is therefore logged
    // after this pane, as in "host.Close", "sub.Close". An empty hook is skipped because calling
    // an empty std::function throws.
    void OnClosePane() override
    {
        Log().push_back(m_name + ".Close");
        if (onClose) {
            onClose();
        }
    }
    // Reached through the EN_KILLFOCUS entry for kPaneEdit, so "Commit" marks the moment the edit
    // hands over what was typed. The apply test expects it again on a second apply without setting
    // the focus anew.
    void OnKill() { Log().push_back(m_name + ".Commit"); }
    bool valid = true;
    bool applies = true;
    std::function<void()> onClose;

private:
    std::string m_name;
};

BEGIN_MESSAGE_MAP(LoggingPane, CQVXSetupPane)
ON_EN_SETFOCUS(kPaneEdit, &LoggingPane::OnEditSetFocus)
ON_EN_KILLFOCUS(kPaneEdit, &LoggingPane::OnKill)
END_MESSAGE_MAP()

class TestSetupView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(TestSetupView)

public:
    // IMPLEMENT_DYNCREATE builds the view through its runtime class without arguments, so a
    // default constructor is required and passes on the fixed template and kind.
    TestSetupView() : TestSetupView(kSetupTemplate, 0) {}
    TestSetupView(UINT id, int kind) : CQVXSetupView(id, kind)
    {
        static const int edits[] = {kViewEdit};
        AddNumericEdits(edits, 1);
        static const int others[] = {kViewCheck};
        AddEnableControls(others, 1);
        // The level is read while the view is being constructed, so a test has to set it before it
        // calls OpenView.
        AllowAccessLevel(allowed);
    }
    // The two numbers come back in the other order: the help test expects 412 first and 411 second
    // in each recorded entry.
    void InitView() override { SetHelpContext(411, 412); }
    bool IsDataValid() override
    {
        Log().push_back("view.IsDataValid");
        // A failed write is told by the apply rule; what escapes an apply is
        // what throws before it writes, as a view's approval can.
        applyingSeen = IsApplying();
        // The throw comes after applyingSeen is stored, so the test can still read what IsApplying
        // answered at the moment of the failure.
        if (refuseByThrowing)
            throw std::runtime_error("approval refused");
        return true;
    }
    // Clears the pending mark as a successful view would. When a pane's Apply has failed, the test
    // still expects the view to be modified afterwards, so this call alone does not decide the
    // final state.
    void OnApply() override
    {
        Log().push_back("view.OnApply");
        applyingSeen = IsApplying();
        SetApplyState(false, 0);
    }
    void OnCloseView() override { Log().push_back("view.Close"); }
    void OnKill() { Log().push_back("view.Commit"); }
    // Static because the framework creates the views and a test cannot pass a constructor
    // argument. SetUp puts it back to 2 so that one test's level does not carry over into the
    // next.
    static int allowed;
    bool refuseByThrowing = false;
    bool applyingSeen = false;
};
int TestSetupView::allowed = 2;

IMPLEMENT_DYNCREATE(TestSetupView)
BEGIN_MESSAGE_MAP(TestSetupView, CQVXSetupView)
ON_EN_SETFOCUS(kViewEdit, &TestSetupView::OnEditSetFocus)
ON_EN_CHANGE(kViewEdit, &TestSetupView::OnEditChange)
ON_EN_KILLFOCUS(kViewEdit, &TestSetupView::OnKill)
END_MESSAGE_MAP()

class ProjectView : public TestSetupView {
    DECLARE_DYNCREATE(ProjectView)

public:
    // Only the template and the kind differ; the message map is inherited. With kind 1 the tests
    // expect a pending change to set IsModified while the title stays without an asterisk and
    // command 1 stays disabled.
    ProjectView() : TestSetupView(kProjectTemplate, 1) {}
};
IMPLEMENT_DYNCREATE(ProjectView)

class TestEditView : public CQVXEditView {
    DECLARE_DYNCREATE(TestEditView)

public:
    TestEditView() : CQVXEditView(kEditTemplate, 0) {}
    // The view gets the editor through SetEditor, and the raw pointer is kept so that a test can
    // set its answer and read how often it was applied.
    void InitView() override { SetEditor(editor = new RecordingEditor); }
    RecordingEditor* editor = nullptr;
};
IMPLEMENT_DYNCREATE(TestEditView)

class ViewTest : public FrameTest {
protected:
    // The base SetUp has to run first, because the document templates are added to app. Dialogs
    // and strings are registered here too, before any test opens a view that needs them.
    void SetUp() override
    {
        FrameTest::SetUp();
        Log().clear();
        TestSetupView::allowed = 2;
        CResourceTable::Instance().AddDialog(kSetup);
        CResourceTable::Instance().AddDialog(kProject);
        CResourceTable::Instance().AddDialog(kEdit);
        CResourceTable::Instance().AddDialog(kPane);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kSetupTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(TestSetupView)));
        app->AddDocTemplate(new CMultiDocTemplate(kProjectTemplate, RUNTIME_CLASS(TestDoc),
                                                  RUNTIME_CLASS(TestChildFrame), RUNTIME_CLASS(ProjectView)));
        app->AddDocTemplate(new CMultiDocTemplate(kEditTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(TestEditView)));
    }
    // Gives null both when no document opens and when its first view is of another class, so
    // callers assert on the result before using it. Each call opens a document of its own, so
    // calling it twice with one id gives two separate views.
    template <class V>
    V* OpenView(UINT id)
    {
        CDocument* doc = Open(id);
        return doc != nullptr ? dynamic_cast<V*>(doc->GetFirstView()) : nullptr;
    }
    // Two logging panes placed in the view.
    std::pair<LoggingPane*, LoggingPane*> AddPanes(TestSetupView* view)
    {
        auto* first = new LoggingPane("first", view);
        auto* second = new LoggingPane("second", view);
        // EXPECT is used because ASSERT macros return without a value and cannot stand in a
        // function that returns a pair.
        EXPECT_TRUE(first->CreatePane(view));
        EXPECT_TRUE(second->CreatePane(view));
        // The panes lie one below the other, from 60 to 100 and from 100 to 140, so neither covers
        // the other. They are then shown explicitly, since an edit in a hidden pane could not take
        // the focus.
        first->MoveWindow(0, 60, 150, 40);
        second->MoveWindow(0, 100, 150, 40);
        first->ShowWindow(SW_SHOW);
        second->ShowWindow(SW_SHOW);
        // The order of these two calls is the order the tests expect when the view validates,
        // applies, shows data and closes: first, then second.
        view->AddOwnedChildPane(first);
        view->AddOwnedChildPane(second);
        return {first, second};
    }
    // The focus may arrive only after events have been processed, so this waits for it and answers
    // false if it never comes. Callers activate the top-level window beforehand, as an inactive
    // window gives its controls no focus.
    static bool Focus(CWnd* control)
    {
        control->SetFocus();
        return WaitUntil([&] { return CWnd::GetFocus() == control; });
    }
    std::string Title(CView* view) { return view->GetParentFrame()->GetWindowText(); }

    // GoogleTest builds a new fixture for each test, so the access fields and records changed in
    // one test start afresh in the next.
    RecordingServices services;
};

TEST_F(ViewTest, TitleAsterisks)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* before;
        bool modified;
        const char* after;
    };
    // Marking adds an asterisk only if the title has none at all, so "Se*tup" stays as it is.
    // Unmarking strips every asterisk at the end but none inside: "Setup**" becomes "Setup" and
    // "Se*tup*" becomes "Se*tup".
    const Case cases[] = {
        {"Setup", true, "Setup*"},    {"Se*tup", true, "Se*tup"}, {"Setup**", false, "Setup"},
        {"Se*tup*", false, "Se*tup"}, {"Setup", false, "Setup"},  {"Se*tup", false, "Se*tup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        view->GetParentFrame()->SetWindowText(c.before);
        view->MarkTitleModified(c.modified);
        EXPECT_EQ(Title(view), c.after);
    }
}

TEST_F(ViewTest, PendingStateCommandsAndUnusableInput)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    // Commands 1 and 32787 are opposites here: an untouched view enables only 32787, a pending one
    // only 1.
    EXPECT_FALSE(IsCommandEnabled(view, 1));
    EXPECT_TRUE(IsCommandEnabled(view, 32787));
    view->SendMessage(WM_DATA_CHANGED, 1, 0);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_EQ(Title(view), "Setup*");
    EXPECT_TRUE(IsCommandEnabled(view, 1));
    EXPECT_FALSE(IsCommandEnabled(view, 32787));
    // At least one update is required, not an exact number, so the view may announce the same
    // change more than once.
    EXPECT_GE(services.applyStateUpdates, 1);

    // A control with unusable input blocks the pending state until it recovers.
    view->SendMessage(WM_DATA_CHANGED, 0, kViewEdit);
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(Title(view), "Setup");
    // A change that names no control does not lift the block. Only the message with 1 and the id
    // of the blocked control does, and that message also makes the view pending again.
    view->SendMessage(WM_DATA_CHANGED, 1, 0);
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(IsCommandEnabled(view, 1));
    view->SendMessage(WM_DATA_CHANGED, 1, kViewEdit);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(IsCommandEnabled(view, 1));

    auto* project = OpenView<ProjectView>(kProjectTemplate);
    ASSERT_NE(project, nullptr);
    project->SendMessage(WM_DATA_CHANGED, 1, 0);
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(Title(project), "Project");
    EXPECT_FALSE(IsCommandEnabled(project, 1));
}

TEST_F(ViewTest, AccessLevels)
{
    services.exclusive = false;
    // Without exclusive access the level decides. Level 2 is accepted by the view that allows 2
    // and refused by the next one, which allows 1.
    services.accessLevel = 2;
    auto* allowed = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(allowed, nullptr);
    allowed->Refresh();
    EXPECT_TRUE(allowed->IsEditable());
    EXPECT_TRUE(allowed->GetDlgItem(kViewEdit)->IsWindowEnabled());

    TestSetupView::allowed = 1;
    auto* other = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(other, nullptr);
    auto [first, second] = AddPanes(other);
    // The pane already answers disabled before the first Refresh; the controls themselves are
    // checked only after it.
    EXPECT_FALSE(first->IsPaneEnabled());
    other->Refresh();
    EXPECT_FALSE(other->IsEditable());
    EXPECT_FALSE(other->GetDlgItem(kViewEdit)->IsWindowEnabled());
    EXPECT_FALSE(other->GetDlgItem(kViewCheck)->IsWindowEnabled());
    EXPECT_FALSE(first->GetDlgItem(kPaneEdit)->IsWindowEnabled());

    // Editable again: Refresh never enables the view's controls, the panes follow.
    services.exclusive = true;
    other->Refresh();
    EXPECT_FALSE(other->GetDlgItem(kViewEdit)->IsWindowEnabled());
    EXPECT_TRUE(second->GetDlgItem(kPaneEdit)->IsWindowEnabled());
    // Enabling takes this separate call, which covers the controls the constructor listed. It
    // keeps Refresh from switching on a control that was disabled for another reason.
    other->EnableListedControls();
    EXPECT_TRUE(other->GetDlgItem(kViewEdit)->IsWindowEnabled());
}

TEST_F(ViewTest, ApplyCommitsValidatesEveryPaneAndAppliesOnlyWhenAllPass)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    auto [first, second] = AddPanes(view);
    ASSERT_TRUE(ActivateWindow(view->GetTopLevelParent()->GetWidget()));
    ASSERT_TRUE(Focus(first->GetDlgItem(kPaneEdit)));
    // One refusing pane must not cut the round short: the second pane and the view are still
    // asked, and only then is every Apply left out. The commit comes first so that the value just
    // typed is part of what is validated.
    first->valid = false;
    view->SendMessage(WM_DATA_CHANGED, 1, 0);
    Log().clear();
    view->SendMessage(WM_COMMAND, 1, 0);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"first.Commit", "first.Validate", "second.Validate", "view.IsDataValid"}));
    EXPECT_FALSE(view->IsValid());
    EXPECT_TRUE(view->IsModified());

    first->valid = true;
    // A pane that fails in Apply differs from one that fails in Validate: by then the applies are
    // under way, so the view's own OnApply still runs.
    second->applies = false;
    Log().clear();
    view->SendMessage(WM_COMMAND, 1, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"first.Commit", "first.Validate", "second.Validate", "view.IsDataValid",
                                               "first.Apply", "second.Apply", "view.OnApply"}));
    // The failing pane keeps the page pending at once.
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(Title(view), "Setup*");

    second->applies = true;
    // With the focus in the view's own edit the commit is logged by the view. The log is cleared
    // only after the focus has moved, because leaving the pane's edit would itself log
    // "first.Commit".
    ASSERT_TRUE(Focus(view->GetDlgItem(kViewEdit)));
    Log().clear();
    view->SendMessage(WM_COMMAND, 1, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"view.Commit", "first.Validate", "second.Validate", "view.IsDataValid",
                                               "first.Apply", "second.Apply", "view.OnApply"}));
    // Events are processed before the cleared state is checked, whereas the failing case above
    // must already be pending without this.
    FrameTest::Pump();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(Title(view), "Setup");

    Log().clear();
    view->GetDocument()->OnCloseDocument();
    FrameTest::Pump();
    // The focused edit losing its focus as the window goes is not part of this.
    std::erase(Log(), std::string("view.Commit"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"first.Close", "second.Close", "view.Close"}));
}

// An exception from the view's apply passes on and leaves no Apply marked
// as running: the view's next apply by another way is not taken for one.
TEST_F(ViewTest, AnApplyThatThrowsLeavesTheViewNotApplying)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_DATA_CHANGED, 1, 0);
    view->refuseByThrowing = true;
    // IsDataValid throws in the middle of the run, so no code after it in ValidateAndApply gets to
    // reset the mark. The mark has to be taken back while the exception passes through.
    EXPECT_THROW(view->ValidateAndApply(), std::runtime_error);
    EXPECT_TRUE(view->applyingSeen);
    EXPECT_FALSE(view->IsApplying());
    view->refuseByThrowing = false;
    // Called directly, OnApply overwrites applyingSeen with what it finds, so false here shows
    // that the earlier run left nothing behind. The full run after it must see true again.
    view->OnApply();
    EXPECT_FALSE(view->applyingSeen);
    view->ValidateAndApply();
    EXPECT_TRUE(view->applyingSeen);
    EXPECT_FALSE(view->IsApplying());
    view->GetDocument()->OnCloseDocument();
    FrameTest::Pump();
}

TEST_F(ViewTest, EditCommandsActOnlyOnTheViewsOwnEdits)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    auto [first, second] = AddPanes(view);
    ASSERT_TRUE(ActivateWindow(view->GetTopLevelParent()->GetWidget()));
    QApplication::clipboard()->setText("55");
    first->SetDlgItemText(kPaneEdit, "1");
    ASSERT_TRUE(Focus(first->GetDlgItem(kPaneEdit)));
    // The whole text is selected, so a command that wrongly reached the pane would turn "1" into
    // "55". The same steps on the view's own edit show that the command does work there.
    first->GetDlgItemAs<CEdit>(kPaneEdit)->SetSel(0, -1);
    view->SendMessage(WM_COMMAND, 57637, 0);
    EXPECT_EQ(first->GetDlgItemText(kPaneEdit), "1");

    view->SetDlgItemText(kViewEdit, "2");
    ASSERT_TRUE(Focus(view->GetDlgItem(kViewEdit)));
    view->GetDlgItemAs<CEdit>(kViewEdit)->SetSel(0, -1);
    view->SendMessage(WM_COMMAND, 57637, 0);
    EXPECT_EQ(view->GetDlgItemText(kViewEdit), "55");
    EXPECT_TRUE(view->IsModified());
}

TEST_F(ViewTest, HelpContextOnActivationAndF1)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    view->OnActivateView(TRUE, view, nullptr);
    view->SendMessage(WM_COMMAND, 57670, 0);
    // Opening the view may already have recorded help entries, so only the last two are compared:
    // 0 at the end for activation, 1 for the command. The size is asserted first because size() -
    // 2 is unsigned and would wrap around.
    ASSERT_GE(services.help.size(), 2u);
    EXPECT_EQ(services.help[services.help.size() - 2], (RecordingServices::Help{412, 411, 0}));
    EXPECT_EQ(services.help.back(), (RecordingServices::Help{412, 411, 1}));
}

TEST_F(ViewTest, InfoPaneCoversItsPlaceholderAndEditViewAppliesItsEditor)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    CQVXInfoPane* info = CreateInfoPane(view, kInfoPlace);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetWidget()->geometry(), view->GetDlgItem(kInfoPlace)->GetWidget()->geometry());
    ASSERT_EQ(view->ChildPanes().size(), 1u);
    EXPECT_EQ(view->ChildPanes()[0], info);
    EXPECT_EQ(info->GetDlgItemText(kv_resources::IDC_INFO_PANE_TEXT),
              "Changes made on this View will be Applied to the Drive immediately.");

    auto* edit = OpenView<TestEditView>(kEditTemplate);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->editor, nullptr);
    edit->SendMessage(WM_DATA_CHANGED, 1, 0);
    // An editor that refuses must not be applied, and the change stays pending. Once it accepts,
    // the same command applies it exactly once and clears the mark.
    edit->editor->valid = false;
    edit->SendMessage(WM_COMMAND, 1, 0);
    EXPECT_EQ(edit->editor->applies, 0);
    EXPECT_TRUE(edit->IsModified());
    edit->editor->valid = true;
    edit->SendMessage(WM_COMMAND, 1, 0);
    EXPECT_EQ(edit->editor->applies, 1);
    EXPECT_FALSE(edit->IsModified());
    EXPECT_EQ(Title(edit), "Edit");
}

TEST_F(ViewTest, WhenTheDriveGoesAwayEveryOpenViewEnablesWhatMayBeEditedAgain)
{
    services.exclusive = false;
    services.accessLevel = 2;
    TestSetupView::allowed = 1;
    // Both views are opened after the level is set to 1, so both refuse level 2. Only the first
    // gets panes, which is why the log further down holds two ShowData entries and not four.
    auto* first = OpenView<TestSetupView>(kSetupTemplate);
    auto* second = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    auto [pane, other] = AddPanes(first);
    for (TestSetupView* view : {first, second}) {
        view->Refresh();
        EXPECT_FALSE(view->GetDlgItem(kViewEdit)->IsWindowEnabled());
        EXPECT_FALSE(view->GetDlgItem(kViewCheck)->IsWindowEnabled());
    }
    EXPECT_FALSE(pane->GetDlgItem(kPaneEdit)->IsWindowEnabled());

    // Without the drive the project may be edited.
    services.exclusive = true;
    Log().clear();
    SendConnectionChanged(*app, false);
    for (TestSetupView* view : {first, second}) {
        EXPECT_TRUE(view->GetDlgItem(kViewEdit)->IsWindowEnabled());
        EXPECT_TRUE(view->GetDlgItem(kViewCheck)->IsWindowEnabled());
    }
    EXPECT_TRUE(pane->GetDlgItem(kPaneEdit)->IsWindowEnabled());
    EXPECT_TRUE(other->GetDlgItem(kPaneEdit)->IsWindowEnabled());
    EXPECT_EQ(Log(), (std::vector<std::string>{"first.ShowData", "second.ShowData"}));

    // Connected again at a level the view does not allow.
    services.exclusive = false;
    // Sent to the first view alone, with 1 for connected. Its controls and its pane are disabled
    // again without a call to Refresh.
    first->SendMessage(WM_CONNECTION_CHANGED, 1, 0);
    EXPECT_FALSE(first->GetDlgItem(kViewEdit)->IsWindowEnabled());
    EXPECT_FALSE(pane->GetDlgItem(kPaneEdit)->IsWindowEnabled());
}

// The drive clock of these tests is the manual timer service's clock.
// A pane that takes another pane off the view while it closes, as a pane
// with an embedded sub-pane does: every pane still closes once.
TEST_F(ViewTest, APaneThatRemovesAnotherWhileClosingLeavesEachClosedOnce)
{
    auto* view = OpenView<TestSetupView>(kSetupTemplate);
    ASSERT_NE(view, nullptr);
    auto* host = new LoggingPane("host", view);
    auto* sub = new LoggingPane("sub", view);
    auto* last = new LoggingPane("last", view);
    for (LoggingPane* pane : {host, sub, last}) {
        ASSERT_TRUE(pane->CreatePane(view));
        view->AddOwnedChildPane(pane);
    }
    // Removing a pane closes it, so "sub.Close" is logged from inside the closing of host. The
    // view must then neither close sub a second time nor skip last because its list became
    // shorter.
    host->onClose = [&] { view->RemoveChildPane(sub); };
    Log().clear();
    view->GetDocument()->OnCloseDocument();
    FrameTest::Pump();
    std::erase(Log(), std::string("view.Commit"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"host.Close", "sub.Close", "last.Close", "view.Close"}));
}

// Asks for the current timer service on every call, so time follows the manual service while a
// test has it installed. Sleeping does nothing, because manual time moves only through Advance.
class TimerServiceClock : public qvx_drive::IDriveClock {
public:
    int64_t NowMilliseconds() override { return GetTimerService().GetTickCount(); }
    void SleepMilliseconds(int) override {}
};

class PollingServices : public RecordingServices {
public:
    IDrivePollTimer* GetDrivePollTimer() override { return &timer; }
    TimerServiceClock clock;
    // The timer reaches the clock through this object, so clock is declared first and is destroyed
    // after the timer.
    CDrivePollTimer timer{[this]() -> qvx_drive::IDriveClock& { return clock; }};
};

TEST_F(ViewTest, ViewsPollOnTheSharedTimerWhileItRunsAndUntilTheyClose)
{
    auto manual = std::make_shared<ManualTimerService>();
    // The manual service is installed before the poll timer exists and taken out after the inner
    // block has destroyed it, so the timer spends its whole life on one service.
    auto previous = SetTimerService(manual);
    {
        PollingServices polling;
        std::vector<std::string> faults;
        SetHandlerFaultReporter([&](const std::string&, const std::string& what) { faults.push_back(what); });
        auto* fast = OpenView<TestSetupView>(kSetupTemplate);
        auto* slow = OpenView<TestSetupView>(kSetupTemplate);
        ASSERT_NE(fast, nullptr);
        ASSERT_NE(slow, nullptr);
        int fastPolls = 0;
        int slowPolls = 0;
        bool failing = false;
        EXPECT_NE(fast->StartPolling(400,
                                     [&] {
                                         ++fastPolls;
                                         if (failing) {
                                             throw std::runtime_error("no answer");
                                         }
                                     }),
                  0);
        const int slowId = slow->StartPolling(1000, [&] { ++slowPolls; });
        EXPECT_NE(slowId, 0);

        // Nothing runs before the timer is started.
        manual->Advance(2000);
        EXPECT_EQ(fastPolls, 0);
        polling.timer.Start();
        // The tick is the shorter of the two intervals, 400 and not a common divisor such as 200.
        // The slow poll can therefore run only on a multiple of 400.
        EXPECT_EQ(polling.timer.TickMilliseconds(), 400u);
        manual->Advance(399);
        EXPECT_EQ(fastPolls, 0);
        manual->Advance(1);
        EXPECT_EQ(fastPolls, 1);
        // With the first 400 this makes 2000 ms, so five ticks for the fast poll. The slow one
        // fits twice into that time although 1000 is not a multiple of the tick.
        manual->Advance(1600);
        EXPECT_EQ(fastPolls, 5);
        EXPECT_EQ(slowPolls, 2);

        // A failing poll is reported once per run of failures and polled on.
        failing = true;
        // Three more ticks give 5 + 3 = 8 polls, all failing, but one report. A single good poll
        // then ends the run of failures, so the next failure is reported again and makes two.
        manual->Advance(1200);
        EXPECT_EQ(fastPolls, 8);
        EXPECT_EQ(faults, (std::vector<std::string>{"no answer"}));
        failing = false;
        manual->Advance(400);
        failing = true;
        manual->Advance(400);
        EXPECT_EQ(faults.size(), 2u);
        failing = false;

        // Stopped, nothing runs; started again, the polls go on.
        polling.timer.Stop();
        const int before = fastPolls;
        manual->Advance(4000);
        EXPECT_EQ(fastPolls, before);
        // Stopping removes the timer from the service instead of ignoring its ticks. The
        // subscriptions survive, since starting again continues the polls without a new
        // StartPolling.
        EXPECT_EQ(manual->Count(), 0u);
        polling.timer.Start();
        manual->Advance(400);
        EXPECT_EQ(fastPolls, before + 1);

        // A view's polls end with it; the tick follows the polls left.
        slow->StopPolling(slowId);
        EXPECT_EQ(polling.timer.SubscriptionCount(), 1u);
        // The fast view never calls StopPolling; closing it has to end its subscription. With none
        // left the tick is 0, even though the timer was not stopped.
        fast->GetDocument()->OnCloseDocument();
        FrameTest::Pump();
        EXPECT_EQ(polling.timer.SubscriptionCount(), 0u);
        EXPECT_EQ(polling.timer.TickMilliseconds(), 0u);
        manual->Advance(4000);
        EXPECT_EQ(fastPolls, before + 1);
        // The reporter refers to the local list of faults, so it is removed before the block ends.
        // The slow view is still open and is closed while the services it polled on exist.
        SetHandlerFaultReporter({});
        app->CloseAllDocuments(TRUE);
        FrameTest::Pump();
    }
    SetTimerService(previous);
}

}  // namespace
}  // namespace editing_test
