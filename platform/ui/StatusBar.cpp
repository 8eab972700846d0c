/*
 * Holds a vector of pane records and mirrors each one into a QLabel inside a QStatusBar. Setters
 * change the record first and then push it to the label: ApplyLook handles frame, width and
 * colours, ApplyText handles text and tool tip, and Rebuild lays the labels out again when the set
 * of panes or a stretch bit changes. Create must succeed before SetIndicators, which replaces all
 * panes. On idle, IdleUpdateAll walks a shared list of live bars and lets each owner window update
 * its panes through CStatusCmdUI.
 */
#include "platform/ui/StatusBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <algorithm>

#include "platform/ui/CmdUI.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/Wnd.h"

namespace {

constexpr int kPaneMargin = 3;  // text inset on each side of a pane

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

bool IsDefaultColor(COLORREF c)
{
    return c == CLR_DEFAULT || c == COLORREF(-1);
}

// The bars that exist now, entered by the constructor and taken out by the destructor. As a
// function-local static the list is built on first use, so it is ready even for a bar that is
// itself a global object, and it is destroyed after that bar.
std::vector<CStatusBar*>& LiveStatusBars()
{
    static std::vector<CStatusBar*> bars;
    return bars;
}

// Turns one command update into calls on one pane. The pane is addressed by m_nIndex and not by
// id, because several panes may share an id.
class CStatusCmdUI : public CCmdUI {
public:
    explicit CStatusCmdUI(CStatusBar& bar) : m_bar(bar) {}
    void Enable(BOOL bOn) override
    {
        // This override does not call the base Enable, so it has to set the flag itself.
        m_bEnableChanged = TRUE;
        m_bar.EnablePane(static_cast<int>(m_nIndex), bOn != FALSE);
    }
    void SetCheck(int nCheck) override
    {
        const int i = static_cast<int>(m_nIndex);
        const UINT style = m_bar.GetPaneStyle(i);
        const UINT wanted = nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        // The update runs on every idle pass, and setting a style applies the look and text again,
        // so an unchanged style is skipped. Checking a pane with style 0x0100 gives 0x0300;
        // unchecking it gives 0x0100 again.
        if (wanted != style)
            m_bar.SetPaneStyle(i, wanted);
    }
    void SetText(const std::string& text) override { m_bar.SetPaneText(static_cast<int>(m_nIndex), text); }

private:
    CStatusBar& m_bar;
};

}  // namespace

CStatusBar::CStatusBar()
{
    LiveStatusBars().push_back(this);
}

CStatusBar::~CStatusBar()
{
    auto& bars = LiveStatusBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    // A widget with a parent belongs to that parent and must not be deleted here. If the parent
    // has already destroyed it, the QPointer is null and nothing happens.
    if (m_bar && !m_bar->parent())
        delete m_bar.data();
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    if (!Create(pParentWnd->GetWidget(), nID))
        return FALSE;
    SetOwner(pParentWnd);
    // The main window takes ownership of the bar and places it in its layout. For other windows
    // the bar stays a plain child widget.
    if (auto* main = qobject_cast<QMainWindow*>(pParentWnd->GetWidget()))
        main->setStatusBar(m_bar);
    return TRUE;
}

void CStatusBar::SetOwner(CWnd* pOwner)
{
    // The handle is kept instead of the pointer, and GetOwner looks the window up again on each
    // call.
    m_owner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
}

