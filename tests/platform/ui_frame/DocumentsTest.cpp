// Document templates, form views with pending changes, document frames that
// refuse to close, tab groups of the main frame.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "FrameFixture.h"
#include "platform/ui/FormView.h"
#include "platform/ui/PopupMenuService.h"
#include "platform/ui/ResourceTable.h"

namespace frame_test {
namespace {

// The edit field is 60 dialog units wide, a figure the form view test converts to pixels and
// compares.
constexpr DlgControl kFormControls[] = {
    dlg::LTEXT("Gain:", IDC_STATIC, 7, 9, 40, 8),
    dlg::EDITTEXT(1001, 50, 7, 60, 14),
};
constexpr DlgTemplate kFormTemplate{702, "", 0, 0, 200, 120, WS_CHILD, "MS Shell Dlg", 8, kFormControls};

// A form view that marks its frame's caption while it has changes.
class PendingFormView : public CFormView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(PendingFormView)
public:
    PendingFormView() : CFormView(702) {}
    bool m_bPending = false;
    // Keeps three things in step: the view's flag, the document's modified flag and the star in
    // the frame's caption. Changes to the pending state should go through here, or the tab and the
    // close question would disagree with the view.
    void SetPending(bool pending)
    {
        m_bPending = pending;
        GetDocument()->SetModifiedFlag(pending);
        CFrameWnd* f = GetParentFrame();
        std::string title = f->GetWindowText();
        // A star is added only if the caption has none, so a second edit leaves Form* as it is.
        if (pending && title.find('*') == std::string::npos)
            title += "*";
        // Removes every star at the end; the check for an empty title protects back().
        while (!pending && !title.empty() && title.back() == '*')
            title.pop_back();
        f->SetWindowText(title);
    }
    void OnEditChange() { SetPending(true); }
    void OnApply() { SetPending(false); }
    // Command 1 can be chosen only while there is something to apply.
    void OnUpdateApply(CCmdUI* p) { p->Enable(m_bPending); }
};

IMPLEMENT_DYNCREATE(PendingFormView)
BEGIN_MESSAGE_MAP(PendingFormView, CFormView)
ON_EN_CHANGE(1001, &PendingFormView::OnEditChange)
ON_COMMAND(1, &PendingFormView::OnApply)
ON_UPDATE_COMMAND_UI(1, &PendingFormView::OnUpdateApply)
END_MESSAGE_MAP()

class DocumentsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        CResourceTable::Instance().AddDialog(kFormTemplate);
        app->AddDocTemplate(new CMultiDocTemplate(702, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(PendingFormView)));
    }
    // Reads the title from the tab area rather than the frame, so a test can tell that a caption
    // change has reached the tab.
    std::string TabTitle(CMDIChildWnd* child) { return frame->GetMDIClientArea().GetTabTitle(child->GetWidget()); }
};

TEST_F(DocumentsTest, TemplatesMakeDocumentFrameAndViewAndCloseThemTogether)
{
    CDocTemplate* alpha = app->FindDocTemplate(700);
    ASSERT_NE(alpha, nullptr);
    std::string name;
    EXPECT_TRUE(alpha->GetDocString(name, CDocTemplate::docName));
    EXPECT_EQ(name, "Alpha");
    // This template has no window title, and GetDocString reports that by returning false.
    EXPECT_FALSE(alpha->GetDocString(name, CDocTemplate::windowTitle));

    CDocument* doc = Open(700);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocTemplate(), alpha);
    EXPECT_EQ(doc->GetTitle(), "Alpha");
    ASSERT_EQ(doc->GetViews().size(), 1u);
    CMDIChildWnd* child = FrameOf(doc);
    ASSERT_NE(child, nullptr);
    // The frame takes no document title into its caption; it shows the name.
    EXPECT_FALSE(child->GetStyle() & FWS_ADDTOTITLE);
    EXPECT_FALSE(child->GetStyle() & WS_SYSMENU);
    EXPECT_EQ(child->GetWindowText(), "Alpha");
    EXPECT_EQ(TabTitle(child), "Alpha");
    EXPECT_EQ(child->GetActiveView(), doc->GetFirstView());
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    // Opening activates the view exactly once, not once for each of document, frame and tab.
    EXPECT_EQ(static_cast<TestView*>(doc->GetFirstView())->m_activations, 1);

    // Closing the document closes its frame and deletes it.
    doc->OnCloseDocument();
    // The document must not be used from here on; the checks go through the template and the main
    // frame instead.
    Pump();
    EXPECT_TRUE(alpha->GetDocuments().empty());
    EXPECT_TRUE(frame->GetMDIChildren().empty());
    EXPECT_EQ(frame->GetMDIClientArea().GetAllTabs().size(), 0u);
}

