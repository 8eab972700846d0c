/*
 * Builds the main window, maps its commands and takes it down again. OnCreate works in a fixed
 * order: bars, system browser, docking panes, motion panel, then the saved placement and toolbar
 * state on top of the built-in layout; a failed creation step returns -1. The system browser's
 * tree reads from a source object that the frame also owns, and its width follows the labels.
 * DestroyWindow stores the placement that RestorePlacement reads at the next start, and OnDestroy
 * undoes registrations made in OnCreate, such as the fault reporter and the drive data user entry.
 */
#include "app/shell/MainFrame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/framework/texts/ProgramObjects.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/MotorSettings.h"
#include "app/model/NetworkSection.h"
#include "app/model/NetworkSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/commander/DriveCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/MainFrameResources.h"
#include "app/shell/AppSystemBrowserSource.h"
#include "app/shell/HtmlHelpView.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrameSupport.h"
#include "app/shell/ProcessFlags.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "app/shell/ViewOpeners.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VisualManager.h"
#include "platform/ui/WaitCursor.h"

using frame_rules::Condition;

using namespace main_frame;

// Entries are tried in order and the first match wins. The update handlers for 32974 and 57670
// therefore have to stay ahead of the range from 1 to 0xFFFE, which would otherwise take them.
// 32782 and 32835 are two commands for the same connect handler.
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_INITMENU()
ON_MESSAGE(CKavelin300App::kReportFromDriveMessage, &CMainFrame::OnReportFromDrive)
ON_MESSAGE(WM_HOTKEY, &CMainFrame::OnHotKey)
ON_MESSAGE(CMainFrame::kHotKeyGlobalMessage, &CMainFrame::OnHotKeyGlobal)
ON_COMMAND(57603, &CMainFrame::OnFileSave)
ON_COMMAND(57604, &CMainFrame::OnFileSaveAs)
ON_COMMAND(32915, &CMainFrame::OnAutoApply)
ON_COMMAND(32782, &CMainFrame::OnConnect)
ON_COMMAND(32835, &CMainFrame::OnConnect)
ON_COMMAND(32783, &CMainFrame::OnDisconnect)
ON_COMMAND(32802, &CMainFrame::OnEnableDrive)
ON_COMMAND(32803, &CMainFrame::OnDisableDrive)
ON_COMMAND(32860, &CMainFrame::OnMotionReady)
ON_COMMAND(32859, &CMainFrame::OnStopMotion)
ON_COMMAND(32911, &CMainFrame::OnSwitchConfiguration)
ON_COMMAND(32912, &CMainFrame::OnSwitchGains)
ON_COMMAND(32787, &CMainFrame::OnStore)
ON_COMMAND(32800, &CMainFrame::OnRestore)
ON_COMMAND(32789, &CMainFrame::OnFirmwareDownload)
ON_COMMAND(32974, &CMainFrame::OnMotionEngineMode)
ON_COMMAND(32964, &CMainFrame::OnMotionEngineReset)
ON_COMMAND(32961, &CMainFrame::OnMotionPanel)
ON_COMMAND(32815, &CMainFrame::OnHotKeySettings)
ON_COMMAND(32792, &CMainFrame::OnConfigureSoftware)
ON_COMMAND_RANGE(32891, 32892, &CMainFrame::OnToggleBar)
ON_COMMAND(32842, &CMainFrame::OnToggleBar842)
ON_COMMAND(32879, &CMainFrame::OnToggleBar879)
ON_COMMAND(32887, &CMainFrame::OnStatusPanes)
ON_COMMAND(32913, &CMainFrame::OnCustomize)
ON_COMMAND_RANGE(32919, 32928, &CMainFrame::OnTheme)
ON_COMMAND(32899, &CMainFrame::OnCloseAllWindows)
ON_COMMAND(32900, &CMainFrame::OnResetWindowLayout)
ON_COMMAND_RANGE(32901, 32904, &CMainFrame::OnTabGroup)
ON_COMMAND(32905, &CMainFrame::OnNothing)
ON_COMMAND(32942, &CMainFrame::OnMultipleViews)
ON_COMMAND(32946, &CMainFrame::OnNothing)
ON_COMMAND(32947, &CMainFrame::OnNothing)
ON_COMMAND(57670, &CMainFrame::OnHelp)
ON_NOTIFY(TVN_SELCHANGED, CMainFrame::kTreeId, &CMainFrame::OnTreeSelChanged)
ON_NOTIFY(NM_CLICK, CMainFrame::kTreeId, &CMainFrame::OnTreeClick)
ON_UPDATE_COMMAND_UI(32974, &CMainFrame::OnUpdateMotionEngine)
ON_UPDATE_COMMAND_UI(57670, &CMainFrame::OnUpdateHelp)
ON_UPDATE_COMMAND_UI_RANGE(1, 0xFFFE, &CMainFrame::OnUpdateRule)
END_MESSAGE_MAP()

