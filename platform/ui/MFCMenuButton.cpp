/*
 * Settles the menu choice before the parent hears of the click: returning TRUE ends the
 * notification here, FALSE lets it go on.
 */
#include "platform/ui/MFCMenuButton.h"

#include <QWidget>

BOOL CMFCMenuButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        return CMFCButton::OnChildNotify(message, wParam, lParam, pResult);
    }
    // Cleared first, so a click without a menu does not leave the previous choice behind.
    m_nMenuResult = 0;
    CMenu* menu = CMenu::FromHandle(m_hMenu);
    if (!menu || !GetWidget())
        return TRUE;
    CRect r;
    GetWindowRect(&r);
    const CPoint at = m_bRightArrow ? CPoint(r.right, r.top) : CPoint(r.left, r.bottom);
    m_nMenuResult = static_cast<int>(menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, at.x, at.y, this));
    // Dismissed: the parent hears nothing of this click.
    return m_nMenuResult == 0 ? TRUE : FALSE;
}
