// Opening views by id, the program's child frame around them, and the help
// bar with its article tree, page history and help view.

#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <map>
#include <set>

#include "RenderCheck.h"
#include "ServicesFixture.h"
#include "app/config/DriveSettingsView.h"
#include "app/config/HomingParametersPage.h"
#include "app/config/IOConfAnalogInputsView.h"
#include "app/config/IOConfAnalogOuputsView.h"
#include "app/config/PLSConfigView.h"
#include "app/motor/FeedbackView.h"
#include "app/motor/MotorEncodeOutView.h"
#include "app/resources/HelpResources.h"
#include "app/shell/DynamicHelpViewBar.h"
#include "app/shell/HelpArticleTable.h"
#include "app/shell/HtmlHelpView.h"
#include "app/shell/MDIChildFrame.h"
#include "app/shell/MotionViewSelection.h"
#include "app/shell/ProcessFlags.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FormView.h"
#include "platform/ui/ResourceTable.h"

namespace shell_test {

// A motion view as the views opener sees it.
class TestMotionView : public CView, public IIndexSelectingView, public ISequenceSelectingView {
    // Lets the framework create the view from its runtime class when a document template opens it;
    // the IMPLEMENT_DYNCREATE line outside the class completes it.
    DECLARE_DYNCREATE(TestMotionView)
public:
    void SelectRequestedIndex() override { ++indexRequests; }
    // Keeps the numbers in order of arrival, so a test can tell the request at opening from the
    // one at a later activation.
    void SelectSequence(int sequence) override { sequences.push_back(sequence); }
    int indexRequests = 0;
    std::vector<int> sequences;
};
IMPLEMENT_DYNCREATE(TestMotionView)

class TestCountingView : public CView {
    DECLARE_DYNCREATE(TestCountingView)
public:
    // Counts each update, including those that arrive while the view is being opened, so tests
    // compare against a starting value and not against zero.
    void OnUpdate(CView*, LPARAM, void*) override { ++updates; }
    int updates = 0;
};
IMPLEMENT_DYNCREATE(TestCountingView)

namespace {

constexpr UINT kTestMotionViewId = 9138;
constexpr UINT kCountingViewA = 9139;
constexpr UINT kCountingViewB = 9140;
// The part before the line break is the window title, left empty here, and the part after it is
// the document name by which FindOpenView finds the view.
constexpr StringEntry kTestStrings[] = {
    {kTestMotionViewId, "\nTest Sequencing"}, {kCountingViewA, "\nCount A"}, {kCountingViewB, "\nCount B"}};
constexpr const char* kNoProject =
    "There is no active project.  Please open an existing project file or connect to a drive.";

// Adds up the documents of each template, so a second document of the same kind is noticed even
// when it looks like the first.
size_t OpenDocuments(CKavelin300App& app)
{
    size_t count = 0;
    for (CDocTemplate* t : app.GetDocTemplates())
        count += t->GetDocuments().size();
    return count;
}

// Takes the name from the template's string, not from the document's title, so a later SetTitle
// does not change it. Without a view, document or template the result is empty.
std::string DocNameOf(CView* view)
{
    std::string name;
    if (view && view->GetDocument() && view->GetDocument()->GetDocTemplate())
        view->GetDocument()->GetDocTemplate()->GetDocString(name, CDocTemplate::docName);
    return name;
}

class ViewsTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The strings must be in the table before a test makes a template with one of these ids,
        // because the template takes its document name from there.
        CResourceTable::Instance().AddStrings(kTestStrings);
        const QString help = programFolder.path() + "/Help";
        ASSERT_TRUE(QDir().mkpath(help));
        for (const char* page : {"afxc97se.htm", "Steps.htm", "pdo_RPDOCAN.htm", "pdo_TPDOCAN.htm", "pdo_PDOEC.htm",
                                 "hostsettings.htm", "Scope.htm"}) {
            QFile file(help + "/" + page);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each page carries its own file name in its text, so a test can tell from the
            // displayed text which page was loaded.
            file.write(QByteArray("<html><body><p>Fixture page ") + page + "</p></body></html>");
        }
    }
    // Spells a page's path the way the help bar builds it, so locations and history entries can be
    // compared as plain strings.
    std::string Page(const char* name) const { return programFolder.path().toStdString() + "/Help/" + name; }
};

