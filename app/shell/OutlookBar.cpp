/*
 * Handles commands as the navigation bar does, then passes unhandled notifications to the dock's
 * parent, unless that is this bar.
 */
#include "app/shell/OutlookBar.h"

BOOL COutlookBar::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (CNavigationBar::OnCmdMsg(nID, nCode, kind, args))
        return TRUE;
    if (kind != CmdKind::Notify)
        return FALSE;
    CWnd* frame = GetDock() ? CWnd::FromWidget(GetDock()->parentWidget()) : nullptr;
    return frame && frame != this ? frame->OnCmdMsg(nID, nCode, kind, args) : FALSE;
}