int CMainFrame::s_requestedIndex = 0;

CMainFrame::CMainFrame() : m_baudRateIndex(MakeBaudRateIndexMap()) {}

CMainFrame::~CMainFrame()
{
    // The tree goes before the source and the panes it reads.
    m_pTree.reset();
    m_pSource.reset();
    DeleteConnectionTables();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // Replaces the whole style instead of adding to it, so whatever the caller put in cs.style is
    // lost.
    cs.style = 0x01FF0000;
    return CMDIFrameWndEx::PreCreateWindow(cs);
}

// ---------------------------------------------------------------- creation

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CMDIFrameWndEx::OnCreate(lpcs) == -1)
        return -1;
    CKavelin300App* app = GetApp();
    const UINT look = app ? app->GetProfileInt("", "ApplicationLook", kDefaultLook) : kDefaultLook;
    ApplyLook(look);

    CMDITabInfo tabs;
    tabs.m_bActiveTabCloseButton = true;
    tabs.m_bTabCloseButton = true;
    tabs.m_bAutoColor = false;
    tabs.m_bDocumentMenu = true;
    EnableMDITabbedGroups(TRUE, tabs);
    SetDockingMode(DT_SMART);

    if (!CreateMenuBar() || !CreateToolbars() || !CreateStatusBar())
        return -1;
    // Each bar goes to the left of the one docked before it, so docking Command, Configuration,
    // Standard reads Standard, Configuration, Command from left to right.
    EnableDocking(CBRS_ALIGN_ANY);
    DockPane(&m_wndCommandBar);
    DockPaneLeftOf(&m_wndConfigurationBar, &m_wndCommandBar);
    DockPaneLeftOf(&m_wndStandardBar, &m_wndConfigurationBar);
    if (!CreateSystemBrowser() || !CreateCaptionBar() || !CreateDockingPanes())
        return -1;
    DockPanes();
    // Needs the docked panes: the panel takes its opening position from the Drive Status pane's
    // rectangle.
    if (!CreateMotionPanel())
        return -1;
    RegisterDisableHotKey();
    StartHotKeyRelay();
    StartFrameTimer(kStatusTextTimer, 5000);
    if (app)
        app->ApplyPrivateLabelIcon(this);
    DriveDataUserList::Instance()->Add(this);
    // Taken before the user's placement and toolbar state are restored, so it holds the built-in
    // layout and not the saved one.
    m_initialLayout = SaveFrameState();
    RestorePlacement();
    RestoreToolbarState();
    // Comes after the placement, because the browser's width is capped at a third of the window's
    // width.
    FitSystemBrowser();

    InstallFaultReporter();
    return 0;
}

void CMainFrame::InstallFaultReporter()
{
    // A failing server call inside a handler is shown once with the server's
    // text; the handler ends and the program goes on.
    SetHandlerFaultReporter(
        [this](const std::string&, const std::string& what) { AfxMessageBox(what, MB_OK | MB_ICONERROR); });
    // Lets OnDestroy clear the reporter only if this frame set it. The reporter holds a pointer to
    // the frame and must not outlive it.
    m_reporterInstalled = true;
}