TEST_F(DocumentsTest, FormViewMarksItsTitleWhileChangesArePending)
{
    CDocument* doc = Open(702);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<PendingFormView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    CMDIChildWnd* child = FrameOf(doc);
    CWnd* edit = view->GetDlgItem(1001);
    ASSERT_NE(edit, nullptr);
    // The controls stand where their dialog units say.
    CRect r;
    edit->GetWindowRect(&r);
    // The expected width uses the view's own dialog units, so it holds whatever the font measures.
    EXPECT_EQ(r.Width(), view->GetDialogUnits().MapX(60));
    EXPECT_EQ(TabTitle(child), "Form");
    EXPECT_FALSE(IsCommandEnabled(frame, 1));

    // Setting the text from code also raises the change notification, which runs OnEditChange and
    // through it SetPending(true).
    view->SetDlgItemText(1001, "42");
    EXPECT_TRUE(view->m_bPending);
    EXPECT_EQ(child->GetWindowText(), "Form*");
    EXPECT_EQ(TabTitle(child), "Form*");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(IsCommandEnabled(frame, 1));
    view->SetDlgItemText(1001, "43");
    EXPECT_EQ(TabTitle(child), "Form*");

    // Apply through the main frame reaches the active view.
    frame->SendMessage(WM_COMMAND, 1, 0);
    // The command was sent to the main frame, so a cleared flag proves that it was routed on to
    // OnApply.
    EXPECT_FALSE(view->m_bPending);
    EXPECT_EQ(TabTitle(child), "Form");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(IsCommandEnabled(frame, 1));
}

TEST_F(DocumentsTest, AFormViewInATabGrowsTheMainWindowUntilTheAreaShowsTheWholeForm)
{
    CDocument* doc = Open(702);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<PendingFormView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    // The view sits inside a scroll area, which is what lets a tab show a form larger than itself.
    auto* scroll = qobject_cast<QScrollArea*>(view->GetViewContainer());
    ASSERT_NE(scroll, nullptr);
    QWidget* window = frame->GetWidget();
    window->show();
    // The form's size is taken before the window is made too small, as the measure for everything
    // below.
    const QSize form = view->GetWidget()->size();
    ASSERT_GT(form.width(), 0);
    // The frame as the tab shows it: inside the document area, not cut off
    // by it.
    QWidget* page = FrameOf(doc)->GetWidget();
    ASSERT_NE(page->parentWidget(), nullptr);
    // True only if the frame lies within its parent, neither scroll bar is shown and the viewport
    // has at least the form's size. The scroll bar checks matter because a clipped form could
    // otherwise pass by geometry alone.
    const auto showsTheWholeForm = [&] {
        return page->parentWidget()->rect().contains(page->geometry()) &&
               !scroll->horizontalScrollBar()->isVisibleTo(scroll) &&
               !scroll->verticalScrollBar()->isVisibleTo(scroll) && scroll->viewport()->width() >= form.width() &&
               scroll->viewport()->height() >= form.height();
    };

    // A main window too small for the form: the tab scrolls.
    window->resize(form.width() / 2, form.height() / 2);
    // The window keeps the least its bars and scroll bars need.
    Pump();
    // The second round lets follow-up layout work finish before the window is measured.
    Pump();
    const QSize small = window->size();
    ASSERT_FALSE(showsTheWholeForm());
    view->ResizeParentToFit(TRUE);  // only shrinks: a tab never shrinks the main window
    Pump();
    EXPECT_EQ(window->size(), small);
    // FALSE allows growing, so this call is the one that must make the whole form fit.
    view->ResizeParentToFit(FALSE);
    Pump();
    EXPECT_TRUE(showsTheWholeForm()) << "window " << window->width() << "x" << window->height() << ", form "
                                     << form.width() << "x" << form.height();

    // A main window with room to spare keeps its size.
    const QSize large = window->size() + QSize(120, 90);
    window->resize(large);
    Pump();
    view->ResizeParentToFit(FALSE);
    view->ResizeParentToFit(TRUE);
    Pump();
    // Neither call may change a window that already has room: the first has nothing to grow, and
    // the second must not shrink it.
    EXPECT_EQ(window->size(), large);
    EXPECT_TRUE(showsTheWholeForm());
}