TEST_F(ViewsTest, OpenViewAsATable)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);

    // Without a project only the help view opens.
    CView* help = app->OpenView(672);
    ASSERT_NE(dynamic_cast<CHtmlHelpView*>(help), nullptr);
    EXPECT_EQ(help->GetParentFrame()->GetWindowText(), "Help");
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    // Id 338 has no template, as the check further down shows, yet it gets the same message here:
    // the missing project is noticed before the template is looked up.
    for (UINT id : {651u, 131u, 338u}) {
        EXPECT_EQ(app->OpenView(id), nullptr) << id;
    }
    ASSERT_EQ(boxes->ShownBoxes().size(), 3u);
    for (const auto& box : boxes->ShownBoxes()) {
        EXPECT_EQ(box.text, kNoProject);
        EXPECT_EQ(box.caption, "No Active Project");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    }
    // The one document belongs to the help view; the three refused ids left nothing behind.
    EXPECT_EQ(OpenDocuments(*app), 1u);

    app->SetProjectActive(1);
    CView* units = app->OpenView(651);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(DocNameOf(units), "User Units");
    EXPECT_EQ(app->OpenView(651), units) << "an open view is activated";
    EXPECT_EQ(OpenDocuments(*app), 2u) << "no second document";
    EXPECT_EQ(app->FindOpenView("User Units"), units);

    // No template: null without a message.
    const size_t shown = boxes->ShownBoxes().size();
    EXPECT_EQ(app->OpenView(338), nullptr);
    EXPECT_EQ(app->OpenView(650), nullptr);
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);

    // "\nScope" names the document "Scope"; the scope is pinned, so the
    // ordinary view stays open.
    CView* scope = app->OpenView(131);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(DocNameOf(scope), "Scope");
    EXPECT_EQ(app->FindOpenView("Scope"), scope);
    EXPECT_EQ(app->FindOpenView("User Units"), units);

    // Another ordinary view closes the ordinary one, keeps the pinned ones.
    CView* power = app->OpenView(636);
    // User Units closes because it is an ordinary view, while Scope and Help are pinned and
    // survive. At most one ordinary view is open at a time.
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(app->FindOpenView("User Units"), nullptr);
    EXPECT_EQ(app->FindOpenView("Scope"), scope);
    EXPECT_EQ(app->FindOpenView("Help"), help);
    EXPECT_EQ(app->FindOpenView("Power-up"), power);

    // A frame that refuses the switch keeps everything.
    app->Frame()->refuseSwitch = true;
    EXPECT_EQ(app->OpenView(651), nullptr);
    EXPECT_EQ(app->FindOpenView("Power-up"), power);
    EXPECT_NE(app->OpenView(672), nullptr) << "a pinned view needs no switch";
    app->Frame()->refuseSwitch = false;
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    app->ExitInstance();
}

TEST_F(ViewsTest, AFormViewOpenedByItsIdDrawsItselfAndItsControls)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);
    app->SetProjectActive(1);
    // User Units and Network Settings, opened and then opened again (activated).
    for (UINT id : {651u, 356u, 651u}) {
        SCOPED_TRACE(id);
        CView* view = app->OpenView(id);
        ASSERT_NE(dynamic_cast<CFormView*>(view), nullptr);
        PumpEvents();
        // A view left locked after opening would not repaint, so the lock has to be gone on the
        // first opening and on the repeated one.
        EXPECT_FALSE(view->IsWindowUpdateLocked());
        const render_check::Report report = render_check::CheckRender(*view);
        // Only three kinds of fault fail the test: a control that cannot draw, one that draws
        // nothing and one that is all background. Other findings of the render check are let
        // through.
        for (const render_check::Fault& fault : report.faults) {
            EXPECT_EQ(fault.what.find("cannot draw"), std::string::npos) << report.Describe();
            EXPECT_EQ(fault.what.find("draws nothing"), std::string::npos) << report.Describe();
            EXPECT_EQ(fault.what.find("all background"), std::string::npos) << report.Describe();
        }
    }
}

TEST_F(ViewsTest, AViewThatNeedsADriveOrNoCanBusIsRefusedWithItsName)
{
    auto app = StartWithServer();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    app->SetProjectActive(1);
    // Flag 1 asks for a connected drive and flag 2 refuses the CAN bus, so 3 combines both and 0
    // asks for nothing. With flags 2 and a serial link the view opens even without a connection,
    // because that flag looks at the link alone.
    const struct {
        DWORD flags;
        bool connected;
        int link;
        const char* box;
    } rows[] = {
        {1, false, RS_232, "You must be connected to a drive to use the Digital Oscilloscope"},
        {1, true, CAN_KVASER, nullptr},
        {2, true, CAN_KVASER, "The Digital Oscilloscope is not available on the CAN bus."},
        {2, false, RS_232, nullptr},
        {3, true, CAN_KVASER, "The Digital Oscilloscope is not available on the CAN bus."},
        {0, false, CAN_KVASER, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.flags) + " " + std::to_string(row.connected) + " " + std::to_string(row.link));
        // Changes the application's own requirement entry for the scope, so a single view serves
        // for every combination of flags.
        app->ViewRequirements()[131].flags = row.flags;
        fake->SetResult("GetConnectionStatus", row.connected ? 1 : 0);
        fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(row.link));
        // A new message box service for each row keeps the count per row, so a refusal must show
        // one box and a success none.
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        // The second row opens the scope and nothing closes it afterwards. The third row still
        // expects null, so the requirements are checked before an open view is handed back.
        CView* scope = app->OpenView(131);
        if (row.box) {
            EXPECT_EQ(scope, nullptr);
            ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
            EXPECT_EQ(boxes->ShownBoxes()[0].text, row.box);
            // The mask keeps the icon bits of the box type and leaves the buttons out of the
            // comparison.
            EXPECT_EQ(boxes->ShownBoxes()[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
        } else {
            EXPECT_NE(scope, nullptr);
            EXPECT_TRUE(boxes->ShownBoxes().empty());
        }
    }
    app->ExitInstance();
}