bool CMainFrame::CreateMenuBar()
{
    return m_wndMenuBar.Create(this, 0, kMenuBarId) != FALSE;
}

bool CMainFrame::CreateToolbars()
{
    struct Bar {
        CToolBar& bar;
        UINT id;
        const char* caption;
        CToolBarInfo images;
        // Commands whose buttons show their text as well as their image.
        std::vector<UINT> withText;
    };
    Bar bars[] = {
        {m_wndStandardBar, kv_resources::IDR_STANDARD_BAR, "Standard", {823, 827, 826, 821, 820, 819}, {32782, 32783}},
        {m_wndConfigurationBar,
         kv_resources::IDR_CONFIGURATION_BAR,
         "Configuration",
         {1022, 1026, 1024, 1023, 1027, 1025},
         {1, 32915, 32946, 32947, 32787}},
        {m_wndCommandBar,
         kv_resources::IDR_COMMAND_BAR,
         "Command",
         {1028, 1032, 1030, 1029, 1033, 1031},
         {32802, 32803, 32859, 32860, 32974}},
    };
    // Works in a strict order: load the images, add the texts, remove the two unwanted buttons,
    // and only then record the result as the original. A change made after KeepButtonsAsOriginal
    // would not be part of what Reset brings back.
    for (Bar& b : bars) {
        if (!b.bar.CreateEx(this, TBSTYLE_FLAT, 0, b.id) || !b.bar.LoadToolBarEx(b.id, b.images, TRUE))
            return false;
        b.bar.SetWindowText(b.caption);
        for (UINT id : b.withText) {
            // A negative index means the bar has no button for this command; it is skipped and not
            // treated as a failure.
            const int index = b.bar.CommandToIndex(id);
            if (index >= 0)
                b.bar.SetToolBarBtnText(index);
        }
    }
    // Both commands lead to OnNothing in the message map. Their buttons go before the originals
    // are recorded, so a Reset does not return them.
    for (UINT id : {32946u, 32947u}) {
        const int index = m_wndConfigurationBar.CommandToIndex(id);
        if (index >= 0)
            m_wndConfigurationBar.RemoveButton(index);
    }
    for (Bar& b : bars)
        b.bar.EnableCustomizeButton(TRUE, 32913, "Customize...");
    for (UINT id : {32802u, 32859u, 32860u, 32803u, 32911u, 32912u}) {
        const int index = m_wndCommandBar.CommandToIndex(id);
        if (index >= 0)
            m_wndCommandBar.EnableButton(index, false);
    }
    // Apply starts disabled: no view is open yet that holds changes.
    UpdateApplyState(false);
    // A toolbar's Reset brings back these buttons, texts included.
    for (Bar& b : bars)
        b.bar.KeepButtonsAsOriginal();
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    if (!m_wndStatusBar.Create(this, 0, kStatusBarId))
        return false;
    m_wndStatusBar.SetIndicators(kStatusIndicators, static_cast<int>(std::size(kStatusIndicators)));
    m_wndStatusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NOBORDERS | SBPS_STRETCH, 25);
    // Panes are found by command id here and below, so reordering kStatusIndicators does not send
    // a width or text to the wrong pane. Only the stretching pane is addressed by position, as
    // index 0.
    m_wndStatusBar.SetPaneWidth(m_wndStatusBar.CommandToIndex(269), 90);
    const struct {
        UINT id;
        const char* text;
    } initial[] = {{269, ""}, {61447, "                     "}, {281, "                 "}, {282, ""}};
    for (const auto& pane : initial) {
        const int index = m_wndStatusBar.CommandToIndex(pane.id);
        m_wndStatusBar.SetPaneText(index, pane.text);
        m_wndStatusBar.SetTipText(index, "");
    }
    m_defaultPaneColor = CVisualManager::Instance().GetStatusBarPaneColor();
    return true;
}