CWnd* CStatusBar::GetOwner() const
{
    return m_owner ? CWnd::FromHandle(m_owner) : nullptr;
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        // A new object for each pane keeps the flags set during one pane's update from reaching
        // the next.
        CStatusCmdUI ui(*this);
        ui.m_nID = m_panes[i].id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nIndexMax = static_cast<UINT>(GetCount());
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CStatusBar::IdleUpdateAll()
{
    // An update handler may create or destroy bars, which would invalidate iterators into the live
    // list. The loop therefore runs over a copy and looks each pointer up in the live list before
    // using it.
    const std::vector<CStatusBar*> bars = LiveStatusBars();
    for (CStatusBar* bar : bars) {
        if (std::find(LiveStatusBars().begin(), LiveStatusBars().end(), bar) == LiveStatusBars().end())
            continue;
        CWnd* owner = bar->GetOwner();
        if (owner && bar->m_bar && !bar->m_bar->isHidden())
            bar->OnUpdateCmdUI(owner, TRUE);
    }
}

CStatusBar* CStatusBar::FromOwner(const CWnd* pOwner)
{
    // A bar without an owner holds a null handle, so a window without a handle has to be turned
    // away here or it would match such a bar.
    if (!pOwner || !pOwner->GetSafeHwnd())
        return nullptr;
    for (CStatusBar* bar : LiveStatusBars()) {
        if (bar->m_owner == pOwner->GetSafeHwnd())
            return bar;
    }
    return nullptr;
}

BOOL CStatusBar::SetMessageText(const std::string& text)
{
    const int index = CommandToIndex(ID_SEPARATOR);
    return index >= 0 && SetPaneText(index, text);
}

void CStatusBar::ShowPane(BOOL bShow, BOOL, BOOL)
{
    if (m_bar)
        m_bar->setVisible(bShow);
}

bool CStatusBar::IsVisible() const
{
    // isHidden looks at the bar's own setting, so the result can be true while the frame around it
    // is not on screen yet.
    return m_bar && !m_bar->isHidden();
}

BOOL CStatusBar::Create(QWidget* parent, UINT nID)
{
    if (m_bar)
        return FALSE;
    m_bar = new QStatusBar(parent);
    m_bar->setObjectName(QStringLiteral("StatusBar%1").arg(nID));
    m_bar->setSizeGripEnabled(true);
    m_nID = nID;
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    // A count of 0 is valid, even with null ids, and leaves the bar without panes.
    if (!m_bar || count < 0 || (count > 0 && !ids))
        return FALSE;
    // The records hold plain pointers, so the old labels are deleted before the records go;
    // otherwise they would stay in the bar.
    for (Pane& p : m_panes)
        delete p.label;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        if (pane.id != ID_SEPARATOR) {
            AfxLoadString(pane.id, pane.text);
            // The width is measured once, from the initial text. A later SetPaneText does not
            // widen the pane.
            pane.width = TextWidth(pane.text);
        }
        m_panes.push_back(std::move(pane));
    }
    // The first pane is the message pane unless told otherwise.
    if (!m_panes.empty() && m_panes.front().id == ID_SEPARATOR) {
        // Only a separator in first place stretches. One further on keeps the normal style and
        // width 0, so its label is just margins and frame.
        m_panes.front().style = SBPS_NOBORDERS | SBPS_STRETCH;
    }
    Rebuild();
    return TRUE;
}

void CStatusBar::Rebuild()
{
    // All labels leave the bar before the first is added back. addWidget appends, so adding them
    // in vector order to an emptied bar makes the order on screen match the indexes.
    for (Pane& p : m_panes) {
        if (!p.label) {
            p.label = new QLabel(m_bar);
            p.label->setTextFormat(Qt::PlainText);
            p.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            p.label->setMargin(kPaneMargin);
            p.label->setObjectName(QStringLiteral("Pane%1").arg(p.id));
        }
        m_bar->removeWidget(p.label);
    }
    for (Pane& p : m_panes) {
        m_bar->addWidget(p.label, (p.style & SBPS_STRETCH) ? 1 : 0);
        // removeWidget hid the label, so it has to be shown again.
        p.label->show();
        ApplyLook(p);
        ApplyText(p);
    }
}

void CStatusBar::ApplyLook(Pane& p)
{
    QLabel* l = p.label;
    if (!l)
        return;
    l->setFrameShape((p.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel);
    l->setFrameShadow((p.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken);
    // The frame shape is set before this because frameWidth depends on it. A text width of 40 with
    // a frame of 1 gives 40 + 6 + 2 = 48.
    const int cx = p.width + 2 * kPaneMargin + 2 * l->frameWidth();
    if (p.style & SBPS_STRETCH) {
        l->setMinimumWidth(cx);
        // Lifts the upper limit that setFixedWidth left if the pane was not stretched before.
        l->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        l->setFixedWidth(cx);
    }
    // Starting from the bar's palette each time makes a colour that was set back to default
    // disappear from the label.
    QPalette pal = m_bar->palette();
    l->setAutoFillBackground(!IsDefaultColor(p.back));
    if (!IsDefaultColor(p.back))
        pal.setColor(QPalette::Window, ToQColor(p.back));
    if (!IsDefaultColor(p.fore))
        pal.setColor(QPalette::WindowText, ToQColor(p.fore));
    l->setPalette(pal);
}

void CStatusBar::ApplyText(Pane& p)
{
    if (!p.label)
        return;
    p.label->setText((p.style & SBPS_DISABLED) ? QString() : Cp1252ToQString(p.text));
    p.label->setToolTip(Cp1252ToQString(p.tip));
}

int CStatusBar::TextWidth(const std::string& text) const
{
    const QFontMetrics fm(m_bar ? m_bar->font() : QFont());
    return fm.horizontalAdvance(Cp1252ToQString(text));
}

int CStatusBar::CommandToIndex(UINT nID) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[i].id == nID)
            return i;
    }
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return Valid(index) ? m_panes[index].id : 0;
}