TEST_F(ViewsTest, TheMotionViewsGetTheirRequestedSelection)
{
    auto app = StartWithServer();
    // The application takes over the template, so the test does not delete it. The frame class is
    // the program's own, as for its other views.
    app->AddDocTemplate(new CMultiDocTemplate(kTestMotionViewId, RUNTIME_CLASS(CDocument),
                                              RUNTIME_CLASS(CMDIChildFrame), RUNTIME_CLASS(TestMotionView)));
    app->SetProjectActive(1);
    // The request is set first because opening the view is what passes it on; setting it alone
    // does not reach a view.
    SetRequestedSequence(5);
    auto* view = dynamic_cast<TestMotionView*>(app->OpenView(kTestMotionViewId));
    ASSERT_NE(view, nullptr);
    SetRequestedSequence(7);
    // The view is already open, so the same object comes back, but it still receives the new
    // request. That gives the sequences 5 and 7 and two index requests.
    EXPECT_EQ(app->OpenView(kTestMotionViewId), view);
    EXPECT_EQ(view->sequences, (std::vector<int>{5, 7}));
    EXPECT_EQ(view->indexRequests, 2);
    // The request is shared by the whole process and would otherwise carry over into a later test.
    SetRequestedSequence(0);
    app->ExitInstance();
}

TEST_F(ViewsTest, UpdateAllDocumentsUpdatesEveryOpenDocumentButTheSender)
{
    auto app = StartWithServer();
    CDocTemplate* first = new CMultiDocTemplate(kCountingViewA, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CMDIChildFrame),
                                                RUNTIME_CLASS(TestCountingView));
    CDocTemplate* second = new CMultiDocTemplate(kCountingViewB, RUNTIME_CLASS(CDocument),
                                                 RUNTIME_CLASS(CMDIChildFrame), RUNTIME_CLASS(TestCountingView));
    app->AddDocTemplate(first);
    app->AddDocTemplate(second);
    // Opened through the templates and not with OpenView, because opening a second ordinary view
    // that way would close the first. A null path makes a new document.
    CDocument* a = first->OpenDocumentFile(nullptr);
    CDocument* b = second->OpenDocumentFile(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* viewA = dynamic_cast<TestCountingView*>(a->GetFirstView());
    auto* viewB = dynamic_cast<TestCountingView*>(b->GetFirstView());
    ASSERT_NE(viewA, nullptr);
    ASSERT_NE(viewB, nullptr);
    // Opening a view may already update it, so the counts are taken here and the checks look at
    // the difference.
    const int beforeA = viewA->updates;
    const int beforeB = viewB->updates;
    app->UpdateAllDocuments(viewA);
    EXPECT_EQ(viewA->updates, beforeA) << "the sender is left out";
    EXPECT_EQ(viewB->updates, beforeB + 1);
    // Without a sender both views are updated. View A therefore ends one above its starting value
    // and view B, which was also updated by the first call, two above.
    app->UpdateAllDocuments(nullptr);
    EXPECT_EQ(viewA->updates, beforeA + 1);
    EXPECT_EQ(viewB->updates, beforeB + 2);
    app->ExitInstance();
}

