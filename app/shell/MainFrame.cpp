#include "app/shell/MainFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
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
#include "app/shell/ProcessFlags.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "app/shell/ViewOpeners.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/MessageBoxService.h"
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

namespace {

constexpr const char* kNoActiveProject =
    "There is no active project.  Please open an existing project file or connect to a drive.";
constexpr UINT kStatusIndicators[] = {ID_SEPARATOR, 184, 269, 278, 61447, 281, 279, 134, 282};

struct Look {
    UINT id;
    VisualLook look;
};
constexpr Look kLooks[] = {
    {32919, VisualLook::Classic}, {32920, VisualLook::Blue},   {32922, VisualLook::Black},
    {32924, VisualLook::Silver},  {32926, VisualLook::Aqua},   {32928, VisualLook::Standard},
};

QIcon IconOf(UINT id) { return QIcon(QPixmap::fromImage(CResourceTable::Instance().FindImage(id))); }

bool IsWithin(const CWnd* window, const CWnd* pane)
{
    return window && pane && pane->GetSafeHwnd() && (window == pane || pane->IsChild(window));
}

// A floating panel's width: `width`, or more where the panel's page tabs and
// panes need more as its font draws them.
int OpeningWidth(CDockablePane& panel, int width)
{
    QDockWidget* dock = panel.GetDock();
    return dock ? std::max(width, dock->sizeHint().width()) : width;
}

}  // namespace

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
    EnableDocking(CBRS_ALIGN_ANY);
    DockPane(&m_wndCommandBar);
    DockPaneLeftOf(&m_wndConfigurationBar, &m_wndCommandBar);
    DockPaneLeftOf(&m_wndStandardBar, &m_wndConfigurationBar);
    if (!CreateSystemBrowser() || !CreateCaptionBar() || !CreateDockingPanes())
        return -1;
    DockPanes();
    if (!CreateMotionPanel())
        return -1;
    RegisterDisableHotKey();
    StartHotKeyRelay();
    StartFrameTimer(kStatusTextTimer, 5000);
    if (app)
        app->ApplyPrivateLabelIcon(this);
    DriveDataUserList::Instance()->Add(this);
    m_initialLayout = SaveFrameState();
    RestorePlacement();
    RestoreToolbarState();

    InstallFaultReporter();
    return 0;
}

void CMainFrame::InstallFaultReporter()
{
    // A failing server call inside a handler is shown once with the server's
    // text; the handler ends and the program goes on.
    SetHandlerFaultReporter([this](const std::string&, const std::string& what) {
        AfxMessageBox(what, MB_OK | MB_ICONERROR);
    });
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
        std::vector<UINT> withText;
    };
    Bar bars[] = {
        {m_wndStandardBar, kv_resources::IDR_STANDARD_BAR, "Standard", {823, 827, 826, 821, 820, 819}, {32782, 32783}},
        {m_wndConfigurationBar, kv_resources::IDR_CONFIGURATION_BAR, "Configuration",
         {1022, 1026, 1024, 1023, 1027, 1025}, {1, 32915, 32946, 32947, 32787}},
        {m_wndCommandBar, kv_resources::IDR_COMMAND_BAR, "Command", {1028, 1032, 1030, 1029, 1033, 1031},
         {32802, 32803, 32859, 32860, 32974}},
    };
    for (Bar& b : bars) {
        if (!b.bar.CreateEx(this, TBSTYLE_FLAT, 0, b.id) || !b.bar.LoadToolBarEx(b.id, b.images, TRUE))
            return false;
        b.bar.SetWindowText(b.caption);
        for (UINT id : b.withText) {
            const int index = b.bar.CommandToIndex(id);
            if (index >= 0)
                b.bar.SetToolBarBtnText(index);
        }
    }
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
    if (app) {
        m_pSource = std::make_unique<CAppSystemBrowserSource>(*app);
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
    // The browser opens at its fixed width; when its labels need more (the
    // nodes of a connected drive), it widens so that they read whole, up to
    // a third of the window. A user's own narrower width is kept until the
    // labels change again.
    QTreeWidget* tree = m_pTree ? m_pTree->Tree() : nullptr;
    QDockWidget* dock = m_wndSystemBrowser.GetDock();
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!tree || !dock || !window)
        return;
    QObject::connect(tree->header(), &QHeaderView::sectionResized, dock, [tree, dock, window](int, int, int labels) {
        const int chrome = dock->width() - tree->viewport()->width();
        const int wanted = std::min(labels + chrome, std::max(1, window->width() / 3));
        if (wanted > dock->width())
            window->resizeDocks({dock}, {wanted}, Qt::Horizontal);
    });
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
        {m_wndDriveStatus, AfxLoadString(kv_resources::IDS_DRIVE_STATUS), kDriveStatusId, kv_resources::IDI_DRIVE_STATUS},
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
    for (CDockablePane* pane : {static_cast<CDockablePane*>(&m_wndDriveStatus),
                                static_cast<CDockablePane*>(&m_wndCriticalEvents),
                                static_cast<CDockablePane*>(&m_wndEventCounters)}) {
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
    for (CDockablePane* pane : {static_cast<CDockablePane*>(&m_wndDriveStatus),
                                static_cast<CDockablePane*>(&m_wndCriticalEvents),
                                static_cast<CDockablePane*>(&m_wndEventCounters),
                                static_cast<CDockablePane*>(&m_wndHelpBar)})
        pane->EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);
    DockPane(&m_wndDriveStatus);
    m_wndCriticalEvents.AttachToTabWnd(&m_wndDriveStatus);
    m_wndEventCounters.AttachToTabWnd(&m_wndDriveStatus);
    m_wndHelpBar.DockToWindow(&m_wndDriveStatus, CBRS_ALIGN_BOTTOM);
    m_hidingGroup = true;
    for (CDockablePane* pane : {static_cast<CDockablePane*>(&m_wndDriveStatus),
                                static_cast<CDockablePane*>(&m_wndCriticalEvents),
                                static_cast<CDockablePane*>(&m_wndEventCounters),
                                static_cast<CDockablePane*>(&m_wndHelpBar)})
        pane->SetAutoHideMode(TRUE, CBRS_ALIGN_RIGHT);
    m_hidingGroup = false;
}