TEST_F(DocumentsTest, DocumentFramesMayRefuseToClose)
{
    CDocument* doc = Open(700);
    auto* child = dynamic_cast<TestChildFrame*>(FrameOf(doc));
    ASSERT_NE(child, nullptr);
    child->m_bCloseAlert = true;
    child->m_closeAlertText =
        "Changes have not been applied and will be lost if the window is closed.  Do you want to continue?.";
    auto* close = frame->GetMainWindow()->findChild<QToolButton*>(QStringLiteral("TabClose"));
    ASSERT_NE(close, nullptr);

    // The answer has to be queued before the click, because the box asks for it while the click is
    // being handled.
    boxes->Answer(IDCANCEL);
    close->click();
    Pump();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Close Alert");
    EXPECT_EQ(boxes->ShownBoxes()[0].type & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(frame->GetMDIChildren().size(), 1u);

    // The document may refuse too (its last frame asks SaveModified).
    child->m_bCloseAlert = false;
    // With the frame's own alert off, only the document's refusal can keep the frame open.
    static_cast<TestDoc*>(doc)->m_bMayClose = false;
    child->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(frame->GetMDIChildren().size(), 1u);

    static_cast<TestDoc*>(doc)->m_bMayClose = true;
    child->m_bCloseAlert = true;
    boxes->Answer(IDOK);
    // The button is looked up again instead of relying on the pointer found before the refused
    // closes.
    close = frame->GetMainWindow()->findChild<QToolButton*>(QStringLiteral("TabClose"));
    close->click();
    Pump();
    EXPECT_TRUE(frame->GetMDIChildren().empty());
    EXPECT_TRUE(app->FindDocTemplate(700)->GetDocuments().empty());
    EXPECT_EQ(boxes->Unexpected(), 0);
}

// Takes the place of the menu on screen: it notes which commands the user could have chosen and
// returns a preset answer without any input.
class ScriptedPopup : public IPopupMenuService {
public:
    UINT answer = 0;
    std::vector<UINT> offered;
    UINT Track(CMenu& menu, CPoint) override
    {
        // Only the menu tracked last is kept.
        offered.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            // Disabled items are left out, so offered shows the result of the frame's command
            // updating, which has to happen before Track is called.
            if (menu.FindAction(i, MF_BYPOSITION)->isEnabled())
                offered.push_back(menu.GetMenuItemID(i));
        }
        return answer;
    }
};