TEST_F(ViewsTest, TheChildFrameHasNoSystemMenuKeepsItsTitleAndAsksOnlyWhenArmed)
{
    auto app = StartWithServer();
    app->SetProjectActive(1);
    CView* view = app->OpenView(651);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMDIChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr) << "every template uses the program's child frame";
    // Without FWS_ADDTOTITLE the frame does not put the document's title into its own, which is
    // what the title check below relies on.
    EXPECT_EQ(frame->GetStyle() & WS_SYSMENU, 0u);
    EXPECT_EQ(frame->GetStyle() & FWS_ADDTOTITLE, 0u);
    frame->SetWindowText("Units of the Project");
    view->GetDocument()->SetTitle("Document Name");
    // Asks for the title to be rebuilt with the document's name. The frame must keep the text it
    // was given, or pages would lose their own titles.
    frame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(frame->GetWindowText(), "Units of the Project");

    // Armed: Cancel keeps the frame, OK closes it.
    frame->SetCloseAlertText("Changes have not been applied and will be lost if the window is closed.  Do you want "
                             "to continue?.");
    // The text alone does not arm the frame; this switch does. The question is then asked on each
    // attempt to close, with the text exactly as it was set.
    frame->SetCloseAlert(true);
    boxes->Answer(IDCANCEL);
    // SendMessage returns after the message has been handled, so the box and its answer are
    // already recorded in the next line.
    frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Close Alert");
    EXPECT_EQ(boxes->ShownBoxes()[0].type, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_EQ(boxes->ShownBoxes()[0].text,
              "Changes have not been applied and will be lost if the window is closed.  Do you want to continue?.");
    EXPECT_EQ(app->FindOpenView("User Units"), view);
    boxes->Answer(IDOK);
    frame->SendMessage(WM_CLOSE);
    // Lets pending events run, so that the closing is finished before the open views are searched.
    PumpEvents();
    EXPECT_EQ(app->FindOpenView("User Units"), nullptr);

    // Not armed (as no view arms it): the frame closes at once.
    CView* again = app->OpenView(651);
    ASSERT_NE(again, nullptr);
    // This is a new frame, so the arming of the closed one does not apply. The box count stays at
    // two, one for Cancel and one for OK.
    again->GetParentFrame()->SendMessage(WM_CLOSE);
    PumpEvents();
    EXPECT_EQ(app->FindOpenView("User Units"), nullptr);
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);
    app->ExitInstance();
}

// The tree's items in pre-order with their depths.
void Walk(CTreeCtrl& tree, HTREEITEM item, int depth, std::vector<std::pair<HTREEITEM, int>>& out)
{
    // The loop follows the siblings and the recursion the children, one level deeper. The
    // resulting order is that of the article table, so entry i of the list belongs to row i of the
    // table.
    for (; item; item = tree.GetNextSiblingItem(item)) {
        out.emplace_back(item, depth);
        Walk(tree, tree.GetChildItem(item), depth + 1, out);
    }
}

class HelpBarTest : public ViewsTest {
protected:
    CDynamicHelpViewBar& Bar(TestApp& app) { return *app.Frame()->GetHelpBar(); }
    // Returns the first match in tree order, or null when no item has the text. With labels that
    // occur more than once, the upper one wins.
    HTREEITEM ItemNamed(CDynamicHelpViewBar& bar, const std::string& text)
    {
        std::vector<std::pair<HTREEITEM, int>> items;
        Walk(bar.GetTree(), bar.GetTree().GetRootItem(), 0, items);
        for (const auto& [item, depth] : items) {
            if (bar.GetTree().GetItemText(item) == text)
                return item;
        }
        return nullptr;
    }
};