bool CMainFrame::CreateSystemBrowser()
{
    if (!m_wndSystemBrowser.Create("", this, CRect(0, 0, 160, 32000), kSystemBrowserId, CBRS_LEFT))
        return false;
    CKavelin300App* app = GetApp();
    // The application is required from here on: the source is built on it, and without it this
    // step fails and so does the creation of the frame.
    if (app) {
        m_pSource = std::make_unique<CAppSystemBrowserSource>(*app);
        // The tree keeps a reference to the source, which must therefore exist first. The transfer
        // manager is fetched through the application at each call, so the tree does not hold on to
        // one that has been replaced.
        m_pTree = std::make_unique<CSystemBrowserNavTree>(*m_pSource, [app] { return app->GetTransferManager(); });
    } else {
        return false;
    }
    if (!m_pTree->CreateTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 160, 400), this, kTreeId))
        return false;
    m_wndSystemBrowser.AddTab(m_pTree->GetWidget(), "System Browser");
    FitSystemBrowserToLabels();
    return true;
}

void CMainFrame::FitSystemBrowserToLabels()
{
    // Whenever the labels change (the nodes of a project or a connected
    // drive), the browser widens so that they read whole, once the tree has
    // laid them out. A user's own narrower width is kept until the labels
    // change again.
    QTreeWidget* tree = m_pTree ? m_pTree->Tree() : nullptr;
    QDockWidget* dock = m_wndSystemBrowser.GetDock();
    if (!tree || !dock)
        return;
    // The zero timer puts the fit off until control is back in the event loop, so the dock is not
    // resized from inside the header's own resize signal. The dock is the context of both the
    // connection and the timer, so neither fires after it is destroyed.
    QObject::connect(tree->header(), &QHeaderView::sectionResized, dock,
                     [this, dock](int, int, int) { QTimer::singleShot(0, dock, [this] { FitSystemBrowser(); }); });
}

void CMainFrame::FitSystemBrowser()
{
    // As wide as the widest label shown, with the tree's frame and room for
    // its vertical scroll bar (the nodes of a drive are more than the window
    // shows), up to a third of the window. Never narrower than now.
    QTreeWidget* tree = m_pTree ? m_pTree->Tree() : nullptr;
    QDockWidget* dock = m_wndSystemBrowser.GetDock();
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!tree || !dock || !window || !dock->isVisible())
        return;
    // Delivers layout requests that are still queued, so the widths read below belong to the
    // current contents.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    tree->doItemsLayout();
    // The column's hint covers every row shown, indentation and icon included.
    const int labels = std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0), 0);
    QScrollBar* bar = tree->verticalScrollBar();
    // Everything in the dock's width that is not label space. A visible scroll bar is already in
    // the difference; a hidden one is added, so that its later appearance does not cut the labels.
    const int chrome = dock->width() - tree->viewport()->width() + (bar->isVisible() ? 0 : bar->sizeHint().width());
    // With a dock of 160, a viewport of 156 and a hidden bar of 17, chrome is 21. Labels of 230
    // then ask for 251, which a 1200 wide window allows since its limit is 400; a 600 wide window
    // would hold it to 200.
    const int wanted = std::min(labels + chrome, std::max(1, window->width() / 3));
    if (wanted > dock->width())
        window->resizeDocks({dock}, {wanted}, Qt::Horizontal);
}

bool CMainFrame::CreateCaptionBar()
{
    if (!m_wndCaptionBar.Create(WS_CHILD | WS_VISIBLE, this, kCaptionBarId, -1))
        return false;
    m_wndCaptionBar.SetBitmap(kv_resources::IDB_CAPTION, RGB(255, 0, 255));
    return true;
}

