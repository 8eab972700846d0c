/*
 * Implements the life cycle of a window object and its Qt widget, along with operations that act
 * on both. AttachWidget, SubclassWindow and UnsubclassWindow bind a handle, a widget and an object
 * through the window manager. DestroyWindow, the destructor and DetachAfterWidgetGone break that
 * bond, and a null m_hWnd marks an object that no longer has one. Lookups by handle or widget go
 * through the manager's tables, so a window must be registered to receive messages or be found as
 * a parent or control. The free functions at the end are thin handle-level entry points to the
 * same manager, plus mouse and keyboard state read from Qt.
 */
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DC.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowManager.h"

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// The member is a QPointer, so this turns null by itself once Qt deletes the widget, even while
// the handle is still set.
QWidget* CWnd::GetWidget() const
{
    return m_widget.data();
}

CWnd::~CWnd()
{
    // A null handle means DestroyWindow, a subclassing object or DetachAfterWidgetGone already
    // took the window away, so nothing is left to release.
    if (!m_hWnd)
        return;
    // The derived parts are gone: no messages any more, only the teardown.
    GetTimerService().KillWindowTimers(m_hWnd);
    CWindowManager::Instance().Unregister(m_hWnd);
    m_hWnd = nullptr;
    if (m_ownsWidget && m_widget) {
        QWidget* w = m_widget.data();
        // Cleared before hide(), so events raised by hiding find no widget through this object.
        m_widget = nullptr;
        w->hide();
        // Controls of the widget lose their windows now; the widget itself goes
        // once control returns to the event loop (it may be inside its own signal).
        for (QWidget* child : w->findChildren<QWidget*>()) {
            // The handle is unregistered before the detach, because DetachAfterWidgetGone clears
            // it and may delete the object. That object's destructor then sees a null handle and
            // returns at once.
            if (CWnd* c = CWindowManager::Instance().FromWidgetExact(child)) {
                GetTimerService().KillWindowTimers(c->m_hWnd);
                CWindowManager::Instance().Unregister(c->m_hWnd);
                c->DetachAfterWidgetGone();
            }
        }
        w->deleteLater();
    }
}

// Asks only for an existing manager, so a lookup before the first window yields null instead of
// creating the manager, possibly on the wrong thread.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    CWindowManager* m = CWindowManager::Existing();
    return m ? m->FromHandle(hWnd) : nullptr;
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    CWindowManager* m = CWindowManager::Existing();
    return m ? m->FromWidgetOrAncestor(widget) : nullptr;
}

HWND CWnd::AttachWidget(QWidget* widget, bool ownsWidget, bool autoDelete)
{
    if (m_hWnd || !widget)
        return nullptr;
    m_widget = widget;
    m_ownsWidget = ownsWidget;
    m_autoDelete = autoDelete;
    m_hWnd = CWindowManager::Instance().Register(this, widget);
    // Runs last, so overrides of OnAttached can already use the handle and the widget.
    OnAttached();
    return m_hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    CWnd* old = FromHandle(hWnd);
    // The handle must belong to a different live object, and this object must not hold a window
    // yet.
    if (!old || old == this || m_hWnd)
        return FALSE;
    m_hWnd = hWnd;
    m_widget = old->m_widget;
    m_ownsWidget = old->m_ownsWidget;
    m_nID = old->m_nID;
    m_dwStyle = old->m_dwStyle;
    CWindowManager::Instance().Rebind(hWnd, this);
    // The old object is emptied before its possible deletion. Otherwise its destructor would
    // unregister the handle that now belongs to this object and, if it owned the widget, schedule
    // that for deletion.
    old->m_hWnd = nullptr;
    old->m_widget = nullptr;
    old->m_ownsWidget = false;
    if (old->m_autoDelete)
        delete old;
    // The lifetime of this object stays with the code that created it, whatever the replaced
    // wrapper did.
    m_autoDelete = false;
    OnAttached();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    CWnd* item = pParent->GetDlgItem(static_cast<int>(nID));
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    const HWND h = m_hWnd;
    // A plain window keeps the widget registered; what the control class added ends.
    auto* plain = new CWnd();
    plain->m_hWnd = h;
    plain->m_widget = m_widget;
    plain->m_ownsWidget = m_ownsWidget;
    // No caller gets a pointer to this wrapper, so it has to be deleted along with its window.
    plain->m_autoDelete = true;
    plain->m_nID = m_nID;
    plain->m_dwStyle = m_dwStyle;
    CWindowManager::Instance().Rebind(h, plain);
    m_hWnd = nullptr;
    m_widget = nullptr;
    m_ownsWidget = false;
    return h;
}

