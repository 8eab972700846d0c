/*
 * Carries Win32-style window calls over to the QWidget in m_widget; the calls that need the widget
 * check it first and otherwise do nothing or return a plain default. Rectangles are built as left
 * + width and top + height, so right and bottom are exclusive, one more than QRect::right() and
 * bottom() give. The rectangle conversions rest on the point conversions. Capture is kept by the
 * window manager, while focus and hit testing ask QApplication. SetRedraw and LockWindowUpdate
 * drive the same updates switch of the widget, but only the lock remembers its state in
 * m_updateLocked.
 */
#include "platform/ui/Wnd.h"

// The window's state and geometry: enabling, showing, position and size,
// placement, font, capture, focus and painting.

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

// ---- state and geometry ----

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_widget)
        return FALSE;
    // Read before the change, because the result is the former state. isEnabled() also counts a
    // disabled parent, so a child in a disabled dialog reports TRUE here.
    const BOOL wasDisabled = !m_widget->isEnabled();
    m_widget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_widget && m_widget->isEnabled();
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_widget)
        return FALSE;
    // isHidden() is the widget's own state: a child shown inside a hidden parent still counts as
    // visible here, while IsWindowVisible() answers FALSE for it.
    const BOOL wasVisible = !m_widget->isHidden();
    switch (nCmdShow) {
    case SW_HIDE:
        m_widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        m_widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        m_widget->showMaximized();
        break;
    case SW_RESTORE:
        m_widget->showNormal();
        break;
    default:
        m_widget->show();
        // Only a top-level window comes to the front. activateWindow() on a child would activate
        // the window around it, and the two excluded commands ask for showing without activation.
        if (m_widget->isWindow() && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) {
            m_widget->raise();
            m_widget->activateWindow();
        }
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_widget && m_widget->isVisible();
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL)
{
    if (!m_widget)
        return;
    // move() places the outer frame of a window, where setGeometry() would place the area inside
    // the frame. A child has no frame, so one call sets both.
    if (m_widget->isWindow()) {
        m_widget->move(x, y);
        m_widget->resize(cx, cy);
    } else {
        m_widget->setGeometry(x, y, cx, cy);
    }
}

void CWnd::MoveWindow(const CRect& rect, BOOL bRepaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_widget)
        return FALSE;
    // Position, size and stacking apply unless a flag forbids them. SWP_NOMOVE | SWP_NOSIZE with a
    // null pInsertAfter therefore only raises the window.
    if (!(nFlags & SWP_NOMOVE))
        m_widget->move(x, y);
    if (!(nFlags & SWP_NOSIZE))
        m_widget->resize(cx, cy);
    if (!(nFlags & SWP_NOZORDER)) {
        if (pInsertAfter && pInsertAfter->m_widget) {
            // stackUnder() works only between widgets of the same parent.
            m_widget->stackUnder(pInsertAfter->m_widget);
        } else {
            m_widget->raise();
        }
    }
    if (nFlags & SWP_SHOWWINDOW)
        m_widget->show();
    // Tested last, so hiding wins when both flags are set.
    if (nFlags & SWP_HIDEWINDOW)
        m_widget->hide();
    return TRUE;
}

void CWnd::GetWindowRect(CRect* pRect) const
{
    if (!pRect || !m_widget)
        return;
    if (m_widget->isWindow()) {
        // Includes title bar and borders. A frame at left 100 with width 300 gives right 400,
        // where QRect::right() would say 399.
        const QRect r = m_widget->frameGeometry();
        *pRect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        return;
    }
    const QPoint tl = m_widget->mapToGlobal(QPoint(0, 0));
    *pRect = CRect(tl.x(), tl.y(), tl.x() + m_widget->width(), tl.y() + m_widget->height());
}

void CWnd::GetClientRect(CRect* pRect) const
{
    if (!pRect)
        return;
    *pRect = m_widget ? CRect(0, 0, m_widget->width(), m_widget->height()) : CRect();
}

void CWnd::ScreenToClient(CPoint* pPoint) const
{
    if (!pPoint || !m_widget)
        return;
    const QPoint p = m_widget->mapFromGlobal(QPoint(pPoint->x, pPoint->y));
    *pPoint = CPoint(p.x(), p.y());
}

void CWnd::ScreenToClient(CRect* pRect) const
{
    if (!pRect)
        return;
    // Converts one corner and shifts the rectangle by the difference, which keeps its size. With
    // the client origin at (200, 100), the rectangle (250, 150, 350, 200) moves by (-200, -100) to
    // (50, 50, 150, 100). Without a widget the corner stays put and the shift is 0.
    CPoint tl = pRect->TopLeft();
    ScreenToClient(&tl);
    pRect->OffsetRect(tl.x - pRect->left, tl.y - pRect->top);
}

void CWnd::ClientToScreen(CPoint* pPoint) const
{
    if (!pPoint || !m_widget)
        return;
    const QPoint p = m_widget->mapToGlobal(QPoint(pPoint->x, pPoint->y));
    *pPoint = CPoint(p.x(), p.y());
}