bool CMainFrame::CreateDockingPanes()
{
    const CRect rect(0, 0, 200, 200);
    const struct {
        CDockablePane& pane;
        std::string title;
        UINT id;
        UINT icon;
    } panes[] = {
        {m_wndDriveStatus, AfxLoadString(kv_resources::IDS_DRIVE_STATUS), kDriveStatusId,
         kv_resources::IDI_DRIVE_STATUS},
        {m_wndCriticalEvents, AfxLoadString(kv_resources::IDS_CRITICAL_EVENTS), kCriticalEventsId,
         kv_resources::IDI_CRITICAL_EVENTS},
        {m_wndEventCounters, AfxLoadString(kv_resources::IDS_EVENT_COUNTERS), kEventCountersId,
         kv_resources::IDI_EVENT_COUNTERS},
        // The help bar keeps its own title ("Articles").
        {m_wndHelpBar, "Articles", kHelpBarId, kv_resources::IDI_HELP_BROWSER},
    };
    for (const auto& p : panes) {
        if (!p.pane.Create(p.title, this, rect, TRUE, p.id, WS_CHILD | WS_VISIBLE | CBRS_RIGHT))
            return false;
        p.pane.SetIcon(IconOf(p.icon));
    }
    // Hiding one status pane while they are tabbed hides the group.
    for (CDockablePane* pane :
         {static_cast<CDockablePane*>(&m_wndDriveStatus), static_cast<CDockablePane*>(&m_wndCriticalEvents),
          static_cast<CDockablePane*>(&m_wndEventCounters)}) {
        // Showing one of the three panes asks for a later fit of the group, and hiding one hides
        // the group. The help bar has no such handler and comes and goes on its own.
        pane->SetShowHandler([this](bool shown) {
            if (!shown)
                HideStatusGroup();
            else
                FitStatusGroupLater();
        });
    }
    FollowStatusListWidths();
    return true;
}

void CMainFrame::DockPanes()
{
    for (CDockablePane* pane :
         {static_cast<CDockablePane*>(&m_wndDriveStatus), static_cast<CDockablePane*>(&m_wndCriticalEvents),
          static_cast<CDockablePane*>(&m_wndEventCounters), static_cast<CDockablePane*>(&m_wndHelpBar)})
        pane->EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);
    // Drive Status is docked first because the next three calls use it as their anchor: two panes
    // become tabs with it and the help bar goes below.
    DockPane(&m_wndDriveStatus);
    m_wndCriticalEvents.AttachToTabWnd(&m_wndDriveStatus);
    m_wndEventCounters.AttachToTabWnd(&m_wndDriveStatus);
    m_wndHelpBar.DockToWindow(&m_wndDriveStatus, CBRS_ALIGN_BOTTOM);
    // Switching to auto-hide changes what is shown, and the status panes have show handlers. The
    // flag marks this stretch as the frame's own doing and has to be cleared again afterwards.
    m_hidingGroup = true;
    for (CDockablePane* pane :
         {static_cast<CDockablePane*>(&m_wndDriveStatus), static_cast<CDockablePane*>(&m_wndCriticalEvents),
          static_cast<CDockablePane*>(&m_wndEventCounters), static_cast<CDockablePane*>(&m_wndHelpBar)})
        pane->SetAutoHideMode(TRUE, CBRS_ALIGN_RIGHT);
    m_hidingGroup = false;
}

bool CMainFrame::CreateMotionPanel()
{
    // A second call keeps the existing panel and counts as success.
    if (m_pMotionPanel)
        return true;
    auto panel = std::make_unique<CMotionPanel>();
    if (!panel->Create("Motion Panel", this, CRect(0, 0, 240, 600), TRUE, kMotionPanelId, WS_CHILD))
        return false;
    CRect frame;
    GetWindowRect(&frame);
    CRect status;
    m_wndDriveStatus.GetWindowRect(&status);
    // Floated at a provisional place first, then again once the width and the position are known.
    panel->FloatPane(CRect(0, 0, 240, 600));
    const int width = OpeningWidth(*panel, 240);
    // Leaves a gap of 20 beside a status pane at the frame's right edge. With a frame at 100 and
    // 1200 wide, a status pane of 200 and a panel of 240, left is 840 and the panel ends at 1080,
    // where the status pane starts at 1100.
    const int left = frame.left + frame.Width() - status.Width() - width - 20;
    panel->FloatPane(CRect(left, status.top, left + width, status.top + 600));
    panel->ShowPane(FALSE, FALSE, FALSE);
    // The member is set only after every step worked. A failed Create destroys the local panel and
    // leaves the member empty, so a later call can try again.
    m_pMotionPanel = std::move(panel);
    return true;
}

