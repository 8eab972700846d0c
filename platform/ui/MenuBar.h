#pragma once
// The frame's menu bar: shows the popups of a menu (usually the frame's
// own) and follows changes to its list of top-level items.

#include <QMenuBar>
#include <QPointer>

#include "platform/ui/UiDefs.h"

class CMenu;
class CWnd;

constexpr UINT AFX_IDW_MENUBAR = 0xE806;  // 59398

class CMenuBar {
public:
    CMenuBar();
    ~CMenuBar();
    CMenuBar(const CMenuBar&) = delete;
    CMenuBar& operator=(const CMenuBar&) = delete;

    // The menu bar of a frame window; it shows the frame's menu.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0, UINT nID = AFX_IDW_MENUBAR);
    void CreateFromMenu(CMenu* pMenu);
    CMenu* GetMenu() const { return m_pMenu; }
    QMenuBar* GetMenuBar() const { return m_bar.data(); }
    UINT GetDlgCtrlID() const { return m_nID; }

    void ShowPane(BOOL bShow, BOOL bDelay = FALSE, BOOL bActivate = FALSE);
    bool IsVisible() const;

private:
    void Rebuild();

    QPointer<QMenuBar> m_bar;
    CMenu* m_pMenu = nullptr;
    UINT m_nID = AFX_IDW_MENUBAR;
};