TEST_F(HelpBarTest, TheTreeHoldsTheArticleTableWithDepthsAndImages)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame()->GetHelpBar(), nullptr);
    CDynamicHelpViewBar& bar = Bar(*app);
    EXPECT_EQ(bar.GetWindowText(), "Articles");
    CTreeCtrl& tree = bar.GetTree();
    EXPECT_EQ(tree.GetDlgCtrlID(), 3379);
    std::vector<std::pair<HTREEITEM, int>> items;
    Walk(tree, tree.GetRootItem(), 0, items);
    const auto articles = HelpArticles();
    ASSERT_EQ(articles.size(), 121u);
    // Both sizes are asserted before the loop, because the loop uses one index for the items and
    // the table rows.
    ASSERT_EQ(items.size(), 121u);
    EXPECT_EQ(tree.GetItemText(items[0].first), "Help");
    EXPECT_EQ(tree.GetNextSiblingItem(items[0].first), nullptr) << "one root";
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(articles[i].text);
        EXPECT_EQ(tree.GetItemText(items[i].first), articles[i].text);
        EXPECT_EQ(items[i].second, articles[i].depth);
        int image = -1;
        int selected = -1;
        tree.GetItemImage(items[i].first, image, selected);
        // Whether an item has children decides its pictures: a heading shows 1, or 3 when
        // selected, and a page shows 0, or 2 when selected.
        const bool heading = tree.ItemHasChildren(items[i].first);
        EXPECT_EQ(image, heading ? 1 : 0);
        EXPECT_EQ(selected, heading ? 3 : 2);
    }
    // The labels are matched letter by letter, so they are written here exactly as the article
    // table spells them.
    EXPECT_NE(ItemNamed(bar, "Drive Paramter Configuration"), nullptr);
    EXPECT_NE(ItemNamed(bar, "Reset Window Loayout"), nullptr);
    EXPECT_TRUE(tree.GetItemState(items[0].first, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Topics shared by several articles map to the last one.
    EXPECT_EQ(bar.FindTopicItem(691), ItemNamed(bar, "Connect"));
    app->ExitInstance();
}

TEST_F(HelpBarTest, ChoosingAnArticleOpensItsPageAndAHeadingOnlyExpands)
{
    auto app = StartWithServer();
    CDynamicHelpViewBar& bar = Bar(*app);
    CTreeCtrl& tree = bar.GetTree();
    HTREEITEM started = ItemNamed(bar, "Getting Started");
    ASSERT_NE(started, nullptr);
    // A heading has no page, so selecting it must not open the help view. It just unfolds its
    // branch.
    tree.SelectItem(started);
    EXPECT_EQ(app->FindOpenView("Help"), nullptr);
    EXPECT_TRUE(tree.GetItemState(started, TVIS_EXPANDED) & TVIS_EXPANDED);

    HTREEITEM connecting = ItemNamed(bar, "Connecting to a Drive");
    ASSERT_NE(connecting, nullptr);
    tree.SelectItem(connecting);
    auto* view = dynamic_cast<CHtmlHelpView*>(app->FindOpenView("Help"));
    ASSERT_NE(view, nullptr) << "no project is needed for help";
    EXPECT_EQ(view->GetLocation(), Page("afxc97se.htm"));
    EXPECT_NE(view->GetBrowser()->toPlainText().toStdString().find("Fixture page afxc97se.htm"), std::string::npos);
    EXPECT_EQ(tree.GetSelectedItem(), connecting);
    // The selection leads to one entry, although both the tree and the help view take part in
    // showing the page.
    EXPECT_EQ(bar.GetHistory(), std::vector<std::string>{Page("afxc97se.htm")});
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(HelpBarTest, TheHistoryKeepsOneEntryPerPageAndBackAndForwardEnableAsTheyCan)
{
    auto app = StartWithServer();
    CDynamicHelpViewBar& bar = Bar(*app);
    EXPECT_FALSE(bar.CanGoBack());
    EXPECT_FALSE(bar.CanGoForward());
    bar.RecordNavigation(Page("Steps.htm"));
    bar.RecordNavigation(Page("Steps.htm"));
    // A jump within the current page is no new entry. Neither is a repeated visit, so after three
    // calls the history holds one address, without the "#tuning" part.
    bar.RecordNavigation(Page("Steps.htm") + "#tuning");
    EXPECT_EQ(bar.GetHistory(), std::vector<std::string>{Page("Steps.htm")});
    EXPECT_FALSE(bar.CanGoBack());
    bar.RecordNavigation(Page("afxc97se.htm"));
    // The history now holds three pages and stands at the last, position 2, so there is a way back
    // but none forward.
    bar.RecordNavigation(Page("Scope.htm"));
    EXPECT_TRUE(bar.CanGoBack());
    EXPECT_FALSE(bar.CanGoForward());

    // Recording pages does not open a view; going back does. The position moves to 1 and the list
    // stays as it is, which is why Forward becomes possible.
    bar.GoBack();
    EXPECT_EQ(bar.GetHistoryPosition(), 1);
    auto* view = dynamic_cast<CHtmlHelpView*>(app->FindOpenView("Help"));
    ASSERT_NE(view, nullptr) << "Back shows the page";
    EXPECT_EQ(view->GetLocation(), Page("afxc97se.htm"));
    EXPECT_EQ(bar.GetHistory().size(), 3u) << "Back adds nothing";
    EXPECT_TRUE(bar.CanGoBack());
    EXPECT_TRUE(bar.CanGoForward());
    // The article of the page shown is marked by highlighting and not by selecting it, since
    // selecting an article would open its page again.
    EXPECT_EQ(bar.GetTree().GetDropHilightItem(), bar.FindTopicItem(691));
    // Position 0 is the oldest page, so Back is off here while Forward still leads to two pages.
    bar.GoBack();
    EXPECT_FALSE(bar.CanGoBack());
    EXPECT_TRUE(bar.CanGoForward());
    bar.GoForward();
    EXPECT_EQ(view->GetLocation(), Page("afxc97se.htm"));
    EXPECT_EQ(bar.GetHistoryPosition(), 1);

    // A new page after Back drops the pages Forward could reach.
    bar.RecordNavigation(Page("hostsettings.htm"));
    EXPECT_EQ(bar.GetHistory(),
              (std::vector<std::string>{Page("Steps.htm"), Page("afxc97se.htm"), Page("hostsettings.htm")}));
    EXPECT_FALSE(bar.CanGoForward());

    // The toolbar's Back reaches the bar.
    bar.SendMessage(WM_COMMAND, 33011, 0);
    EXPECT_EQ(bar.GetHistoryPosition(), 1);
    EXPECT_EQ(view->GetLocation(), Page("afxc97se.htm"));
    bar.SendMessage(WM_COMMAND, 33012, 0);
    EXPECT_EQ(bar.GetHistoryPosition(), 2);
    EXPECT_EQ(view->GetLocation(), Page("hostsettings.htm"));

    // The toolbar's buttons follow the same rules.
    CHelpToolBar& toolbar = bar.GetToolBar();
    // The buttons take their state when the toolbar is updated, so the update is run by hand
    // before they are checked. At the last position Back is enabled and Forward is not.
    toolbar.OnUpdateCmdUI(&bar, FALSE);
    EXPECT_TRUE(toolbar.IsButtonEnabled(toolbar.CommandToIndex(33011)));
    EXPECT_FALSE(toolbar.IsButtonEnabled(toolbar.CommandToIndex(33012)));
    app->ExitInstance();
}

TEST_F(HelpBarTest, ShowHelpContextSelectsShowsOrOnlyUsesAnOpenHelpView)
{
    auto app = StartWithServer();
    CDynamicHelpViewBar& bar = Bar(*app);
    // A page topic no article carries: nothing.
    app->ShowHelpContext(737, 9999, TRUE);
    EXPECT_EQ(app->FindOpenView("Help"), nullptr);
    EXPECT_EQ(bar.GetTree().GetDropHilightItem(), nullptr);
    // Show off: no help view is opened.
    app->ShowHelpContext(737, 737, FALSE);
    EXPECT_EQ(app->FindOpenView("Help"), nullptr);
    EXPECT_EQ(bar.GetTree().GetDropHilightItem(), bar.FindTopicItem(737));
    // Show on: the view opens on the page.
    app->ShowHelpContext(737, 737, TRUE);
    auto* view = dynamic_cast<CHtmlHelpView*>(app->FindOpenView("Help"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetLocation(), Page("Steps.htm"));
    // Show off with the view open: the open view follows.
    app->ShowHelpContext(691, 691, FALSE);
    EXPECT_EQ(view->GetLocation(), Page("afxc97se.htm"));
    EXPECT_EQ(bar.GetTree().GetDropHilightItem(), bar.FindTopicItem(691));
    app->ExitInstance();
}

TEST_F(HelpBarTest, ReplacingThePdoTopicsSwitchesTheArticlesBetweenTheCanAndEtherCatPages)
{
    auto app = StartWithServer();
    CDynamicHelpViewBar& bar = Bar(*app);
    // Follows an article to its topic and the topic to the page name in the string table, so the
    // checks see what a selection would open.
    const auto pageOf = [&](const char* article) {
        const HelpArticle* row = bar.ArticleOf(ItemNamed(bar, article));
        return row ? AfxLoadString(row->topic) : std::string("<none>");
    };
    EXPECT_EQ(pageOf("RPDO"), "pdo_RPDOCAN.htm");
    EXPECT_EQ(pageOf("TPDO"), "pdo_TPDOCAN.htm");
    // After these two calls both articles carry topic 789 and lead to the same EtherCAT page.
    bar.ReplaceTopic(786, 789, false);
    bar.ReplaceTopic(787, 789, true);
    EXPECT_EQ(pageOf("RPDO"), "pdo_PDOEC.htm");
    EXPECT_EQ(pageOf("TPDO"), "pdo_PDOEC.htm");
    bar.GetTree().SelectItem(ItemNamed(bar, "TPDO"));
    auto* view = dynamic_cast<CHtmlHelpView*>(app->FindOpenView("Help"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetLocation(), Page("pdo_PDOEC.htm"));
    // Both articles carry 789 at this point, so the topic alone does not tell them apart. The call
    // with false must change RPDO and leave TPDO for the next one, or the two pages would end up
    // swapped.
    bar.ReplaceTopic(789, 786, false);
    bar.ReplaceTopic(789, 787, true);
    EXPECT_EQ(pageOf("RPDO"), "pdo_RPDOCAN.htm");
    EXPECT_EQ(pageOf("TPDO"), "pdo_TPDOCAN.htm");
    EXPECT_EQ(CDynamicHelpViewBar::BuildHelpFilePath(786), Page("pdo_RPDOCAN.htm"));
    app->ExitInstance();
}

// The pages this build installs beside the program: one for every topic of
// the help table, each with a title and text of its own.
TEST_F(HelpBarTest, EveryHelpPageIsInstalledWithATitleAndTextAndOpensFromItsArticle)
{
    auto app = StartWithServer();
    // Leaves the fixture's folder for the one the build fills. The fixture's own pages have no
    // title and too little text to pass the checks below.
    app->SetProgramFolder(QVX_PROGRAM_FOLDER);
    CDynamicHelpViewBar& bar = Bar(*app);
    CTreeCtrl& tree = bar.GetTree();

    std::map<UINT, std::string> titles;
    std::set<std::string> seenTitles;
    for (const StringEntry& page : kv_resources::HelpTopicPages()) {
        SCOPED_TRACE(page.text);
        QFile file(QString::fromStdString(CDynamicHelpViewBar::BuildHelpFilePath(page.id)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "not installed";
        QTextDocument document;
        document.setHtml(QString::fromUtf8(file.readAll()));
        const std::string title = document.metaInformation(QTextDocument::DocumentTitle).trimmed().toStdString();
        EXPECT_FALSE(title.empty());
        // The insertion fails for a title that was seen before, which catches a page copied under
        // a second name.
        EXPECT_TRUE(seenTitles.insert(title).second) << "a second page titled " << title;
        const QString text = document.toPlainText().simplified();
        // Runs of white space are collapsed first, so the split counts words. Forty is the least a
        // page may hold.
        EXPECT_GE(text.split(' ', Qt::SkipEmptyParts).size(), 40) << "too little text";
        titles[page.id] = title;
    }

    std::vector<std::pair<HTREEITEM, int>> items;
    Walk(tree, tree.GetRootItem(), 0, items);
    int pages = 0;
    for (const auto& [item, depth] : items) {
        const HelpArticle* article = bar.ArticleOf(item);
        ASSERT_NE(article, nullptr);
        // Topic 0 marks an article without a page, so there is nothing to open for it.
        if (article->topic == 0)
            continue;
        SCOPED_TRACE(article->text);
        // Asserted before the title is looked up below, because indexing the map with an unknown
        // topic would add an empty title instead of failing.
        ASSERT_TRUE(titles.count(article->topic)) << "the table names a page the program does not know";
        tree.SelectItem(item);
        auto* view = dynamic_cast<CHtmlHelpView*>(app->FindOpenView("Help"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetLocation(), CDynamicHelpViewBar::BuildHelpFilePath(article->topic));
        EXPECT_EQ(view->GetBrowser()->documentTitle().trimmed().toStdString(), titles[article->topic]);
        // The notice for a missing page begins with these words, so their absence shows that a
        // real page was loaded.
        EXPECT_EQ(view->GetBrowser()->toPlainText().toStdString().find("The help page "), std::string::npos);
        ++pages;
    }
    // Of the 121 articles 109 have a page; the other 12 carry topic 0 and were skipped. The count
    // also fails if the loop passes over too many.
    EXPECT_EQ(pages, 109);

    // The EtherCAT PDO page the RPDO and TPDO articles switch to.
    bar.ReplaceTopic(786, 789, true);
    // RPDO now carries topic 789, so selecting it must show the page with that topic's title.
    tree.SelectItem(ItemNamed(bar, "RPDO"));
    auto* view = dynamic_cast<CHtmlHelpView*>(app->FindOpenView("Help"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetBrowser()->documentTitle().trimmed().toStdString(), titles[789]);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(HelpBarTest, AMissingPageSaysSoAndALinkBetweenPagesIsFollowedAndRecorded)
{
    auto app = StartWithServer();
    CDynamicHelpViewBar& bar = Bar(*app);
    {
        // The file lives in a block of its own so that it is closed, and its text written out,
        // before the help view reads it.
        QFile file(QString::fromStdString(Page("Steps.htm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Steps</title></head><body><p><a href=\"Scope.htm\">Scope</a> "
                   "<a href=\"Missing.htm#x\">gone</a></p></body></html>");
    }
    app->ShowHelpContext(737, 737, TRUE);
    auto* view = dynamic_cast<CHtmlHelpView*>(app->FindOpenView("Help"));
    ASSERT_NE(view, nullptr);
    QTextBrowser* browser = view->GetBrowser();
    EXPECT_EQ(browser->documentTitle().toStdString(), "Steps");

    // A link goes to the page it names, and the bar's history follows.
    emit browser->anchorClicked(QUrl("Scope.htm"));
    EXPECT_EQ(view->GetLocation(), Page("Scope.htm"));
    EXPECT_NE(browser->toPlainText().toStdString().find("Fixture page Scope.htm"), std::string::npos);

    // A page that is not there: a line that says so, not a blank view.
    view->Navigate(Page("Steps.htm"));
    emit browser->anchorClicked(QUrl("Missing.htm#x"));
    // The location keeps the "#x" part, while the notice names the file without it, since it is
    // the file that is missing.
    EXPECT_EQ(view->GetLocation(), Page("Missing.htm") + "#x");
    EXPECT_EQ(browser->toPlainText().toStdString(), "The help page " + Page("Missing.htm") + " is not installed.");
    EXPECT_EQ(bar.GetHistory(), (std::vector<std::string>{Page("Steps.htm"), Page("Scope.htm"), Page("Steps.htm"),
                                                          Page("Missing.htm") + "#x"}));

    // After the missing page, a page that is there shows again.
    view->Navigate(Page("Steps.htm"));
    EXPECT_EQ(browser->documentTitle().toStdString(), "Steps");

    // A program folder without pages: every article says its page is missing.
    app->SetProgramFolder(programFolder.path().toStdString() + "/nowhere");
    app->ShowHelpContext(691, 691, TRUE);
    EXPECT_NE(browser->toPlainText().toStdString().find("afxc97se.htm is not installed."), std::string::npos);
    app->ExitInstance();
}

TEST_F(ViewsTest, TheHomeCommandOpensTheHomePageWithItsTitleAndCloseQuestion)
{
    auto app = StartWithServer();
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, 3368, 0);
    PumpEvents();
    // The dynamic_cast of a null view is null as well, so the next line covers both a view that
    // did not open and one of the wrong class.
    CView* view = app->FindOpenView("Home");
    ASSERT_NE(dynamic_cast<CHomingParametersPage*>(view), nullptr);
    auto* frame = dynamic_cast<CMDIChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), "Home");
    // Opening the page hands its question to the frame, which asks it on closing once the page has
    // armed it.
    EXPECT_EQ(frame->GetCloseAlertText(), CHomingParametersPage::kCloseAlertText);
    app->ExitInstance();
}

TEST_F(ViewsTest, TheDriveSettingsCommandOpensTheDriveSettingsPage)
{
    auto app = StartWithServer();
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, 32807, 0);
    PumpEvents();
    // The template's document string names it "Velocity Feedback"; the
    // frame carries the page's own title.
    CView* view = app->FindOpenView("Velocity Feedback");
    ASSERT_NE(dynamic_cast<CDriveSettingsView*>(view), nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Drive Settings");
    app->ExitInstance();
}

TEST_F(ViewsTest, TheLimitSwitchCommandOpensTheLimitSwitchPageWithItsTwoPanes)
{
    auto app = StartWithServer();
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, 1253, 0);
    PumpEvents();
    // Both names are checked because they come from different places: the search uses the document
    // name, while the window text belongs to the frame.
    auto* view = dynamic_cast<PLSConfigView*>(app->FindOpenView("Programmable Limit Switch"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Programmable Limit Switch");
    EXPECT_EQ(view->PaneCount(), 2);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(ViewsTest, TheAnalogInputsAndOutputsCommandsOpenTheRealViews)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);
    app->SetProjectActive(1);
    // Fails on controls that cannot draw and on no other finding. The report is printed with the
    // failure, so the control can be identified.
    const auto drawn = [](CView& view) {
        const render_check::Report report = render_check::CheckRender(view);
        for (const render_check::Fault& fault : report.faults)
            EXPECT_EQ(fault.what.find("cannot draw"), std::string::npos) << report.Describe();
    };
    app->Frame()->SendMessage(WM_COMMAND, 1233, 0);
    PumpEvents();
    CView* inputs = app->FindOpenView("Analog Inputs");
    ASSERT_NE(dynamic_cast<CIOConfAnalogInputsView*>(inputs), nullptr);
    // Checked before the next command, since opening another ordinary view closes the one that is
    // open and would leave this pointer without a view.
    drawn(*inputs);
    app->Frame()->SendMessage(WM_COMMAND, 1234, 0);
    PumpEvents();
    CView* outputs = app->FindOpenView("Analog Outputs");
    ASSERT_NE(dynamic_cast<CIOConfAnalogOuputsView*>(outputs), nullptr);
    drawn(*outputs);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(ViewsTest, TheEncoderOutputCommandOpensTheRealPage)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, 3370, 0);
    PumpEvents();
    // The document is named "Encoder Out" while the frame reads "Encoder Output". Searching for
    // the frame's text would not find the view.
    CView* view = app->FindOpenView("Encoder Out");
    ASSERT_NE(dynamic_cast<CMotorEncodeOutView*>(view), nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Encoder Output");
    const render_check::Report report = render_check::CheckRender(*view);
    for (const render_check::Fault& fault : report.faults)
        EXPECT_EQ(fault.what.find("cannot draw"), std::string::npos) << report.Describe();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(ViewsTest, TheLoopFeedbackCommandOpensTheRealPage)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, 1738, 0);
    PumpEvents();
    // Here too the two names differ: "Feedback" finds the document and "Loop Feedback" is the
    // title on the frame.
    CView* view = app->FindOpenView("Feedback");
    ASSERT_NE(dynamic_cast<CFeedbackView*>(view), nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Loop Feedback");
    const render_check::Report report = render_check::CheckRender(*view);
    for (const render_check::Fault& fault : report.faults)
        EXPECT_EQ(fault.what.find("cannot draw"), std::string::npos) << report.Describe();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