void CMainFrame::RestorePlacement()
{
    CKavelin300App* app = GetApp();
    std::vector<BYTE> record;
    // Only a record of the placement's own size is taken.
    if (!app || !app->GetProfileBinary("MainFrame", "WP", record) || record.size() != sizeof(WINDOWPLACEMENT)) {
        // The first start (or a damaged record): a usable window, not the frame's minimum.
        ApplyDefaultPlacement();
        return;
    }
    WINDOWPLACEMENT placement{};
    std::memcpy(&placement, record.data(), sizeof placement);
    // The size of the record alone does not prove its contents, so the length field must match
    // too. An empty normal rectangle would give a window with no area and falls back to the
    // default.
    if (placement.length == sizeof placement && !CRect(placement.rcNormalPosition).IsRectEmpty())
        SetWindowPlacement(&placement);
    else
        ApplyDefaultPlacement();
}

// On a 1920 by 1080 area four fifths are 1536 by 864. If the minimums are no larger, the window is
// centred at left 192 and top 108. The outer min is applied last, so a small screen overrides the
// minimum size.
CRect CMainFrame::DefaultPlacement(const CRect& screen)
{
    // Most of the screen, never less than a size the views are laid out for
    // where the screen has room for it, and never more than the screen.
    const int width = std::min(screen.Width(), std::max(kDefaultMinimumWidth, screen.Width() * 4 / 5));
    const int height = std::min(screen.Height(), std::max(kDefaultMinimumHeight, screen.Height() * 4 / 5));
    const int left = screen.left + (screen.Width() - width) / 2;
    const int top = screen.top + (screen.Height() - height) / 2;
    return CRect(left, top, left + width, top + height);
}

void CMainFrame::ApplyDefaultPlacement()
{
    QWidget* widget = GetWidget();
    // Prefers the screen the window is on, and takes the primary one when the window has none yet.
    QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!widget || !screen)
        return;
    const QRect area = screen->availableGeometry();
    // Right and bottom are computed from width and height because QRect's own right() and bottom()
    // lie one short of the exclusive edges that CRect uses.
    const CRect rect =
        DefaultPlacement(CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()));
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

// ---------------------------------------------------------------- teardown

BOOL CMainFrame::DestroyWindow()
{
    // The placement has to be read while the window still exists, so it is saved here and not in
    // OnDestroy. The full structure is written, which gives the record the size RestorePlacement
    // checks for.
    if (GetSafeHwnd()) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (GetWindowPlacement(&placement)) {
            if (CKavelin300App* app = GetApp())
                app->WriteProfileBinary("MainFrame", "WP", reinterpret_cast<const BYTE*>(&placement), sizeof placement);
        }
    }
    return CMDIFrameWndEx::DestroyWindow();
}

void CMainFrame::OnDestroy()
{
    CMDIFrameWndEx::OnDestroy();
    if (m_reporterInstalled) {
        // The reporter's lambda captures this frame, so it is replaced by an empty one before the
        // frame goes.
        SetHandlerFaultReporter({});
        m_reporterInstalled = false;
    }
    // Instance() is called only if the list already exists, so teardown does not bring one into
    // being just to remove an entry from it.
    if (DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
    UnregisterSystemHotKey();
    m_relay.reset();
    // OnCreate itself starts only the status text timer; the other two are stopped here as well,
    // whoever started them.
    for (UINT timer : {kStatusTextTimer, kDriveStatusTimer, kDriveStateTimer})
        KillFrameTimer(timer);
}

LRESULT CMainFrame::OnReportFromDrive(WPARAM, LPARAM)
{
    // The message is only a signal and both parameters are ignored; the reports themselves are
    // waiting in the application.
    if (CKavelin300App* app = GetApp())
        app->ShowPendingReports();
    return 0;
}