void CWnd::DetachAfterWidgetGone()
{
    m_hWnd = nullptr;
    m_widget = nullptr;
    m_ownsWidget = false;
    if (m_autoDelete)
        delete this;
}

// Works in passes: WM_DESTROY goes to this window and then its descendants while all are still
// registered, then every handle is unregistered, and last the objects are finished off. Handles
// are collected rather than pointers, since a handler may destroy one of the windows; each is
// looked up again before use.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd || !m_widget)
        return FALSE;
    CWindowManager& mgr = CWindowManager::Instance();
    QWidget* widget = m_widget.data();
    std::vector<HWND> handles{m_hWnd};
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (CWnd* c = mgr.FromWidgetExact(child))
            handles.push_back(c->m_hWnd);
    }
    for (HWND h : handles) {
        if (CWnd* w = mgr.FromHandle(h))
            w->SendMessage(WM_DESTROY);
    }
    std::vector<CWnd*> windows;
    for (HWND h : handles) {
        GetTimerService().KillWindowTimers(h);
        if (CWnd* w = mgr.FromHandle(h)) {
            mgr.Unregister(h);
            w->m_hWnd = nullptr;
            w->m_widget = nullptr;
            w->m_ownsWidget = false;
            windows.push_back(w);
        }
    }
    widget->hide();
    widget->deleteLater();
    // Children first, this window last: PostNcDestroy may delete the object.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        CWnd* w = *it;
        if (w->m_autoDelete) {
            delete w;
        } else {
            SafeCall("PostNcDestroy", [&] { w->PostNcDestroy(); });
        }
    }
    return TRUE;
}

BOOL CWnd::CreateControlWindow(QWidget* widget, DWORD style, const CRect& rect, UINT nID)
{
    if (!widget)
        return FALSE;
    m_nID = static_cast<int>(nID);
    m_dwStyle = style;
    // Geometry, visibility and enabled state are applied before attaching, so OnAttached finds the
    // control in its initial state.
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    widget->setVisible((style & WS_VISIBLE) != 0);
    widget->setEnabled((style & WS_DISABLED) == 0);
    return AttachWidget(widget, true) ? TRUE : FALSE;
}

int CWnd::SetDlgCtrlID(int nID)
{
    const int old = m_nID;
    m_nID = nID;
    return old;
}

DWORD CWnd::GetStyle() const
{
    // The stored visible and disabled bits are dropped and read from the widget, which may have
    // changed since. isHidden() ignores the ancestors, so a shown control in a hidden dialog still
    // reports WS_VISIBLE; isEnabled() does not, so a disabled parent yields WS_DISABLED.
    DWORD style = m_dwStyle & ~(WS_VISIBLE | WS_DISABLED | NOT_WS_VISIBLE);
    if (m_widget) {
        if (!m_widget->isHidden())
            style |= WS_VISIBLE;
        if (!m_widget->isEnabled())
            style |= WS_DISABLED;
    }
    return style;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add)
{
    const DWORD before = m_dwStyle;
    // A bit in both masks ends up set, and the widget calls below follow the same order. The
    // result compares stored bits only, so it can be FALSE although the widget changed.
    m_dwStyle = (m_dwStyle & ~remove) | add;
    if (m_widget) {
        if (remove & WS_DISABLED)
            m_widget->setEnabled(true);
        if (add & WS_DISABLED)
            m_widget->setEnabled(false);
        if (remove & WS_VISIBLE)
            m_widget->hide();
        if (add & WS_VISIBLE)
            m_widget->show();
    }
    return before != m_dwStyle;
}

