/*
 * Supplies the application, frames, document and view on which the frame tests run, with handlers
 * that record what reaches them. One command, kRouted, is mapped in every class that takes part in
 * routing, and each handler reports to a shared log that also decides where routing stops. SetUp
 * resets the shared state, registers the resources and only then creates the application and its
 * frame; TearDown undoes this while the application still exists. Tests open documents with Open
 * and use Pump to let pending events and deletions run.
 */
#include "FrameFixture.h"

#include <QMainWindow>
#include <QPainter>

#include "platform/ui/FrameResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

namespace frame_test {

// The log is made on first use and shared by all handlers, which have no link to the fixture;
// SetUp clears it for each test.
RouteLog& Log()
{
    static RouteLog log;
    return log;
}

// The result becomes the ON_COMMAND_EX handler's answer: TRUE ends the routing, FALSE passes the
// command on. With stopAt set to "document", the visits end with "document" and neither the frames
// nor the application are asked.
BOOL Visit(const char* stage)
{
    Log().visits.push_back(stage);
    return Log().stopAt == stage;
}

namespace {

using namespace menu;

constexpr UINT kRouted = 5000;

// The order of the top-level popups matters: File is 0, Test is 1 and Drive is 2, the position
// OnInitMenu uses. Recent Projects is nested in File and does not count.
constexpr MenuItemTemplate kMainMenuItems[] = {
    POPUP("&File"),
    ITEM("&Open Project\tCtrl+O", 57601),
    SEPARATOR(),
    POPUP("Recent Projects"),
    ITEM("Recent File", 57616),
    END(),
    END(),
    POPUP("&Test"),
    ITEM("Rule &Enabled", 6001),
    ITEM("Rule &Checked", 6002),
    ITEM("Rule Text", 6003),
    ITEM("Handler Only", 6004),
    ITEM("Nothing", 6005),
    END(),
    POPUP("&Drive"),
    ITEM("Co&nnect\tCtrl+N", 32782),
    END(),
};
constexpr MenuTemplate kMainMenu{128, kMainMenuItems};

constexpr ACCEL kKeys[] = {
    {FCONTROL | FVIRTKEY, 'O', 57601},
    {FALT | FVIRTKEY, 'E', 6001},
};
constexpr AcceleratorTemplate kAccel{128, kKeys};

// Five buttons and one separator; the separator takes no image, so Strip(5) fits.
constexpr UINT kButtons[] = {6001, 6002, ID_SEPARATOR, 6004, 6005, 6007};
constexpr ToolBarTemplate kBar{128, 16, 15, kButtons};

constexpr StringEntry kStrings[] = {
    {128, "Frame Test"}, {700, "\nAlpha"},
    {701, "\nBeta"},     {702, "\nForm"},
    {703, "\nGamma"},    {6001, "Enabled by its rule\nRule"},
    {7001, "Motion"},    {7002, "  NOT CONNECTED  "},
    {7003, "READ-ONLY"},
};

constexpr UINT kIndicators[] = {ID_SEPARATOR, 7001, 7002, 7003};

QImage Strip(int cells)
{
    QImage image(16 * cells, 15, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    // Hues 40 degrees apart make the cells distinct: five cells run from 0 to 160.
    for (int i = 0; i < cells; ++i)
        p.fillRect(i * 16 + 3, 3, 10, 9, QColor::fromHsv(40 * i, 200, 200));
    return image;
}

}  // namespace

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND_EX(kRouted, &TestApp::OnRouted)
ON_COMMAND(57601, &TestApp::OnOpen)
END_MESSAGE_MAP()

BOOL TestApp::OnRouted(UINT)
{
    return Visit("app");
}

// The entries cover the cases an item can be in: 6001 has a handler and an update rule, 6004 only
// a handler, 6002 and 6003 only a rule, and 6005 neither.
BEGIN_MESSAGE_MAP(TestMainFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_WM_INITMENU()
ON_COMMAND_EX(kRouted, &TestMainFrame::OnRouted)
ON_COMMAND(6001, &TestMainFrame::OnCommand6001)
ON_COMMAND(6004, &TestMainFrame::OnCommand6004)
ON_COMMAND(32902, &TestMainFrame::OnNewVerticalGroup)
ON_COMMAND(6006, &TestMainFrame::OnThrow)
ON_UPDATE_COMMAND_UI(6007, &TestMainFrame::OnUpdateThrow)
ON_UPDATE_COMMAND_UI(6001, &TestMainFrame::OnUpdate6001)
ON_UPDATE_COMMAND_UI(6002, &TestMainFrame::OnUpdate6002)
ON_UPDATE_COMMAND_UI(6003, &TestMainFrame::OnUpdate6003)
ON_UPDATE_COMMAND_UI(7001, &TestMainFrame::OnUpdatePane)
ON_UPDATE_COMMAND_UI(7002, &TestMainFrame::OnUpdatePane7002)
END_MESSAGE_MAP()

int TestMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CMDIFrameWndEx::OnCreate(lpcs) == -1)
        return -1;
    CMDITabInfo tabs;
    tabs.m_bActiveTabCloseButton = true;
    EnableMDITabbedGroups(TRUE, tabs);
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, 0, 128))
        return -1;
    CToolBarInfo info;
    info.m_uiColdResID = 9128;
    if (!m_wndToolBar.LoadToolBarEx(128, info))
        return -1;
    if (!m_wndStatusBar.Create(this))
        return -1;
    // Four is the length of kIndicators and has to change with it.
    m_wndStatusBar.SetIndicators(kIndicators, 4);
    return 0;
}