bool CMainFrame::CreateMotionPanel()
{
    if (m_pMotionPanel)
        return true;
    auto panel = std::make_unique<CMotionPanel>();
    if (!panel->Create("Motion Panel", this, CRect(0, 0, 240, 600), TRUE, kMotionPanelId, WS_CHILD))
        return false;
    CRect frame;
    GetWindowRect(&frame);
    CRect status;
    m_wndDriveStatus.GetWindowRect(&status);
    panel->FloatPane(CRect(0, 0, 240, 600));
    const int width = OpeningWidth(*panel, 240);
    const int left = frame.left + frame.Width() - status.Width() - width - 20;
    panel->FloatPane(CRect(left, status.top, left + width, status.top + 600));
    panel->ShowPane(FALSE, FALSE, FALSE);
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
    if (placement.length == sizeof placement && !CRect(placement.rcNormalPosition).IsRectEmpty())
        SetWindowPlacement(&placement);
    else
        ApplyDefaultPlacement();
}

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
    QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!widget || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const CRect rect =
        DefaultPlacement(CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()));
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

// ---------------------------------------------------------------- teardown

BOOL CMainFrame::DestroyWindow()
{
    if (GetSafeHwnd()) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (GetWindowPlacement(&placement)) {
            if (CKavelin300App* app = GetApp())
                app->WriteProfileBinary("MainFrame", "WP", reinterpret_cast<const BYTE*>(&placement),
                                        sizeof placement);
        }
    }
    return CMDIFrameWndEx::DestroyWindow();
}