TEST_F(DocumentsTest, TabGroupsAreCreatedAndTabsMoveBetweenThem)
{
    CDocument* a = Open(700);
    CDocument* b = Open(701);
    CDocument* c = Open(703);
    CMDIChildWnd* fa = FrameOf(a);
    CMDIChildWnd* fb = FrameOf(b);
    CMDIChildWnd* fc = FrameOf(c);
    EXPECT_EQ(frame->MDIGetActive(), fc);
    // With a single group there is nowhere to move a tab, so only the two ways of splitting are
    // allowed.
    EXPECT_EQ(frame->GetMDITabsContextMenuAllowedItems(), AFX_MDI_CREATE_VERT_GROUP | AFX_MDI_CREATE_HORZ_GROUP);

    // The active tab, fc, leaves for the new group while the others stay in order.
    ASSERT_TRUE(frame->MDITabNewGroup(TRUE));
    ASSERT_EQ(frame->GetMDITabGroupCount(), 2);
    EXPECT_EQ(frame->GetMDITabGroup(0), (std::vector<CMDIChildWnd*>{fa, fb}));
    EXPECT_EQ(frame->GetMDITabGroup(1), (std::vector<CMDIChildWnd*>{fc}));
    // fc is alone in the last group: splitting it off again would change nothing and there is no
    // next group, which leaves moving back.
    EXPECT_EQ(frame->GetMDITabsContextMenuAllowedItems(), AFX_MDI_CAN_MOVE_PREV);

    // Activation decides where commands go.
    fa->MDIActivate();
    EXPECT_EQ(frame->MDIGetActive(), fa);
    EXPECT_EQ(frame->GetActiveDocument(), a);
    ASSERT_TRUE(frame->MDITabMoveToNextGroup(TRUE));
    // A moved tab goes to the end of the target group and stays active.
    EXPECT_EQ(frame->GetMDITabGroup(1), (std::vector<CMDIChildWnd*>{fc, fa}));
    EXPECT_EQ(frame->MDIGetActive(), fa);
    fb->MDIActivate();
    ASSERT_TRUE(frame->MDITabMoveToNextGroup(TRUE));
    // fb was the last tab of the first group, and a group left empty disappears.
    ASSERT_EQ(frame->GetMDITabGroupCount(), 1);
    EXPECT_EQ(frame->GetMDITabGroup(0), (std::vector<CMDIChildWnd*>{fc, fa, fb}));

    // The tab context menu: the frame gets the point and the allowed items and
    // shows a popup whose choice is a command.
    auto* bar = frame->GetMainWindow()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // Emits the signal Qt gives for a right click on the first tab, without going through the
    // mouse. That tab belongs to fc, which becomes active before the menu is shown.
    emit bar->customContextMenuRequested(bar->tabRect(0).center());
    ASSERT_EQ(frame->m_tabMenus.size(), 1u);
    EXPECT_EQ(frame->m_tabMenus[0], AFX_MDI_CREATE_VERT_GROUP | AFX_MDI_CREATE_HORZ_GROUP);
    EXPECT_EQ(frame->MDIGetActive(), fc);
    ASSERT_EQ(frame->m_tabDrops.size(), 1u);
    EXPECT_FALSE(frame->m_tabDrops[0]);

    // Dragging a tab off its bar and dropping it asks for the menu as a drop.
    const QPoint from = bar->tabRect(1).center();
    // 200 pixels below the tab is well off the bar, which makes the release a drop.
    const QPoint to = from + QPoint(0, 200);
    // The buttons argument is the state after the event, so a release passes none. sendEvent
    // delivers at once, and the results can be checked without pumping.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(frame->m_tabDrops.size(), 2u);
    EXPECT_TRUE(frame->m_tabDrops[1]);
    // The dragged tab, the second one, becomes active, so the menu's choice will apply to fa.
    EXPECT_EQ(frame->MDIGetActive(), fa);
    // A click that stays on the bar is no drop.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from, Qt::NoButton);
    EXPECT_EQ(frame->m_tabDrops.size(), 2u);

    auto popup = std::make_shared<ScriptedPopup>();
    // The popup service is global; the previous one is kept and put back right after the menu has
    // been shown.
    auto previous = SetPopupMenuService(popup);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 32901, "New &Horizontal Tab Group");
    menu.AppendMenu(MF_STRING, 32902, "New &Vertical Tab Group");
    popup->answer = 32902;
    EXPECT_EQ(frame->ShowPopupMenu(menu, CPoint(10, 10)), 32902u);
    SetPopupMenuService(previous);
    // Only 32902 has a handler in this frame.
    EXPECT_EQ(popup->offered, std::vector<UINT>{32902});
    // The chosen command takes effect while events run, so the groups are counted only afterwards.
    Pump();
    ASSERT_EQ(frame->GetMDITabGroupCount(), 2);
    // The new group holds fa, the tab activated by the drag, and leaves fc and fb behind.
    EXPECT_EQ(frame->GetMDITabGroup(1), std::vector<CMDIChildWnd*>{fa});

    // A pinned tab stands first in its group.
    static_cast<CMDIChildWndEx*>(fb)->SetPinned(TRUE);
    EXPECT_TRUE(static_cast<CMDIChildWndEx*>(fb)->IsPinned());
    // fb stood after fc until it was pinned.
    EXPECT_EQ(frame->GetMDITabGroup(0), (std::vector<CMDIChildWnd*>{fb, fc}));
}

// A document the layer itself may be asked to save; it records the saves.
class SavingDoc : public CDocument {
    DECLARE_DYNCREATE(SavingDoc)
public:
    // These are static because the template creates the document itself, which leaves the test no
    // object to prepare. They outlive each test, so the fixture resets them.
    static inline bool s_saveSucceeds = true;
    static inline int s_saves = 0;
    BOOL OnSaveDocument(const std::string&) override
    {
        // An attempt is counted before its outcome, so a failed save shows up as well.
        ++s_saves;
        return s_saveSucceeds;
    }
};
IMPLEMENT_DYNCREATE(SavingDoc)

// A view whose update closes frames of its own document: hint 1 closes the
// frame of the view listed after it, hint 2 closes the whole document.
class ClosingView : public CView {
    DECLARE_DYNCREATE(ClosingView)
public:
    // The pointers may belong to views that are gone by the time of the check, so they are only
    // compared and never followed.
    static inline std::vector<const CView*> s_updated;
    void OnUpdate(CView*, LPARAM lHint, void*) override
    {
        // Recorded first, because the branches below can close this view's own document.
        s_updated.push_back(this);
        CDocument* doc = GetDocument();
        if (lHint == 1) {
            // This refers to the document's live list, which closing a frame alters. The iterator
            // is therefore not used again after DestroyWindow.
            const auto& views = doc->GetViews();
            auto it = std::find(views.begin(), views.end(), this);
            // The last view has no successor and closes nothing.
            if (it != views.end() && ++it != views.end())
                (*it)->GetParentFrame()->DestroyWindow();
        } else if (lHint == 2) {
            doc->OnCloseDocument();
        }
    }
};
IMPLEMENT_DYNCREATE(ClosingView)

class DocumentCloseTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The strings supply the name Delta, which the save question quotes.
        CResourceTable::Instance().AddStrings(kDocStrings);
        app->AddDocTemplate(new CMultiDocTemplate(704, RUNTIME_CLASS(SavingDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(ClosingView)));
        SavingDoc::s_saves = 0;
        SavingDoc::s_saveSucceeds = true;
        ClosingView::s_updated.clear();
    }
    // The document in three frames.
    CDocument* OpenThrice()
    {
        // Open makes the first frame and the loop two more on the same document, so it ends up
        // with three views.
        CDocument* doc = Open(704);
        CDocTemplate* t = app->FindDocTemplate(704);
        for (int i = 0; i < 2; ++i) {
            CFrameWnd* f = t->CreateNewFrame(doc, nullptr);
            // A failed creation is skipped here and noticed by the test's check for three views.
            if (f)
                t->InitialUpdateFrame(f, doc);
        }
        return doc;
    }
    static constexpr StringEntry kDocStrings[] = {{704, "\nDelta"}};
};

TEST_F(DocumentCloseTest, UpdateSkipsViewsWhoseFramesCloseDuringTheUpdate)
{
    CDocument* doc = OpenThrice();
    ASSERT_EQ(doc->GetViews().size(), 3u);
    // A copy, since the document's own list shrinks during the updates and the expected order is
    // needed afterwards.
    const std::vector<CView*> views = doc->GetViews();
    ClosingView::s_updated.clear();  // the first updates of the views
    // The first view closes the second one's frame: the second is skipped.
    doc->UpdateAllViews(nullptr, 1);
    // The third view gets hint 1 too but is last in the list by then, so it closes nothing and two
    // views remain.
    EXPECT_EQ(ClosingView::s_updated, (std::vector<const CView*>{views[0], views[2]}));
    ASSERT_EQ(doc->GetViews().size(), 2u);
    Pump();

    // The first view closes the document: nothing after it is updated.
    ClosingView::s_updated.clear();
    doc->UpdateAllViews(nullptr, 2);
    // Closing the document takes the other two views with it, so the running update must stop
    // instead of going on through its list.
    EXPECT_EQ(ClosingView::s_updated, (std::vector<const CView*>{views[0]}));
    Pump();
    EXPECT_TRUE(app->FindDocTemplate(704)->GetDocuments().empty());
}

TEST_F(DocumentCloseTest, ClosingAModifiedDocumentAsksWhetherToSave)
{
    // closes tells whether the document is gone afterwards, and saves how many save attempts the
    // answer causes.
    struct Case {
        int answer;
        bool saveSucceeds;
        bool closes;
        int saves;
    };
    // Only Yes leads to a save. Cancel and a failed save both keep the document, while No closes
    // it without saving.
    const Case cases[] = {
        {IDCANCEL, true, false, 0},
        {IDYES, false, false, 1},  // a failed save keeps the frame open
        {IDNO, true, true, 0},
        {IDYES, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CDocument* doc = Open(704);
        ASSERT_NE(doc, nullptr);
        // The modified flag is what brings up the question; the last part of the test closes a
        // document without it.
        doc->SetModifiedFlag(TRUE);
        SavingDoc::s_saves = 0;
        SavingDoc::s_saveSucceeds = c.saveSucceeds;
        // The list of shown boxes grows over all rounds, so each round compares with its own
        // starting count.
        const std::size_t shown = boxes->ShownBoxes().size();
        boxes->Answer(c.answer);
        FrameOf(doc)->SendMessage(WM_CLOSE);
        Pump();
        ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
        EXPECT_EQ(boxes->ShownBoxes().back().text, "Save changes to Delta?");
        EXPECT_EQ(boxes->ShownBoxes().back().type & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(SavingDoc::s_saves, c.saves);
        EXPECT_EQ(app->FindDocTemplate(704)->GetDocuments().empty(), c.closes);
        if (!c.closes) {
            // A document that stayed open is closed before the next round, which checks that the
            // template has none left. Clearing the flag first keeps this close from depending on a
            // save answer.
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
            Pump();
        }
    }
    // An unmodified document closes without asking.
    CDocument* doc = Open(704);
    const std::size_t shown = boxes->ShownBoxes().size();
    FrameOf(doc)->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    EXPECT_TRUE(app->FindDocTemplate(704)->GetDocuments().empty());
    EXPECT_EQ(boxes->Unexpected(), 0);
}

}  // namespace
}  // namespace frame_test
