/*
 * Applies update rules to the menu item or button behind a CCmdUI, and can tell whether a command
 * is enabled without touching either. DoUpdate sends the object itself along the command route,
 * where handlers call its virtual setters; if none called Enable, a second, probing pass decides
 * that state. CTestCmdUI overrides the setters to record the answer only.
 */
#include "platform/ui/CmdUI.h"

#include <QAction>

#include "platform/ui/Cp1252.h"
#include "platform/ui/Menu.h"

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnableChanged = TRUE;
    if (m_pSubMenu && m_pSubMenu->GetQMenu()) {
        m_pSubMenu->GetQMenu()->menuAction()->setEnabled(bOn);
        return;
    }
    if (m_pAction)
        m_pAction->setEnabled(bOn);
}

void CCmdUI::SetCheck(int nCheck)
{
    // A popup carries its first item's id, so that item's check must not land on the popup.
    if (!m_pAction || m_pSubMenu)
        return;
    if (nCheck != 0 && !m_pAction->isCheckable())
        m_pAction->setCheckable(true);
    m_pAction->setChecked(nCheck != 0);
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(const std::string& text)
{
    if (m_pAction && !m_pSubMenu)
        m_pAction->setText(Cp1252ToQString(text));
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Id 0 or a low word of 0xFFFF, as in 0xFFFFFFFF, is not routed and the item keeps its state.
    if (!pTarget || m_nID == 0 || (m_nID & 0xFFFF) == 0xFFFF)
        return TRUE;
    m_bEnableChanged = FALSE;
    MsgArgs args;
    args.lParam = reinterpret_cast<LPARAM>(this);
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, CmdKind::Command, args);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        MsgArgs probe;
        probe.probeOnly = true;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, CmdKind::Command, probe));
    }
    return handled;
}

namespace {

// Records what the rules decide without touching any item.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        // Without this flag DoUpdate would probe and overwrite the rule's decision.
        m_bEnableChanged = TRUE;
        enabled = bOn;
    }
    void SetCheck(int) override {}
    void SetText(const std::string&) override {}
    BOOL enabled = TRUE;
};

}  // namespace

BOOL IsCommandEnabled(CCmdTarget* pTarget, UINT nID)
{
    CTestCmdUI state;
    state.m_nID = nID;
    // With a null target or id 0 nothing is decided and the initial TRUE stands.
    state.DoUpdate(pTarget, TRUE);
    return state.enabled;
}