void CMainFrame::OnDestroy()
{
    CMDIFrameWndEx::OnDestroy();
    if (m_reporterInstalled) {
        SetHandlerFaultReporter({});
        m_reporterInstalled = false;
    }
    if (DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
    UnregisterSystemHotKey();
    m_relay.reset();
    for (UINT timer : {kStatusTextTimer, kDriveStatusTimer, kDriveStateTimer})
        KillFrameTimer(timer);
}

LRESULT CMainFrame::OnReportFromDrive(WPARAM, LPARAM)
{
    if (CKavelin300App* app = GetApp())
        app->ShowPendingReports();
    return 0;
}

// ---------------------------------------------------------------- state

int CMainFrame::RunModal(CDialog& dialog, int helpContext)
{
    m_modalHelpContext = helpContext;
    const int result = static_cast<int>(dialog.DoModal());
    m_modalHelpContext = 0;
    return result;
}

void CMainFrame::SetCommandAvailability(bool enable, bool disable, bool stop, bool motion)
{
    m_enableAvailable = enable;
    m_disableAvailable = disable;
    m_stopAvailable = stop;
    m_motionAvailable = motion;
}

void CMainFrame::SetSwitchingAllowed(bool configuration, bool gains)
{
    m_configurationSwitchAllowed = configuration;
    m_gainSwitchAllowed = gains;
}

void CMainFrame::UpdateApplyState(bool pending)
{
    m_applyPending = pending;
    for (CToolBar* bar : {&m_wndConfigurationBar}) {
        const int index = bar->CommandToIndex(1);
        if (index >= 0)
            bar->EnableButton(index, pending);
    }
    if (CMenu* menu = GetMenu())
        menu->EnableMenuItem(1, MF_BYCOMMAND | (pending ? MF_ENABLED : MF_GRAYED));
}

void CMainFrame::ShowStartHint()
{
    CKavelin300App* app = GetApp();
    if (app && app->IsProjectActive()) {
        app->UpdateCaptionBar();
        return;
    }
    if (m_wndCaptionBar.GetWidget())
        m_wndCaptionBar.SetText("Open an existing project file or connect to a drive.");
}

void CMainFrame::ResetToolbarAndTree()
{
    // The Standard toolbar's buttons are made again as the user keeps them
    // (its original set when he changed nothing).
    const std::string kept = m_wndStandardBar.SaveState();
    m_wndStandardBar.RestoreOriginalState();
    m_wndStandardBar.LoadState(kept);
    UpdateHelpMenuTexts();
    if (m_pTree && m_pTree->GetSafeHwnd())
        m_pTree->Rebuild();
}

void CMainFrame::HideStatusGroup()
{
    if (m_hidingGroup)
        return;
    m_hidingGroup = true;
    for (CDockablePane* pane : {static_cast<CDockablePane*>(&m_wndDriveStatus),
                                static_cast<CDockablePane*>(&m_wndCriticalEvents),
                                static_cast<CDockablePane*>(&m_wndEventCounters)}) {
        if (pane->GetSafeHwnd())
            ShowPane(pane, FALSE, FALSE, FALSE);
    }
    m_hidingGroup = false;
}

void CMainFrame::ApplyLook(UINT lookId)
{
    const Look* found = nullptr;
    for (const Look& look : kLooks) {
        if (look.id == lookId)
            found = &look;
    }
    if (!found)
        found = &kLooks[5];
    CWaitCursor wait;
    CVisualManager::Instance().SetLook(found->look);
    m_theme = static_cast<int>(found->id);
    SetDockingMode(DT_SMART);
    if (CKavelin300App* app = GetApp())
        app->WriteProfileInt("", "ApplicationLook", m_theme);
}

void CMainFrame::UpdateHelpMenuTexts()
{
    CKavelin300App* app = GetApp();
    CMenu* menu = GetMenu();
    if (!app || !menu || menu->GetMenuItemCount() == 0)
        return;
    CMenu* help = menu->GetSubMenu(menu->GetMenuItemCount() - 1);
    if (!help)
        return;
    help->ModifyMenu(57670, MF_BYCOMMAND | MF_STRING, 57670,
                     app->GetAbbreviation() + " " + app->GetProductName() + " Help...");
    help->ModifyMenu(57664, MF_BYCOMMAND | MF_STRING, 57664, "&About " + app->GetProductName() + "...");
}

void CMainFrame::ToggleMotionPanel()
{
    CMotionPanel* panel = m_pMotionPanel.get();
    if (!panel)
        return;
    if (panel->IsVisible()) {
        panel->ShowPane(FALSE, FALSE, FALSE);
        return;
    }
    CUserUnitsTranslation& units = GetApp()->GetUserUnitsTranslation();
    panel->SetUnitTexts(units.GetPositionUnitLabel(), units.GetVelocityUnitLabel());
    panel->RefreshPanes();
    // A floating panel left outside the frame comes back inside it.
    if (panel->IsFloating()) {
        CRect frame;
        GetWindowRect(&frame);
        CRect rect;
        panel->GetWindowRect(&rect);
        const int overlapX = std::min(frame.right, rect.right) - std::max(frame.left, rect.left);
        const int overlapY = std::min(frame.bottom, rect.bottom) - std::max(frame.top, rect.top);
        if (m_motionPanelUnplaced || overlapX < 40 || overlapY < 40) {
            const int width = OpeningWidth(*panel, rect.Width() > 0 ? rect.Width() : 240);
            const int height = rect.Height() > 0 ? rect.Height() : 600;
            const int left = std::max(frame.left, frame.right - width - 20);
            const int top = frame.top + 60;
            panel->FloatPane(CRect(left, top, left + width, top + height));
        }
    }
    m_motionPanelUnplaced = false;
    panel->ShowPane(TRUE, FALSE, TRUE);
    panel->SetFocus();
}

void CMainFrame::ToggleStatusPanes()
{
    const bool anyShown =
        m_wndDriveStatus.IsVisible() || m_wndCriticalEvents.IsVisible() || m_wndEventCounters.IsVisible();
    m_hidingGroup = true;
    for (CDockablePane* pane : {static_cast<CDockablePane*>(&m_wndCriticalEvents),
                                static_cast<CDockablePane*>(&m_wndEventCounters),
                                static_cast<CDockablePane*>(&m_wndDriveStatus)})
        ShowPane(pane, anyShown ? FALSE : TRUE, FALSE, pane == &m_wndDriveStatus ? TRUE : FALSE);
    m_hidingGroup = false;
}

void CMainFrame::ResetWindowLayout()
{
    if (!m_initialLayout.empty()) {
        LoadFrameState(m_initialLayout);
        m_motionPanelUnplaced = true;
        SaveToolbarState();
    }
}

std::string CMainFrame::DocNameOf(CDocument* document)
{
    std::string name;
    if (document && document->GetDocTemplate())
        document->GetDocTemplate()->GetDocString(name, CDocTemplate::docName);
    return name;
}

std::vector<CDocument*> CMainFrame::OpenDocuments(CKavelin300App& app)
{
    std::vector<CDocument*> documents;
    for (CDocTemplate* docTemplate : app.GetDocTemplates()) {
        for (CDocument* document : docTemplate->GetDocuments())
            documents.push_back(document);
    }
    return documents;
}

void CMainFrame::CloseViews(bool scopeOnly)
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    if (!scopeOnly && m_pMotionPanel)
        m_pMotionPanel->ShowPane(FALSE, FALSE, FALSE);
    for (CDocument* document : OpenDocuments(*app)) {
        if (!scopeOnly || DocNameOf(document) == "Scope")
            document->OnCloseDocument();
    }
}

