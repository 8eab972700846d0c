#pragma once
// Update rules of commands: before a menu opens and when the program is idle,
// the frame builds one CCmdUI per menu item, toolbar button and status pane
// and routes it like the command itself (CN_UPDATE_COMMAND_UI); the first
// handler that takes it decides enable, check and text. A class maps its rules
// next to its commands:
//
//   BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
//     ON_COMMAND(32783, &CMainFrame::OnDisconnect)
//     ON_UPDATE_COMMAND_UI(32783, &CMainFrame::OnUpdateDisconnect)
//     ON_UPDATE_COMMAND_UI_RANGE(32919, 32928, &CMainFrame::OnUpdateTheme)
//   END_MESSAGE_MAP()
//
//   void CMainFrame::OnUpdateDisconnect(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bConnected); }
//
// An item whose rule nobody handles is enabled exactly when some target on
// the route handles the command itself.

#include <string>

#include "platform/ui/CmdTarget.h"

class CMenu;
class QAction;

constexpr UINT CN_COMMAND = 0;
constexpr UINT CN_UPDATE_COMMAND_UI = UINT(-1);

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;
    CCmdUI(const CCmdUI&) = delete;
    CCmdUI& operator=(const CCmdUI&) = delete;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr;      // the menu of a menu item
    CMenu* m_pSubMenu = nullptr;   // for a popup item: the popup (m_nID is its first item's id)
    QAction* m_pAction = nullptr;  // the item's or button's action

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const std::string& text);
    // The handler lets the rule go on along the route.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Routes the rule through target; with bDisableIfNoHndler, an item whose
    // rule no handler set is enabled exactly when the command has a handler.
    // TRUE when a rule handler took it.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// Whether the command would be enabled now by the rules along pTarget's route
// (a command without rule is enabled when it has a handler).
BOOL IsCommandEnabled(CCmdTarget* pTarget, UINT nID);

namespace msgmap_detail {
template <class T, class B>
BOOL CallUpdate(T& t, void (B::*f)(CCmdUI*), MsgArgs& a)
{
    auto* ui = reinterpret_cast<CCmdUI*>(a.lParam);
    ui->m_bContinueRouting = FALSE;
    (t.*f)(ui);
    return ui->m_bContinueRouting ? FALSE : TRUE;
}
}  // namespace msgmap_detail

#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
    ::MsgMapEntry{::MsgKind::Control, 0,       ::CN_UPDATE_COMMAND_UI,          UINT(id),                              \
                  UINT(id),           nullptr, QVX_THUNK(CallUpdate, memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn)                                                         \
    ::MsgMapEntry{::MsgKind::ControlRange,         0, ::CN_UPDATE_COMMAND_UI, UINT(idFirst), UINT(idLast), nullptr,    \
                  QVX_THUNK(CallUpdate, memberFxn)},