BOOL TestMainFrame::OnRouted(UINT)
{
    return Visit("main frame");
}

void TestMainFrame::OnInitMenu(CMenu* pMenu)
{
    // Counted before the menu is checked, so calls without a Drive menu count too.
    ++m_initMenus;
    // Relabel the Drive menu's connect item as the program does.
    CMenu* drive = pMenu ? pMenu->GetSubMenu(2) : nullptr;
    if (!drive)
        return;
    // The item is found by command and given the same id again, so only its label changes and it
    // still sends 32782.
    drive->ModifyMenu(32782, MF_BYCOMMAND | MF_STRING, 32782,
                      m_bConnected ? "&Connection Settings" : "Co&nnect\tCtrl+N");
}

BOOL TestMainFrame::OnShowMDITabContextMenu(CPoint, DWORD dwAllowedItems, BOOL bTabDrop)
{
    // Both lists grow together, so equal indexes describe the same call. Returning TRUE tells the
    // framework that the menu has been dealt with.
    m_tabMenus.push_back(dwAllowedItems);
    m_tabDrops.push_back(bTabDrop != FALSE);
    return TRUE;
}

IMPLEMENT_DYNCREATE(TestDoc)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND_EX(kRouted, &TestDoc::OnRouted)
END_MESSAGE_MAP()

BOOL TestDoc::OnRouted(UINT)
{
    return Visit("document");
}

// Shared by all views, hence the reset in SetUp; otherwise one test's setting would carry over
// into the next.
bool TestView::s_overrule6001 = false;

IMPLEMENT_DYNCREATE(TestView)
BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND_EX(kRouted, &TestView::OnRouted)
ON_UPDATE_COMMAND_UI(6001, &TestView::OnUpdate6001)
END_MESSAGE_MAP()

BOOL TestView::OnRouted(UINT)
{
    return Visit("view");
}

void TestView::OnUpdate6001(CCmdUI* p)
{
    if (s_overrule6001)
        p->Enable(FALSE);
    else
        p->ContinueRouting();
}

void TestView::OnActivateView(BOOL bActivate, CView* pActivate, CView* pDeactive)
{
    // Deactivations also arrive here, but only activations are counted.
    if (bActivate)
        ++m_activations;
    CView::OnActivateView(bActivate, pActivate, pDeactive);
}