CWnd* CWnd::GetParent() const
{
    if (!m_widget || !m_widget->parentWidget())
        return nullptr;
    // The lookup climbs, so plain Qt containers without a window object are skipped.
    return FromWidget(m_widget->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pNewParent)
{
    CWnd* old = GetParent();
    if (!m_widget)
        return nullptr;
    // Qt hides a widget when its parent changes, so the state is noted first and restored
    // afterwards.
    const bool visible = !m_widget->isHidden();
    m_widget->setParent(pNewParent ? pNewParent->GetWidget() : nullptr, m_widget->windowFlags());
    if (visible)
        m_widget->show();
    return old;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_widget)
        return nullptr;
    return FromWidget(m_widget->window());
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return pWnd && m_widget && pWnd->m_widget && m_widget->isAncestorOf(pWnd->m_widget);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    if (!m_widget)
        return nullptr;
    CWindowManager* mgr = CWindowManager::Existing();
    if (!mgr)
        return nullptr;
    // Looks at direct children only, and the first match wins when ids repeat.
    for (QObject* child : m_widget->children()) {
        if (!child->isWidgetType())
            continue;
        CWnd* c = mgr->FromWidgetExact(child);
        if (c && c->m_nID == nID)
            return c;
    }
    return nullptr;
}

// ---- data exchange ----

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        // The first failing item ends the exchange; nothing here undoes transfers made before it.
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- timers, message boxes, balloons, cursor ----

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    if (!m_hWnd)
        return 0;
    return GetTimerService().SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return m_hWnd ? GetTimerService().KillTimer(m_hWnd, nIDEvent) : FALSE;
}

int CWnd::MessageBox(const std::string& text, const char* caption, UINT nType)
{
    return GetMessageBoxService().Show(this, text, caption ? caption : "Error", nType);
}

BOOL CWnd::ShowBalloonTip(const std::string& title, const std::string& text, int icon)
{
    if (!m_widget)
        return FALSE;
    // Recorded even when the widget is not visible and no tip appears. The flag stays set until
    // HideBalloonTip, also after Qt has closed the tip itself.
    m_balloon = BalloonTip{true, title, text, icon};
    const QString shown = title.empty()
                              ? Cp1252ToQString(text)
                              : QStringLiteral("<b>%1</b><br>%2")
                                    .arg(Cp1252ToQString(title).toHtmlEscaped(), Cp1252ToQString(text).toHtmlEscaped());
    if (m_widget->isVisible()) {
        // Anchored at the middle of the bottom edge: a 200 by 20 widget gives the local point
        // (100, 20).
        QToolTip::showText(m_widget->mapToGlobal(QPoint(m_widget->width() / 2, m_widget->height())), shown, m_widget);
    }
    return TRUE;
}

BOOL CWnd::HideBalloonTip()
{
    // Qt has one tooltip for the whole application, so without this check another widget's tip
    // could be closed.
    if (!m_balloon.visible)
        return FALSE;
    m_balloon.visible = false;
    QToolTip::hideText();
    return TRUE;
}

void CWnd::BeginWaitCursor()
{
    CWaitCursor::Begin();
}
void CWnd::EndWaitCursor()
{
    CWaitCursor::End();
}

// ---- handle-level calls ----

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowManager* mgr = CWindowManager::Existing();
    return mgr && mgr->Post(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    // An unknown handle gives 0, which the caller cannot tell from a handler that returned 0.
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hWnd)
{
    CWindowManager* mgr = CWindowManager::Existing();
    return mgr && mgr->IsLive(hWnd) ? TRUE : FALSE;
}

UINT RegisterWindowMessage(const std::string& name)
{
    // Unlike its neighbours this creates the manager when there is none, so a first call has to
    // come from the UI thread.
    return CWindowManager::Instance().RegisterMessage(name);
}

DWORD GetMessagePos()
{
    CWindowManager* mgr = CWindowManager::Existing();
    return mgr ? mgr->LastMousePosition() : 0;
}

BOOL ReleaseCapture()
{
    CWindowManager* mgr = CWindowManager::Existing();
    if (!mgr)
        return FALSE;
    mgr->SetCapture(nullptr);
    return TRUE;
}

SHORT GetKeyState(int nVirtKey)
{
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    switch (static_cast<UINT>(nVirtKey)) {
    case VK_SHIFT:
        down = mods & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = mods & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = mods & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = buttons & Qt::MiddleButton;
        break;
    default:
        break;
    }
    // As a signed 16-bit value 0x8000 is -32768, so callers can test for a negative result.
    return down ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetCursorPos(CPoint* pPoint)
{
    if (!pPoint)
        return FALSE;
    const QPoint p = QCursor::pos();
    *pPoint = CPoint(p.x(), p.y());
    return TRUE;
}
