/*
 * Routes the frame's commands and turns tree selections, tree clicks and tab menus into actions. A
 * command is offered to the active MDI child, then to the view openers unless the frame's own map
 * handles it, and last to the frame and the application. The two tree handlers share
 * m_treeItemSelectedByMouse so that one click posts one command. The two tab menu handlers share
 * m_showingTabMenu so that a menu already trimmed is not trimmed again.
 */
#include "app/shell/MainFrame.h"
#include "app/shell/MainFrameSupport.h"

using namespace main_frame;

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
        // The probe only asks whether the frame's map has a handler; nothing runs. If it has one,
        // control falls through to the normal routing below.
        probe.probeOnly = true;
        if (!CWnd::OnCmdMsg(nID, nCode, kind, probe)) {
            // A caller that is itself probing gets TRUE without a view being opened, so the
            // command counts as handled.
            if (!args.probeOnly)
                RunViewOpener(nID);
            return TRUE;
        }
    }
    return RouteToSelfAndApp(nID, nCode, kind, args);
}

void CMainFrame::PostCommand(UINT id)
{
    // Posted rather than sent, so the tree's notification handler returns before the command runs.
    PostMessage(WM_COMMAND, id, 0);
}

void CMainFrame::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_pTree)
        return;
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const HTREEITEM selected = m_pTree->GetSelectedItem();
    // Only a mouse selection is remembered. A keyboard selection clears it, so a later click on
    // that item still posts its command.
    m_treeItemSelectedByMouse = change != nullptr && change->action == TVC_BYMOUSE ? selected : nullptr;
    if (CWorkspaceObj* node = m_pTree->NodeOfItem(selected))
        PostCommand(static_cast<UINT>(CNavigationTree::CommandOf(*node)));
}

void CMainFrame::OnTreeClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_pTree)
        return;
    const DWORD pos = ::GetMessagePos();
    // The casts to short keep the sign of screen coordinates left of or above the primary monitor:
    // a low word of 0xFFF6 is -10, not 65526.
    CPoint point(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    m_pTree->ScreenToClient(&point);
    UINT flags = 0;
    const HTREEITEM item = m_pTree->HitTest(point, &flags);
    // One click asks for its page once: a click that selected the item
    // already did through the selection.
    const HTREEITEM justSelected = m_treeItemSelectedByMouse;
    // Cleared before the comparison, so it suppresses one click only; a second click on the same
    // item asks for its page again.
    m_treeItemSelectedByMouse = nullptr;
    if (item && item == justSelected)
        return;
    // A click on the item that was already selected brings no selection change, so its command is
    // posted here.
    if (item && item == m_pTree->GetSelectedItem() && (flags & TVHT_ONITEM)) {
        if (CWorkspaceObj* node = m_pTree->NodeOfItem(item))
            PostCommand(static_cast<UINT>(CNavigationTree::CommandOf(*node)));
    }
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnAutoApply()
{
    CKavelin300App* app = GetApp();
    // Without a connection or exclusive access the command switches auto apply off instead of
    // toggling it.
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
    // Any id other than 32891 acts on the command bar.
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
    // Climbs to the enclosing dock widget, or else to the outermost widget below the main window,
    // so that the pane's container is hidden and shown together with it.
    while (outer->parentWidget() && outer->parentWidget() != GetMainWindow() && !qobject_cast<QDockWidget*>(outer))
        outer = outer->parentWidget();
    outer->setVisible(!outer->isVisible());
}

bool CMainFrame::IsPaneWidgetShown(QWidget* widget) const
{
    // isVisibleTo leaves the main window's own visibility out, so the answer stays right while
    // that window is hidden.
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
    // 32904 arrives here and moves the tab to the previous group.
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
    // While this is set, OnShowPopupMenu leaves the popup alone; it has just been trimmed by the
    // items allowed for this tab.
    m_showingTabMenu = true;
    ShowPopupMenu(*popup, point);
    m_showingTabMenu = false;
    return TRUE;
}

void CMainFrame::TrimTabItems(CMenu& popup, DWORD allowed)
{
    // Pairs each command with its bit in the allowed mask. With allowed = 9 (8 + 1), 32902 and
    // 32903 stay while 32901 and 32904 are removed.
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
    // GetMenuState gives UINT(-1) for an id the menu lacks, so only popups holding the tab command
    // 32901 are trimmed, and not those directly under the frame's menu bar.
    if (pMenuPopup && !m_showingTabMenu && pMenuPopup->GetMenuState(32901, MF_BYCOMMAND) != UINT(-1) &&
        pMenuPopup->GetParentMenu() != GetMenu())
        TrimTabItems(*pMenuPopup, GetMDITabsContextMenuAllowedItems());
    return CMDIFrameWndEx::OnShowPopupMenu(pMenuPopup);
}