// ---------------------------------------------------------------- services to OpenView

bool CMainFrame::CanSwitchView()
{
    if (m_multipleViews)
        return true;
    CKavelin300App* app = GetApp();
    if (!app)
        return true;
    bool answer = true;
    for (CDocument* document : OpenDocuments(*app)) {
        if (IsPinnedViewName(DocNameOf(document)))
            continue;
        answer = document->SaveModified() == 1;
    }
    return answer;
}

void CMainFrame::ActivateTabGroup(bool pinned)
{
    if (GetMDITabGroupCount() != 2)
        return;
    const std::vector<CMDIChildWnd*> tabs = GetMDITabGroup(pinned ? 1 : 0);
    if (!tabs.empty())
        MDIActivate(tabs.back());
}

void CMainFrame::ArrangeTabGroups(bool onlyNewGroup)
{
    if (GetMDITabGroupCount() != 1)
        return;
    const std::vector<CMDIChildWnd*> tabs = GetMDITabGroup(0);
    if (onlyNewGroup) {
        if (!tabs.empty())
            MDITabNewGroup(TRUE);
        return;
    }
    CMDIClientArea& area = GetMDIClientArea();
    auto labelOf = [&area](CMDIChildWnd* child) { return area.GetTabTitle(child->GetWidget()); };
    CMDIChildWnd* first = nullptr;
    for (CMDIChildWnd* child : tabs) {
        if (!IsPinnedViewName(labelOf(child))) {
            first = child;
            break;
        }
    }
    if (!first)
        return;
    MDIActivate(first);
    MDITabNewGroup(TRUE);
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
        if (*it == first || IsPinnedViewName(labelOf(*it)))
            continue;
        MDIActivate(*it);
        MDITabMoveToNextGroup(TRUE);
    }
    MDIActivate(first);
}

void CMainFrame::CloseOtherViews(CDocument* keep)
{
    if (m_multipleViews)
        return;
    IMainFrameServices::CloseOtherViews(keep);
}

// ---------------------------------------------------------------- view openers

void CMainFrame::OpenViewByTemplate(UINT templateId)
{
    if (CKavelin300App* app = GetApp())
        app->OpenView(templateId, std::string());
}

int CMainFrame::EditedNetworkKind()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetEditedModel() : nullptr;
    if (!manager || !model)
        qvx::com::_com_issue_error(E_POINTER);
    manager->EnsureTransfer(27);
    return model->GetNetwork().GetNetwork().GetKind();
}

