/*
 * Shows the top-level items of a CMenu in the main window's menu bar. The bar shares the menu's
 * own actions, so their text and state follow without a rebuild; a changed list needs one, which
 * the change handler installed by CreateFromMenu performs.
 */
#include "platform/ui/MenuBar.h"

#include <QMainWindow>

#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/Menu.h"

CMenuBar::CMenuBar() = default;

CMenuBar::~CMenuBar()
{
    // The handler captures this, so it must not outlive the bar object.
    if (m_pMenu)
        m_pMenu->SetChangeHandler({});
}

BOOL CMenuBar::Create(CWnd* pParentWnd, DWORD, UINT nID)
{
    auto* main = pParentWnd ? qobject_cast<QMainWindow*>(pParentWnd->GetWidget()) : nullptr;
    if (!main || m_bar)
        return FALSE;
    m_bar = main->menuBar();
    m_bar->setObjectName(QStringLiteral("MenuBar%1").arg(nID));
    m_nID = nID;
    if (auto* frame = dynamic_cast<CMDIFrameWndEx*>(pParentWnd))
        CreateFromMenu(frame->GetMenu());
    return TRUE;
}

void CMenuBar::CreateFromMenu(CMenu* pMenu)
{
    if (m_pMenu && m_pMenu != pMenu)
        m_pMenu->SetChangeHandler({});
    m_pMenu = pMenu;
    if (m_pMenu)
        m_pMenu->SetChangeHandler([this] { Rebuild(); });
    Rebuild();
}

void CMenuBar::Rebuild()
{
    if (!m_bar)
        return;
    m_bar->clear();
    if (!m_pMenu || !m_pMenu->GetQMenu())
        return;
    for (QAction* a : m_pMenu->GetQMenu()->actions())
        m_bar->addAction(a);
}

void CMenuBar::ShowPane(BOOL bShow, BOOL, BOOL)
{
    if (m_bar)
        m_bar->setVisible(bShow);
}

bool CMenuBar::IsVisible() const
{
    // isHidden can be false while the main window itself is hidden, where isVisible would be
    // false.
    return m_bar && !m_bar->isHidden();
}
