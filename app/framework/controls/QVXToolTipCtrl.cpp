#include "app/framework/controls/QVXToolTipCtrl.h"

BOOL CQVXToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (!CToolTipCtrl::Create(pParentWnd, dwStyle))
        return FALSE;
    m_tool = pParentWnd;
    return AddTool(pParentWnd, "Kavelin Error");
}

bool CQVXToolTipCtrl::RelayEvent(MSG* pMsg)
{
    if (!pMsg)
        return false;
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        break;
    default:
        return false;
    }
    if (!m_shown && m_tool) {
        UpdateTipText("Kavelin Error\n" + m_text, m_tool);
        m_lastToolId = m_tool->GetDlgCtrlID();
        m_shown = true;
    }
    CToolTipCtrl::RelayEvent(pMsg);
    return true;
}

void CQVXToolTipCtrl::Hide()
{
    m_shown = false;
    m_text.clear();
    if (m_tool)
        UpdateTipText("Kavelin Error", m_tool);
}