int CMainFrame::EditedMotorDynamicsKind()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetEditedModel() : nullptr;
    if (!manager || !model)
        qvx::com::_com_issue_error(E_POINTER);
    manager->EnsureTransfer(26);
    return model->GetPowerStage().GetMotor().GetDynamicsKind();
}

bool CMainFrame::LacksFeature11()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetDriveValuesModel() : nullptr;
    if (!manager || !model)
        qvx::com::_com_issue_error(E_POINTER);
    manager->EnsureTransfer(8);
    return model->GetControlBoard().GetFirmware().LacksFeature(11);
}

void CMainFrame::RunViewOpener(UINT command)
{
    using view_openers::Choice;
    const view_openers::ViewOpener* opener = view_openers::FindViewOpener(command);
    if (!opener)
        return;
    switch (opener->choice) {
    case Choice::Fixed:
        OpenViewByTemplate(opener->templateId);
        break;
    case Choice::RpdoByNetwork:
    case Choice::TpdoByNetwork: {
        const int kind = EditedNetworkKind();
        const UINT id = opener->choice == Choice::RpdoByNetwork ? view_openers::RpdoTemplate(kind)
                                                                : view_openers::TpdoTemplate(kind);
        if (id)
            OpenViewByTemplate(id);
        SwapPdoHelpTopics(kind);
        break;
    }
    case Choice::PdoEventsByNetwork:
        if (const UINT id = view_openers::PdoEventsTemplate(EditedNetworkKind()))
            OpenViewByTemplate(id);
        break;
    case Choice::CurrentLoopByDynamics:
        if (const UINT id = view_openers::CurrentLoopTemplate(EditedMotorDynamicsKind()))
            OpenViewByTemplate(id);
        break;
    case Choice::TemperatureByFeature11:
        OpenViewByTemplate(view_openers::TemperatureTemplate(LacksFeature11()));
        break;
    case Choice::Index:
        s_requestedIndex = static_cast<int>(command - opener->first);
        OpenViewByTemplate(opener->templateId);
        break;
    case Choice::Sequence:
        SetRequestedSequence(static_cast<int>(command - opener->first));
        OpenViewByTemplate(opener->templateId);
        break;
    case Choice::Scope:
        OnOpenScope();
        break;
    case Choice::AutoComm:
        OnOpenAutoComm();
        break;
    }
}

void CMainFrame::SwapPdoHelpTopics(int networkKind)
{
    CDynamicHelpViewBar* bar = GetHelpBar();
    if (!bar)
        return;
    if (networkKind == 1) {
        bar->ReplaceTopic(789, 786, false);
        bar->ReplaceTopic(789, 787, true);
    } else {
        bar->ReplaceTopic(786, 789, false);
        bar->ReplaceTopic(787, 789, true);
    }
}

void CMainFrame::OnOpenScope()
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    IMessageBoxService& boxes = GetMessageBoxService();
    if (!app->IsProjectActive()) {
        boxes.Show(this, kNoActiveProject, "No Active Project", MB_OK | MB_ICONERROR);
        return;
    }
    if (CView* autoComm = app->FindOpenView("AutoComm")) {
        if (AfxMessageBox("Cannot use the Scope during Autocommutation.\n\nWould you like to close the AutoComm window?",
                          MB_OKCANCEL) != IDOK)
            return;
        // The question may have let the view go.
        if (CView* still = app->FindOpenView("AutoComm")) {
            (void)autoComm;
            if (CFrameWnd* frame = still->GetParentFrame())
                frame->SendMessage(WM_CLOSE);
        }
    }
    OpenViewByTemplate(131);
}

void CMainFrame::OnOpenAutoComm()
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    if (app->FindOpenView("Scope")) {
        if (AfxMessageBox("Cannot AutoCommutate while the scope is open.\n\nWould you like to close the scope?",
                          MB_OKCANCEL) == IDOK) {
            if (CView* scope = app->FindOpenView("Scope")) {
                if (CFrameWnd* frame = scope->GetParentFrame())
                    frame->SendMessage(WM_CLOSE);
            }
        }
    }
    if (app->IsHomingActive()) {
        AfxMessageBox("Cannot AutoCommutate while Homing.\n\nPlease allow the routine to finish first.", MB_OK);
        return;
    }
    if (app->IsPhaseDetectActive(true)) {
        AfxMessageBox("Cannot AutoCommutate during Phase Detect.\n\nPlease allow the routine to finish first.", MB_OK);
        return;
    }
    OpenViewByTemplate(337);
}

