#pragma once
// A push button that drops a menu under itself. The chosen command id is kept
// in m_nMenuResult and the parent then gets BN_CLICKED from the button; a menu
// closed without a choice sends nothing. The menu is shown through the popup
// menu service (tests script the choice).

#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"

class CMFCMenuButton : public CMFCButton {
public:
    HMENU m_hMenu = nullptr;  // the menu to drop (a CMenu's GetSafeHmenu)
    int m_nMenuResult = 0;
    BOOL m_bRightArrow = FALSE;  // drop beside the button instead of under it
    BOOL m_bStayPressed = FALSE;
    BOOL m_bOSMenu = TRUE;
    BOOL m_bDefaultClick = FALSE;  // unused: every click drops the menu

protected:
    // The button's own click: drop the menu first, pass BN_CLICKED on only
    // when an item was chosen.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
