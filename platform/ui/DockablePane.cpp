/*
 * Wraps a QDockWidget of a main window as a pane that can be docked, tabbed, split, floated and
 * hidden. The dock holds a content widget, which is the window attached to the pane object, and a
 * property on the dock leads back to the pane. Create must succeed first: before it there is no
 * dock, and the other operations do nothing or return an empty answer. Visibility changes are
 * reported through one callback, from ShowPane and from the dock's close button.
 */
#include "platform/ui/DockablePane.h"

#include <QDockWidget>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QVBoxLayout>

#include "platform/ui/CmdUI.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/Wnd.h"

namespace {

// The dock property that holds the pane's address; FromDock reads it and the destructor clears it.
const char* const kPaneProperty = "qvxDockablePane";

// Sees the dock's close button: the pane was hidden on purpose.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QObject* parent, std::function<void()> onClose) : QObject(parent), m_onClose(std::move(onClose)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            SafeCall("pane close", m_onClose);
        // The event is only observed. Returning false lets the dock go on and close.
        return false;
    }

private:
    std::function<void()> m_onClose;
};

Qt::DockWidgetArea AreaOf(DWORD align)
{
    // Exactly one area comes out: left is tested first, then top, then bottom. A mask with all
    // four bits gives left, and one with none gives right.
    if (align & CBRS_ALIGN_LEFT)
        return Qt::LeftDockWidgetArea;
    if (align & CBRS_ALIGN_TOP)
        return Qt::TopDockWidgetArea;
    if (align & CBRS_ALIGN_BOTTOM)
        return Qt::BottomDockWidgetArea;
    return Qt::RightDockWidgetArea;
}