// ---------------------------------------------------------------- routing

BOOL CMainFrame::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (CMDIChildWnd* child = MDIGetActive()) {
        if (child->RouteToViewAndSelf(nID, nCode, kind, args))
            return TRUE;
    }
    if (kind == CmdKind::Command && nCode == CN_COMMAND && view_openers::FindViewOpener(nID)) {
        // The frame's own map first (a test frame may record a command).
        MsgArgs probe;
        probe.probeOnly = true;
        if (!CWnd::OnCmdMsg(nID, nCode, kind, probe)) {
            if (!args.probeOnly)
                RunViewOpener(nID);
            return TRUE;
        }
    }
    return RouteToSelfAndApp(nID, nCode, kind, args);
}

void CMainFrame::PostCommand(UINT id) { PostMessage(WM_COMMAND, id, 0); }

void CMainFrame::OnTreeSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_pTree)
        return;
    if (CWorkspaceObj* node = m_pTree->NodeOfItem(m_pTree->GetSelectedItem()))
        PostCommand(static_cast<UINT>(CNavigationTree::CommandOf(*node)));
}

void CMainFrame::OnTreeClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_pTree)
        return;
    const DWORD pos = ::GetMessagePos();
    CPoint point(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    m_pTree->ScreenToClient(&point);
    UINT flags = 0;
    const HTREEITEM item = m_pTree->HitTest(point, &flags);
    if (item && item == m_pTree->GetSelectedItem() && (flags & TVHT_ONITEM)) {
        if (CWorkspaceObj* node = m_pTree->NodeOfItem(item))
            PostCommand(static_cast<UINT>(CNavigationTree::CommandOf(*node)));
    }
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnAutoApply()
{
    CKavelin300App* app = GetApp();
    if (app && ConnectionStatus() != 0 && app->HasExclusiveAccess())
        m_autoApply = !m_autoApply;
    else
        m_autoApply = false;
}

void CMainFrame::OnMotionEngineMode()
{
    CKavelin300App* app = GetApp();
    if (qvx_drive::MotionEngineCommander* engine = app ? app->GetMotionEngineCommander() : nullptr)
        engine->EnterMode(!engine->IsMotionEngineActive());
}

void CMainFrame::OnMotionEngineReset()
{
    CKavelin300App* app = GetApp();
    if (qvx_drive::MotionEngineCommander* engine = app ? app->GetMotionEngineCommander() : nullptr)
        engine->StopSequence();
}

void CMainFrame::OnToggleBar(UINT id)
{
    CToolBar& bar = id == 32891 ? m_wndStandardBar : m_wndCommandBar;
    bar.ShowPane(bar.IsVisible() ? FALSE : TRUE, FALSE, FALSE);
    SaveToolbarState();
}

void CMainFrame::OnToggleBar842()
{
    ShowPaneWidget(m_wndSystemBrowser.GetWidget());
}

void CMainFrame::OnToggleBar879()
{
    ShowPaneWidget(m_wndCaptionBar.GetWidget());
}

void CMainFrame::ShowPaneWidget(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* outer = widget;
    while (outer->parentWidget() && outer->parentWidget() != GetMainWindow() &&
           !qobject_cast<QDockWidget*>(outer))
        outer = outer->parentWidget();
    outer->setVisible(!outer->isVisible());
}

bool CMainFrame::IsPaneWidgetShown(QWidget* widget) const
{
    return widget && widget->isVisibleTo(GetMainWindow());
}

void CMainFrame::OnCloseAllWindows()
{
    if (CKavelin300App* app = GetApp()) {
        for (CDocument* document : OpenDocuments(*app))
            document->OnCloseDocument();
    }
}

void CMainFrame::OnTabGroup(UINT id)
{
    switch (id) {
    case 32901:
        MDITabNewGroup(FALSE);
        break;
    case 32902:
        MDITabNewGroup(TRUE);
        break;
    case 32903:
        MDITabMoveToNextGroup(TRUE);
        break;
    default:
        MDITabMoveToNextGroup(FALSE);
        break;
    }
}

BOOL CMainFrame::OnShowMDITabContextMenu(CPoint point, DWORD dwAllowedItems, BOOL bTabDrop)
{
    CMenu menu;
    if (!menu.LoadMenu(bTabDrop ? kv_resources::IDR_TAB_DRAG_MENU : kv_resources::IDR_TAB_MENU))
        return FALSE;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return FALSE;
    TrimTabItems(*popup, dwAllowedItems);
    m_showingTabMenu = true;
    ShowPopupMenu(*popup, point);
    m_showingTabMenu = false;
    return TRUE;
}

void CMainFrame::TrimTabItems(CMenu& popup, DWORD allowed)
{
    const struct {
        UINT id;
        DWORD bit;
    } items[] = {{32901, 2}, {32902, 1}, {32903, 8}, {32904, 4}};
    for (const auto& item : items) {
        if (!(allowed & item.bit))
            popup.RemoveMenu(item.id, MF_BYCOMMAND);
    }
}

BOOL CMainFrame::OnShowPopupMenu(CMenu* pMenuPopup)
{
    if (pMenuPopup && !m_showingTabMenu && pMenuPopup->GetMenuState(32901, MF_BYCOMMAND) != UINT(-1) &&
        pMenuPopup->GetParentMenu() != GetMenu())
        TrimTabItems(*pMenuPopup, GetMDITabsContextMenuAllowedItems());
    return CMDIFrameWndEx::OnShowPopupMenu(pMenuPopup);
}

// ---------------------------------------------------------------- F1

CWnd* CMainFrame::FocusWindow() { return CWnd::GetFocus(); }

void CMainFrame::ShowHelpTopic(UINT topic)
{
    if (CKavelin300App* app = GetApp())
        app->ShowHelpContext(topic, topic, TRUE);
}

void CMainFrame::OnHelp()
{
    CWnd* focus = FocusWindow();
    for (CWnd* w = focus; w; w = w->GetParent()) {
        if (dynamic_cast<CHtmlHelpView*>(w))
            return;
    }
    UINT topic = 737;
    if (m_modalHelpContext == 180) {
        topic = 695;
    } else if (m_modalHelpContext == 1065) {
        topic = 691;
    } else {
        for (CDockablePane* pane : {static_cast<CDockablePane*>(m_pMotionPanel.get()),
                                    static_cast<CDockablePane*>(&m_wndDriveStatus),
                                    static_cast<CDockablePane*>(&m_wndCriticalEvents),
                                    static_cast<CDockablePane*>(&m_wndEventCounters)}) {
            if (pane && IsWithin(focus, pane)) {
                pane->PostMessage(WM_COMMAND, 57670, 0);
                return;
            }
        }
    }
    ShowHelpTopic(topic);
}

// ---------------------------------------------------------------- rules

long CMainFrame::ConnectionStatus()
{
    LONG status = 0;
    qvx::com::ThrowIfFailed(Pellix().GetConnectionStatus(&status));
    return status;
}

IPellix& CMainFrame::Pellix()
{
    CKavelin300App* app = GetApp();
    if (app)
        app->GetPellix(m_pellix);
    if (!m_pellix)
        qvx::com::_com_issue_error(E_POINTER);
    return *m_pellix;
}

bool CMainFrame::RuleCondition(Condition condition, UINT id)
{
    CKavelin300App* app = GetApp();
    switch (condition) {
    case frame_rules::Connected:
        return m_connected;
    case frame_rules::ProjectReady:
        return m_projectReady;
    case frame_rules::ActiveProject:
        return app && app->IsProjectActive();
    case frame_rules::ProjectModified:
        return app && app->IsProjectModified();
    case frame_rules::DriveControlAllowed:
        return m_driveControlAllowed;
    case frame_rules::EnableAvailable:
        return m_enableAvailable;
    case frame_rules::DisableAvailable:
        return m_disableAvailable;
    case frame_rules::DriveEnabled:
        return m_driveEnabled;
    case frame_rules::MotionAvailable:
        return m_motionAvailable;
    case frame_rules::StopAvailable:
        return m_stopAvailable;
    case frame_rules::ConfigurationSwitchAllowed:
        return m_configurationSwitchAllowed;
    case frame_rules::GainSwitchAllowed:
        return m_gainSwitchAllowed;
    case frame_rules::CommandSourceIsZero: {
        ActiveDriveMode mode{};
        LONG result = 0;
        qvx::com::ThrowIfFailed(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
        return static_cast<int>(mode.CommandSourceControl) == 0;
    }
    case frame_rules::ModelAllowsGainSwitching: {
        qvx_drive::DriveModel* model = app ? app->GetEditedModel() : nullptr;
        return model && model->GetControl().GetDriveConfiguration().IsSecondGainSetEnabled();
    }
    case frame_rules::ExclusiveAccess:
        return app && app->HasExclusiveAccess();
    case frame_rules::AutoApplyUnlocked:
        return !m_autoApplyLock;
    case frame_rules::AnyDocumentOpen:
        return app && !OpenDocuments(*app).empty();
    case frame_rules::MotionEngineStopped: {
        qvx_drive::DriveModel* model = app ? app->GetDriveValuesModel() : nullptr;
        return model && model->GetMotion().GetMotionEngine().IsStopped();
    }
    case frame_rules::AutoApplyOn:
        return m_autoApply;
    case frame_rules::MultipleViews:
        return m_multipleViews;
    case frame_rules::ItemShown:
        switch (id) {
        case 32842:
            return IsPaneWidgetShown(m_wndSystemBrowser.GetWidget());
        case 32891:
            return m_wndStandardBar.IsVisible();
        case 32892:
            return m_wndCommandBar.IsVisible();
        case 32879:
            return IsPaneWidgetShown(m_wndCaptionBar.GetWidget());
        case 32887:
            return m_wndDriveStatus.IsVisible() || m_wndCriticalEvents.IsVisible() || m_wndEventCounters.IsVisible();
        default:
            return false;
        }
    case frame_rules::IsCurrentTheme:
        return static_cast<int>(id) == m_theme;
    case frame_rules::ApplyPending:
        return m_applyPending;
    }
    return false;
}

void CMainFrame::OnUpdateRule(CCmdUI* pCmdUI)
{
    const frame_rules::UpdateRule* rule = frame_rules::FindUpdateRule(pCmdUI->m_nID);
    if (!rule) {
        pCmdUI->ContinueRouting();
        return;
    }
    try {
        const frame_rules::ItemState state = frame_rules::Evaluate(
            *rule, [this, pCmdUI](Condition c) { return RuleCondition(c, pCmdUI->m_nID); });
        pCmdUI->Enable(state.enabled);
        if (rule->setsCheck)
            pCmdUI->SetCheck(state.checked ? 1 : 0);
    } catch (const std::exception&) {
        // A rule that cannot read the drive disables its item, without a box.
        pCmdUI->Enable(FALSE);
    }
}

frame_rules::ItemState CMainFrame::MotionEngineRule()
{
    frame_rules::ItemState state;
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetDriveValuesModel() : nullptr;
    if (!manager || !model)
        return state;
    manager->EnsureTransfer(9);
    if (ConnectionStatus() == 0 || !app->HasExclusiveAccess() ||
        model->GetControlBoard().GetFirmware().LacksFeature(12))
        return state;
    qvx_drive::MotionEngineCommander* drive = app->GetMotionEngineCommander();
    if (!drive)
        return state;
    if (drive->IsMotionEngineActive()) {
        state.enabled = true;
        state.checked = true;
        return state;
    }
    state.enabled = drive->CanStartMotionEngine();
    return state;
}

void CMainFrame::OnUpdateMotionEngine(CCmdUI* pCmdUI)
{
    try {
        const frame_rules::ItemState state = MotionEngineRule();
        pCmdUI->Enable(state.enabled);
        pCmdUI->SetCheck(state.checked ? 1 : 0);
    } catch (const std::exception&) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
    }
}

void CMainFrame::OnUpdateHelp(CCmdUI* pCmdUI)
{
    if (!m_helpTextsDone) {
        m_helpTextsDone = true;
        UpdateHelpMenuTexts();
    }
    pCmdUI->Enable(TRUE);
}

void CMainFrame::OnInitMenu(CMenu* pMenu)
{
    if (!pMenu)
        return;
    CMenu* drive = nullptr;
    for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        if (pMenu->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION) == "&Drive")
            drive = pMenu->GetSubMenu(i);
    }
    if (!drive)
        return;
    bool connected = false;
    try {
        connected = ConnectionStatus() != 0;
    } catch (const std::exception&) {
        connected = false;
    }
    // The connect item is known by its command.
    if (drive->GetMenuState(kConnectCommand, MF_BYCOMMAND) != UINT(-1))
        drive->ModifyMenu(kConnectCommand, MF_BYCOMMAND | MF_STRING, kConnectCommand,
                          connected ? "&Connection Settings" : "&Connect");
    const UINT first = drive->GetMenuItemID(0);
    if (m_enableAvailable && first == 32803) {
        drive->ModifyMenu(0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 32802, "&Enable");
    } else if (m_disableAvailable) {
        CKavelin300App* app = GetApp();
        const std::string text = app && app->IsHotKeyStop() ? "&Disable" : "&Disable (" + m_disableKeyText + ")";
        drive->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 32803, text);
    }
}
