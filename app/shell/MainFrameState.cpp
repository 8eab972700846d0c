/*
 * Carries out the main frame's own state changes: which commands and view switches are allowed,
 * the pending-apply flag, the look, the panes and toolbars, the window layout and the closing of
 * views. Most methods store a member and pass the change straight on to a bar, a menu or a pane.
 * Two flags link them: m_hidingGroup is raised by both methods that show or hide the status panes,
 * and m_motionPanelUnplaced passes from a layout reset to the next opening of the motion panel.
 * CloseViews works on the list OpenDocuments collects and picks by the name DocNameOf gives.
 */
#include "app/shell/MainFrame.h"
#include "app/shell/MainFrameSupport.h"

#include <QTimer>
#include <QWidget>

using namespace main_frame;

// ---------------------------------------------------------------- state

int CMainFrame::RunModal(CDialog& dialog, int helpContext)
{
    m_modalHelpContext = helpContext;
    // DoModal returns once the dialog is closed, so the context holds only while it is up and is 0
    // again before the caller sees the result.
    const int result = static_cast<int>(dialog.DoModal());
    m_modalHelpContext = 0;
    return result;
}

// Stores the flags without touching a button. PollDriveState overwrites them in pairs whenever the
// bridge or stop bit changes.
void CMainFrame::SetCommandAvailability(bool enable, bool disable, bool stop, bool motion)
{
    m_enableAvailable = enable;
    m_disableAvailable = disable;
    m_stopAvailable = stop;
    m_motionAvailable = motion;
}

// SetConnectionState sets both flags again at each call, true when connected and false when not,
// so values given here last only until the next status poll.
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
    // ToggleStatusPanes raises the same flag, so a call arriving while the group is being hidden
    // or toggled returns at once.
    if (m_hidingGroup)
        return;
    m_hidingGroup = true;
    for (CDockablePane* pane :
         {static_cast<CDockablePane*>(&m_wndDriveStatus), static_cast<CDockablePane*>(&m_wndCriticalEvents),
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
    // An unknown id falls back to the sixth look, so kLooks needs at least six entries. The id
    // stored below is that of the look found, not the one asked for.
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
    // The last menu is taken to be Help; a menu added after it would be searched for the two
    // commands instead.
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
        // The overlap is negative when the two lie apart. With the frame from 0 to 1000 and the
        // panel from 980 to 1220 it is 1000 - 980 = 20, below 40, so the panel is moved.
        const int overlapX = std::min(frame.right, rect.right) - std::max(frame.left, rect.left);
        const int overlapY = std::min(frame.bottom, rect.bottom) - std::max(frame.top, rect.top);
        if (m_motionPanelUnplaced || overlapX < 40 || overlapY < 40) {
            const int width = OpeningWidth(*panel, rect.Width() > 0 ? rect.Width() : 240);
            const int height = rect.Height() > 0 ? rect.Height() : 600;
            // The panel goes 20 from the frame's right edge, but never left of a frame too narrow
            // for it.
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
    // One visible pane is enough to hide all three; they are shown only when none is visible.
    const bool anyShown =
        m_wndDriveStatus.IsVisible() || m_wndCriticalEvents.IsVisible() || m_wndEventCounters.IsVisible();
    m_hidingGroup = true;
    for (CDockablePane* pane :
         {static_cast<CDockablePane*>(&m_wndCriticalEvents), static_cast<CDockablePane*>(&m_wndEventCounters),
          static_cast<CDockablePane*>(&m_wndDriveStatus)})
        ShowPane(pane, anyShown ? FALSE : TRUE, FALSE, pane == &m_wndDriveStatus ? TRUE : FALSE);
    m_hidingGroup = false;
}

void CMainFrame::ResetWindowLayout()
{
    if (!m_initialLayout.empty()) {
        LoadFrameState(m_initialLayout);
        // The next opening places a floating panel anew, even where it overlaps the frame enough.
        m_motionPanelUnplaced = true;
        SaveToolbarState();
        // The first layout has the browser's first width; its labels are
        // those of now (measured once the layout has taken its sizes).
        if (QWidget* window = GetWidget())
            QTimer::singleShot(0, window, [this] { FitSystemBrowser(); });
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
    // The documents come in a separate list, so closing one does not disturb this loop.
    for (CDocument* document : OpenDocuments(*app)) {
        if (!scopeOnly || DocNameOf(document) == "Scope")
            document->OnCloseDocument();
    }
}