IMPLEMENT_DYNCREATE(TestChildFrame)
BEGIN_MESSAGE_MAP(TestChildFrame, CMDIChildWndEx)
ON_COMMAND_EX(kRouted, &TestChildFrame::OnRouted)
ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL TestChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~(WS_SYSMENU | FWS_ADDTOTITLE);
    return CMDIChildWndEx::PreCreateWindow(cs);
}

BOOL TestChildFrame::OnRouted(UINT)
{
    return Visit("child frame");
}

void TestChildFrame::OnClose()
{
    // The box appears only when the alert is switched on. Cancel returns before the base call,
    // which leaves the window open.
    if (m_bCloseAlert && MessageBox(m_closeAlertText, "Close Alert", MB_OKCANCEL) == IDCANCEL)
        return;
    CFrameWnd::OnClose();
}

void FrameTest::SetUp()
{
    ASSERT_TRUE(m_registry.isValid());
    // Points the registry store at the test's temporary directory, before SetRegistryKey is
    // called.
    qputenv("QVX_REGISTRY_DIR", m_registry.path().toLocal8Bit());
    Log() = RouteLog{};
    TestView::s_overrule6001 = false;
    CFrameResources::Instance().AddMenu(kMainMenu);
    CFrameResources::Instance().AddAccelerators(kAccel);
    CFrameResources::Instance().AddToolBar(kBar);
    CResourceTable::Instance().AddStrings(kStrings);
    CResourceTable::Instance().AddImage(9128, Strip(5));
    // Installed before any window exists, so message boxes go to the script instead of waiting for
    // a user.
    boxes = std::make_shared<ScriptedMessageBox>();
    SetMessageBoxService(boxes);

    app = std::make_unique<TestApp>();
    app->SetRegistryKey("Quivex");
    // The three templates share their classes and differ only in id, and so in the name taken from
    // the string table.
    for (UINT id : {700u, 701u, 703u}) {
        app->AddDocTemplate(
            new CMultiDocTemplate(id, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame), RUNTIME_CLASS(TestView)));
    }
    frame = new TestMainFrame;
    ASSERT_TRUE(frame->LoadFrame(128));
    app->m_pMainWnd = frame;
    frame->GetMainWindow()->resize(900, 600);
    frame->GetMainWindow()->show();
    Pump();
}

void FrameTest::TearDown()
{
    // A test may already have closed the main window, which leaves the pointer null and nothing to
    // destroy.
    if (app && app->m_pMainWnd) {
        app->CloseAllDocuments(TRUE);
        app->m_pMainWnd->DestroyWindow();
    }
    // Runs pending deletions while the application object still exists; resetting it first would
    // leave them to run without it.
    Pump();
    app.reset();
    SetMessageBoxService(nullptr);
    qunsetenv("QVX_REGISTRY_DIR");
}

void FrameTest::Pump()
{
    for (int i = 0; i < 3; ++i) {
        // Deferred deletions are sent explicitly because processEvents alone does not deliver them
        // outside a running event loop. The rounds repeat since handling one event may post
        // others.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

CDocument* FrameTest::Open(UINT templateId)
{
    // An unknown template id gives a null document rather than a crash.
    CDocTemplate* t = app->FindDocTemplate(templateId);
    CDocument* doc = t ? t->OpenDocumentFile(nullptr) : nullptr;
    // As the program's view opener: a view that locked its drawing while it
    // was set up draws once it is open.
    if (doc) {
        for (CView* view : doc->GetViews())
            view->UnlockWindowUpdate();
    }
    return doc;
}

CMDIChildWnd* FrameTest::FrameOf(CDocument* doc)
{
    if (!doc || !doc->GetFirstView())
        return nullptr;
    // The cast gives null when the view's parent is some other kind of frame, just as a missing
    // document or view does above.
    return dynamic_cast<CMDIChildWnd*>(doc->GetFirstView()->GetParentFrame());
}

}  // namespace frame_test

// The font configuration library keeps caches for the life of the process;
// the leak checker of sanitizer builds is told so (as in the window tests).
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its unmangled name, hence the C linkage; the line hides
    // leaks whose stack passes through that library.
    return "leak:libfontconfig.so\n";
}
