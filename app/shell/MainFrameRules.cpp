/*
 * Answers F1 and works out the enabled state, check marks and texts of the frame's menu items.
 * OnUpdateRule looks up a rule by command id and evaluates it through RuleCondition, which reads
 * the frame's cached flags, the application or the drive. Drive access goes through Pellix, and a
 * failed call becomes an exception that the update and menu handlers here catch. The motion engine
 * item has a rule of its own, and OnInitMenu rewrites the Drive menu from the same availability
 * flags that the drive commands set.
 */
#include "app/shell/MainFrame.h"
#include "app/shell/MainFrameSupport.h"

using namespace main_frame;

// ---------------------------------------------------------------- F1

CWnd* CMainFrame::FocusWindow()
{
    return CWnd::GetFocus();
}

void CMainFrame::ShowHelpTopic(UINT topic)
{
    if (CKavelin300App* app = GetApp())
        app->ShowHelpContext(topic, topic, TRUE);
}

void CMainFrame::OnHelp()
{
    CWnd* focus = FocusWindow();
    // With the focus anywhere inside the help view, F1 does nothing. A null focus just skips the
    // loop.
    for (CWnd* w = focus; w; w = w->GetParent()) {
        if (dynamic_cast<CHtmlHelpView*>(w))
            return;
    }
    UINT topic = 737;
    // The two modal contexts come before the focus test, so a pane is not asked while one of them
    // is set.
    if (m_modalHelpContext == 180) {
        topic = 695;
    } else if (m_modalHelpContext == 1065) {
        topic = 691;
    } else {
        for (CDockablePane* pane :
             {static_cast<CDockablePane*>(m_pMotionPanel.get()), static_cast<CDockablePane*>(&m_wndDriveStatus),
              static_cast<CDockablePane*>(&m_wndCriticalEvents), static_cast<CDockablePane*>(&m_wndEventCounters)}) {
            // The motion panel's pointer may be null, hence the test. The first pane containing
            // the focus gets the command posted and the frame shows no topic itself.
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
    // Throws when the call fails, so a caller that must carry on needs its own catch, as in
    // OnInitMenu. Callers take 0 as not connected.
    qvx::com::ThrowIfFailed(Pellix().GetConnectionStatus(&status));
    return status;
}

IPellix& CMainFrame::Pellix()
{
    CKavelin300App* app = GetApp();
    // The application is asked on every call and may replace m_pellix, so use the returned
    // reference at once rather than keeping it. With no pointer at all this throws instead of
    // returning.
    if (app)
        app->GetPellix(m_pellix);
    if (!m_pellix)
        qvx::com::_com_issue_error(E_POINTER);
    return *m_pellix;
}

// Tells whether one condition of a rule holds. The id matters only for ItemShown and
// IsCurrentTheme. A missing application or model makes its condition false, while a failed drive
// read throws and leaves the decision to the caller.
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
        // This condition asks the drive each time it is evaluated, unlike the cached flags above.
        qvx::com::ThrowIfFailed(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
        return static_cast<int>(mode.CommandSourceControl) == 0;
    }
    case frame_rules::ModelAllowsGainSwitching: {
        // Gain switching is judged by the edited model, whereas MotionEngineStopped below uses the
        // model of drive values.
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
            // One item stands for three panes and counts as shown while at least one of them is
            // visible.
            return m_wndDriveStatus.IsVisible() || m_wndCriticalEvents.IsVisible() || m_wndEventCounters.IsVisible();
        default:
            return false;
        }
    case frame_rules::IsCurrentTheme:
        // m_theme is compared with the command id itself, so it has to hold the id of the chosen
        // theme's menu item.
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
        // Without a rule here the update passes on, so that another handler along the route can
        // set the item.
        pCmdUI->ContinueRouting();
        return;
    }
    try {
        const frame_rules::ItemState state =
            frame_rules::Evaluate(*rule, [this, pCmdUI](Condition c) { return RuleCondition(c, pCmdUI->m_nID); });
        pCmdUI->Enable(state.enabled);
        // A rule that does not set checks leaves the item's check mark as it was.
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
    // Runs before the connection test and before the firmware is read from the drive values model.
    manager->EnsureTransfer(9);
    // app needs no test here: a null one leaves manager null, which has already returned.
    if (ConnectionStatus() == 0 || !app->HasExclusiveAccess() ||
        model->GetControlBoard().GetFirmware().LacksFeature(12))
        return state;
    qvx_drive::MotionEngineCommander* drive = app->GetMotionEngineCommander();
    if (!drive)
        return state;
    // A running engine keeps its item enabled so that OnMotionEngineMode can switch it off;
    // CanStartMotionEngine is asked only when it is not active.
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
        // ConnectionStatus can throw from the rule. Both states are cleared so that an earlier
        // check mark does not remain.
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
    }
}

void CMainFrame::OnUpdateHelp(CCmdUI* pCmdUI)
{
    if (!m_helpTextsDone) {
        // Set before the call, so the texts are updated at most once, even if the update throws.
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
        // The Drive menu is found by its caption, ampersand included; a menu without that caption
        // is left unchanged.
        if (pMenu->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION) == "&Drive")
            drive = pMenu->GetSubMenu(i);
    }
    if (!drive)
        return;
    bool connected = false;
    try {
        connected = ConnectionStatus() != 0;
    } catch (const std::exception&) {
        // A status that cannot be read counts as not connected, so the menu still opens and offers
        // Connect.
        connected = false;
    }
    // The connect item is known by its command.
    if (drive->GetMenuState(kConnectCommand, MF_BYCOMMAND) != UINT(-1))
        drive->ModifyMenu(kConnectCommand, MF_BYCOMMAND | MF_STRING, kConnectCommand,
                          connected ? "&Connection Settings" : "&Connect");
    const UINT first = drive->GetMenuItemID(0);
    // The first item is replaced by position because its command changes too. After OnDisableDrive
    // has set m_enableAvailable, an item 32803 becomes 32802 with the Enable text.
    if (m_enableAvailable && first == 32803) {
        drive->ModifyMenu(0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 32802, "&Enable");
    } else if (m_disableAvailable) {
        CKavelin300App* app = GetApp();
        // The key is named only when pressing it would disable the drive, for example "&Disable
        // (F4)". When the key is set to stop motion the name is left out. A null application
        // counts as disable, as it does in OnHotKey.
        const std::string text = app && app->IsHotKeyStop() ? "&Disable" : "&Disable (" + m_disableKeyText + ")";
        drive->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 32803, text);
    }
}