void CWnd::ClientToScreen(CRect* pRect) const
{
    if (!pRect)
        return;
    CPoint tl = pRect->TopLeft();
    ClientToScreen(&tl);
    pRect->OffsetRect(tl.x - pRect->left, tl.y - pRect->top);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_widget)
        return;
    // Stays empty when there is neither an owner nor a screen, and the window is then left where
    // it is.
    QRect area;
    QWidget* owner = pAlternateOwner ? pAlternateOwner->GetWidget() : m_widget->parentWidget();
    if (owner) {
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty())
        return;
    // Still in screen coordinates. An owner at (100, 100) of 800 x 600 has its centre at (499,
    // 399), so a 200 x 100 window goes to (399, 349).
    QPoint topLeft = area.center() - QPoint(m_widget->width() / 2, m_widget->height() / 2);
    // move() on a child expects its parent's coordinates.
    if (!m_widget->isWindow() && m_widget->parentWidget())
        topLeft = m_widget->parentWidget()->mapFromGlobal(topLeft);
    m_widget->move(topLeft);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const
{
    if (!m_widget || !wp)
        return FALSE;
    *wp = WINDOWPLACEMENT{};
    const QWidget* w = m_widget.data();
    // Hidden is asked first, so a hidden window that is also maximized reports SW_HIDE.
    wp->showCmd = w->isHidden()      ? SW_HIDE
                  : w->isMaximized() ? SW_SHOWMAXIMIZED
                  : w->isMinimized() ? SW_SHOWMINIMIZED
                                     : SW_SHOWNORMAL;
    // A maximized or minimized window reports the place it returns to, not its current one. Both
    // sources leave out the frame, which matches the setGeometry() in SetWindowPlacement.
    const QRect r = w->isWindow() && (w->isMaximized() || w->isMinimized()) ? w->normalGeometry() : w->geometry();
    wp->rcNormalPosition = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp)
{
    if (!m_widget || !wp || wp->length != sizeof(WINDOWPLACEMENT))
        return FALSE;
    const CRect& r = wp->rcNormalPosition;
    // Set before the state below, so that a normal window maximized next has this rectangle to
    // return to. An empty rectangle changes only the state.
    if (!r.IsRectEmpty())
        m_widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    switch (wp->showCmd) {
    case SW_HIDE:
        m_widget->hide();
        break;
    case SW_SHOWMAXIMIZED:
        m_widget->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
        m_widget->showMinimized();
        break;
    default:
        // A window that was maximized comes back to its normal place.
        if (m_widget->isWindow() && (m_widget->isMaximized() || m_widget->isMinimized()))
            m_widget->showNormal();
        break;
    }
    return TRUE;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // Kept even without a widget, so the choice is not lost.
    m_pFont = pFont;
    if (!m_widget)
        return;
    if (pFont) {
        m_widget->setFont(pFont->m_font);
    } else {
        // A default QFont sets no attributes of its own, so the font comes from the parent or the
        // application again.
        m_widget->setFont(QFont());
        m_widget->setAttribute(Qt::WA_SetFont, false);
    }
    if (bRedraw)
        m_widget->update();
}

CWnd* CWnd::SetCapture()
{
    // Fetched first, since the next step replaces it. Without a handle the capture stays as it
    // was.
    CWnd* old = GetCapture();
    if (m_hWnd)
        CWindowManager::Instance().SetCapture(m_hWnd);
    return old;
}

CWnd* CWnd::GetCapture()
{
    CWindowManager* mgr = CWindowManager::Existing();
    return mgr ? mgr->FromHandle(mgr->Capture()) : nullptr;
}

CWnd* CWnd::WindowFromPoint(CPoint point)
{
    return FromWidget(QApplication::widgetAt(QPoint(point.x, point.y)));
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (!m_widget)
        return old;
    m_widget->setFocus(Qt::OtherFocusReason);
    // Qt gives keyboard input only to the active window; in an inactive one setFocus() merely
    // notes the widget for later.
    if (!m_widget->isActiveWindow() && m_widget->isVisible())
        m_widget->window()->activateWindow();
    return old;
}

CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

void CWnd::Invalidate(BOOL)
{
    if (m_widget)
        m_widget->update();
}

void CWnd::UpdateWindow()
{
    if (!m_widget || !m_widget->isVisible())
        return;
    // A window shown just now is painted once the platform has exposed it.
    QWindow* handle = m_widget->window()->windowHandle();
    // Painting before exposure would show nothing, so pending events run until the expose can
    // arrive. User input is held back, so no click or key is handled in the middle of the caller's
    // work.
    if (handle && !handle->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Paints before returning, unlike the update() in Invalidate, which only schedules a paint.
    m_widget->repaint();
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    if (!m_widget)
        return;
    m_widget->setUpdatesEnabled(bRedraw != FALSE);
    if (bRedraw)
        m_widget->update();
}

BOOL CWnd::LockWindowUpdate()
{
    // A lock is held or not, never counted: one unlock releases it, however
    // often the window was locked, so a window cannot stay blank because a
    // second lock went unmatched.
    if (!m_widget)
        return FALSE;
    if (!m_updateLocked)
        m_widget->setUpdatesEnabled(false);
    m_updateLocked = true;
    return TRUE;
}

void CWnd::UnlockWindowUpdate()
{
    // An unlock without a lock does nothing, so it cannot turn painting back on after
    // SetRedraw(FALSE).
    if (!m_widget || !m_updateLocked)
        return;
    m_updateLocked = false;
    m_widget->setUpdatesEnabled(true);
    m_widget->update();
}