void CStatusBar::SetPaneInfo(int index, UINT nID, UINT nStyle, int cxWidth)
{
    if (!Valid(index))
        return;
    Pane& p = m_panes[index];
    // The stretch factor is passed to addWidget, so a change of that bit needs a full Rebuild;
    // everything else can be applied to the existing label.
    const bool relayout = (p.style & SBPS_STRETCH) != (nStyle & SBPS_STRETCH);
    p.id = nID;
    p.style = nStyle;
    p.width = cxWidth < 0 ? 0 : cxWidth;
    if (relayout) {
        Rebuild();
    } else {
        ApplyLook(p);
        ApplyText(p);
    }
}

void CStatusBar::GetPaneInfo(int index, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (!Valid(index)) {
        nID = 0;
        nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& p = m_panes[index];
    nID = p.id;
    nStyle = p.style;
    cxWidth = p.width;
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return Valid(index) ? m_panes[index].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT nStyle)
{
    if (!Valid(index))
        return;
    SetPaneInfo(index, m_panes[index].id, nStyle, m_panes[index].width);
}

int CStatusBar::GetPaneWidth(int index) const
{
    return Valid(index) ? m_panes[index].width : 0;
}

void CStatusBar::SetPaneWidth(int index, int cx)
{
    if (!Valid(index))
        return;
    SetPaneInfo(index, m_panes[index].id, m_panes[index].style, cx);
}

BOOL CStatusBar::SetPaneText(int index, const std::string& text, BOOL bUpdate)
{
    if (!Valid(index))
        return FALSE;
    Pane& p = m_panes[index];
    p.text = text;
    ApplyText(p);
    if (bUpdate && p.label)
        p.label->update();
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const
{
    return Valid(index) ? m_panes[index].text : std::string();
}

void CStatusBar::SetTipText(int index, const std::string& tip)
{
    if (!Valid(index))
        return;
    m_panes[index].tip = tip;
    ApplyText(m_panes[index]);
}

std::string CStatusBar::GetTipText(int index) const
{
    return Valid(index) ? m_panes[index].tip : std::string();
}

void CStatusBar::SetPaneBackgroundColor(int index, COLORREF color, BOOL bUpdate)
{
    if (!Valid(index))
        return;
    Pane& p = m_panes[index];
    // Both spellings of the default colour are stored as CLR_DEFAULT, so the getter returns a
    // single value for it.
    p.back = IsDefaultColor(color) ? CLR_DEFAULT : color;
    ApplyLook(p);
    if (bUpdate && p.label)
        p.label->update();
}

COLORREF CStatusBar::GetPaneBackgroundColor(int index) const
{
    return Valid(index) ? m_panes[index].back : CLR_DEFAULT;
}

void CStatusBar::SetPaneTextColor(int index, COLORREF color, BOOL bUpdate)
{
    if (!Valid(index))
        return;
    Pane& p = m_panes[index];
    p.fore = IsDefaultColor(color) ? CLR_DEFAULT : color;
    ApplyLook(p);
    if (bUpdate && p.label)
        p.label->update();
}

COLORREF CStatusBar::GetPaneTextColor(int index) const
{
    return Valid(index) ? m_panes[index].fore : CLR_DEFAULT;
}

void CStatusBar::EnablePane(int index, bool enable)
{
    if (!Valid(index))
        return;
    Pane& p = m_panes[index];
    const UINT style = enable ? (p.style & ~SBPS_DISABLED) : (p.style | SBPS_DISABLED);
    // Leaves the label alone when the state is the same, which is the usual case on idle. On a
    // change only the text is applied, since the look does not depend on SBPS_DISABLED.
    if (style == p.style)
        return;
    p.style = style;
    ApplyText(p);
}

bool CStatusBar::IsPaneEnabled(int index) const
{
    return Valid(index) && !(m_panes[index].style & SBPS_DISABLED);
}

std::string CStatusBar::GetShownText(int index) const
{
    if (!Valid(index) || !m_panes[index].label)
        return {};
    return QStringToCp1252(m_panes[index].label->text());
}