Qt::DockWidgetAreas AreasOf(DWORD align)
{
    // Unlike AreaOf, this collects every requested side, and a mask without alignment bits allows
    // no area at all.
    Qt::DockWidgetAreas areas;
    if (align & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftDockWidgetArea;
    if (align & CBRS_ALIGN_TOP)
        areas |= Qt::TopDockWidgetArea;
    if (align & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightDockWidgetArea;
    if (align & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomDockWidgetArea;
    return areas;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDockablePane, CWnd)
END_MESSAGE_MAP()

CDockablePane::CDockablePane() = default;

CDockablePane::~CDockablePane()
{
    if (m_dock) {
        // The link is cleared before the dock is removed, so FromDock no longer returns a pane
        // that is being destroyed.
        m_dock->setProperty(kPaneProperty, QVariant());
        if (m_frame)
            m_frame->removeDockWidget(m_dock);
        delete m_dock.data();
    }
}

CDockablePane* CDockablePane::FromDock(const QDockWidget* dock)
{
    if (!dock)
        return nullptr;
    // A dock without the property yields 0 and so a null pane, which covers docks not made by this
    // class.
    return reinterpret_cast<CDockablePane*>(dock->property(kPaneProperty).value<quintptr>());
}

BOOL CDockablePane::Create(const std::string& title, QMainWindow* frame, const CRect& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle)
{
    if (m_dock || !frame)
        return FALSE;
    m_frame = frame;
    m_nID = static_cast<int>(nID);
    m_dock = new QDockWidget(Cp1252ToQString(title), frame);
    // QMainWindow identifies docks by object name when it saves and restores its layout, so ids
    // should differ within a frame.
    m_dock->setObjectName(QStringLiteral("Pane%1").arg(nID));
    m_dock->setProperty(kPaneProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable;
    if (bHasGripper)
        features |= QDockWidget::DockWidgetMovable;
    m_dock->setFeatures(features);
    m_content = new QWidget(m_dock);
    m_content->setObjectName(QStringLiteral("PaneContent"));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content->resize(rect.Width(), rect.Height());
    m_dock->setWidget(m_content);
    // The content is the pane's window; OnCreate makes the pane's controls.
    AttachWidget(m_content, false);
    CREATESTRUCT cs;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = dwStyle;
    cs.hwndParent = CWnd::FromWidget(frame);
    // WM_CREATE is sent before the dock joins the frame's layout, so a handler that refuses with
    // -1 leaves only the dock itself to delete.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        AbandonCreate();
        return FALSE;
    }
    // The watcher is a child of the dock and dies with it. It sees close events only; hiding
    // through ShowPane sends none, so the callback is not run twice. Here the callback runs before
    // Qt has hidden the dock.
    m_dock->installEventFilter(new CloseWatcher(m_dock, [this] {
        OnPressCloseButton();
        m_lastShown = false;
        if (m_onShow)
            m_onShow(false);
    }));
    frame->addDockWidget(AreaOf(dwStyle), m_dock);
    // Only the size across the docking edge is requested: a rectangle of 200 by 300 asks for a
    // width of 200 at the left or right, and a height of 300 at the top or bottom.
    frame->resizeDocks(
        {m_dock},
        {AreaOf(dwStyle) == Qt::LeftDockWidgetArea || AreaOf(dwStyle) == Qt::RightDockWidgetArea ? rect.Width()
                                                                                                 : rect.Height()},
        AreaOf(dwStyle) == Qt::LeftDockWidgetArea || AreaOf(dwStyle) == Qt::RightDockWidgetArea ? Qt::Horizontal
                                                                                                : Qt::Vertical);
    // Created shown, also in a frame that is already on the screen.
    m_dock->show();
    // The first showing is recorded without calling m_onShow.
    m_lastShown = true;
    return TRUE;
}

BOOL CDockablePane::Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle)
{
    // A missing parent, or one whose widget is not a QMainWindow, becomes a null frame, which the
    // other overload refuses.
    auto* frame = pParentWnd ? qobject_cast<QMainWindow*>(pParentWnd->GetWidget()) : nullptr;
    return Create(title, frame, rect, bHasGripper, nID, dwStyle);
}

void CDockablePane::AbandonCreate()
{
    // A failed creation leaves nothing behind.
    QDockWidget* dock = m_dock.data();
    // The members are cleared before the delete, so code run by the deletion finds a pane without
    // a dock, and Create can be called again.
    m_dock = nullptr;
    m_content = nullptr;
    m_frame = nullptr;
    delete dock;
}

BOOL CDockablePane::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    if (CWnd::OnCmdMsg(nID, nCode, kind, args))
        return TRUE;
    // Only plain commands (code 0) and command UI updates travel on to the frame; other
    // notifications end at the pane.
    if (kind != CmdKind::Command || (nCode != 0 && nCode != CN_UPDATE_COMMAND_UI))
        return FALSE;
    CWnd* frame = m_frame ? CWnd::FromWidget(m_frame) : nullptr;
    // The comparison with this keeps the pane from forwarding a message to itself without end.
    return frame && frame != this ? frame->OnCmdMsg(nID, nCode, kind, args) : FALSE;
}

void CDockablePane::SetWindowText(const std::string& title)
{
    if (m_dock)
        m_dock->setWindowTitle(Cp1252ToQString(title));
}

std::string CDockablePane::GetWindowText() const
{
    return m_dock ? QStringToCp1252(m_dock->windowTitle()) : std::string();
}

void CDockablePane::SetIcon(const QIcon& icon)
{
    if (m_dock)
        m_dock->setWindowIcon(icon);
}

void CDockablePane::EnableDocking(DWORD dwAlignment)
{
    if (m_dock)
        m_dock->setAllowedAreas(AreasOf(dwAlignment));
}

void CDockablePane::DockToFrame(DWORD dwAlignment)
{
    if (!m_dock)
        return;
    // An alignment of 0 keeps the dock's present area; a dock with no area goes to the right.
    const Qt::DockWidgetArea area = dwAlignment ? AreaOf(dwAlignment) : m_frame->dockWidgetArea(m_dock);
    m_dock->setFloating(false);
    m_frame->addDockWidget(area == Qt::NoDockWidgetArea ? Qt::RightDockWidgetArea : area, m_dock);
}

BOOL CDockablePane::AttachToTabWnd(CDockablePane* target)
{
    // Tabbing needs two different panes, both created, in the same frame.
    if (!m_dock || !target || !target->m_dock || target == this || target->m_frame != m_frame)
        return FALSE;
    m_frame->tabifyDockWidget(target->m_dock, m_dock);
    return TRUE;
}

BOOL CDockablePane::DockToWindow(CDockablePane* target, DWORD dwAlignment)
{
    if (!m_dock || !target || !target->m_dock || target == this || target->m_frame != m_frame)
        return FALSE;
    // Top and bottom stack the two panes vertically; anything else puts them side by side.
    const Qt::Orientation orientation =
        (dwAlignment & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) ? Qt::Vertical : Qt::Horizontal;
    m_dock->setFloating(false);
    // Qt splits a tabbed place inside the tab; the target's tab mates leave the
    // place for the split and return to it afterwards.
    const Qt::DockWidgetArea area = m_frame->dockWidgetArea(target->m_dock);
    QList<QDockWidget*> mates = m_frame->tabifiedDockWidgets(target->m_dock);
    // This pane may itself be one of the target's tab mates. It is taken out of the list so that
    // the last loop does not tab it onto the target again.
    mates.removeAll(m_dock);
    QDockWidget* front = target->m_dock->isVisible() ? target->m_dock.data() : nullptr;
    for (QDockWidget* d : mates) {
        if (d->isVisible())
            front = d;
        // Adding a mate to the area again takes it out of the target's tabs.
        m_frame->addDockWidget(area, d);
    }
    if (dwAlignment & (CBRS_ALIGN_BOTTOM | CBRS_ALIGN_RIGHT)) {
        // splitDockWidget puts its second dock to the right of or below the first, so the argument
        // order decides the side.
        m_frame->splitDockWidget(target->m_dock, m_dock, orientation);
    } else {
        // Above or left of the target: this pane takes the target's place first.
        m_frame->addDockWidget(area, m_dock);
        // For a pane docked on top, this pane is now the first dock and the target goes below it;
        // the mates are then tabbed back onto the target.
        m_frame->splitDockWidget(m_dock, target->m_dock, orientation);
    }
    for (QDockWidget* d : mates)
        m_frame->tabifyDockWidget(target->m_dock, d);
    if (front)
        front->raise();
    return TRUE;
}

BOOL CDockablePane::FloatPane(const CRect& rect)
{
    if (!m_dock)
        return FALSE;
    m_dock->setFloating(true);
    // An empty rectangle floats the pane with the geometry Qt gives it.
    if (!rect.IsRectEmpty())
        m_dock->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    return TRUE;
}

bool CDockablePane::IsFloating() const
{
    return m_dock && m_dock->isFloating();
}

DWORD CDockablePane::GetCurrentAlignment() const
{
    if (!m_dock || !m_frame)
        return 0;
    switch (m_frame->dockWidgetArea(m_dock)) {
    case Qt::LeftDockWidgetArea:
        return CBRS_ALIGN_LEFT;
    case Qt::TopDockWidgetArea:
        return CBRS_ALIGN_TOP;
    case Qt::RightDockWidgetArea:
        return CBRS_ALIGN_RIGHT;
    case Qt::BottomDockWidgetArea:
        return CBRS_ALIGN_BOTTOM;
    default:
        return 0;
    }
}

std::vector<CDockablePane*> CDockablePane::GetTabbedPanes() const
{
    // The list starts with the pane itself, so it is never empty; a floating or uncreated pane is
    // returned alone.
    std::vector<CDockablePane*> panes{const_cast<CDockablePane*>(this)};
    if (!m_dock || !m_frame)
        return panes;
    if (m_dock->isFloating())
        return panes;
    // Qt keeps a place in the tabs for a pane that floats off; it is not a mate.
    for (QDockWidget* d : m_frame->tabifiedDockWidgets(m_dock)) {
        CDockablePane* p = FromDock(d);
        if (p && !d->isFloating())
            panes.push_back(p);
    }
    return panes;
}

void CDockablePane::ShowPane(BOOL bShow, BOOL /*bDelay*/, BOOL bActivate)
{
    if (!m_dock)
        return;
    // Worked out before setVisible, which would hide the difference. The second test catches a
    // dock whose real state has drifted from the last recorded one: if Qt hid it while m_lastShown
    // is still true, showing it counts as a change.
    const bool changed = m_lastShown != bool(bShow) || m_dock->isHidden() == bool(bShow);
    m_dock->setVisible(bShow);
    if (bShow && bActivate)
        m_dock->raise();
    m_lastShown = bShow;
    if (changed && m_onShow)
        SafeCall("pane show", [&] { m_onShow(bShow); });
}

bool CDockablePane::IsVisible() const
{
    // isHidden reports only an explicit hide, so a pane in a frame that is not yet on the screen
    // counts as visible.
    return m_dock && !m_dock->isHidden();
}

bool CDockablePane::IsPaneOnTop() const
{
    return m_dock && m_dock->isVisible();
}

void CDockablePane::SetAutoHideMode(BOOL bMode, DWORD /*dwAlignment*/)
{
    m_autoHide = bMode;
    // Switching the mode on hides the pane and reports it like any other hiding; switching it off
    // only clears the flag and does not show the pane again.
    if (bMode)
        ShowPane(FALSE, FALSE, FALSE);
}
