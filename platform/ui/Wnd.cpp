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

QWidget* CWnd::GetWidget() const
{
    return m_widget.data();
}

CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    // The derived parts are gone: no messages any more, only the teardown.
    GetTimerService().KillWindowTimers(m_hWnd);
    CWindowManager::Instance().Unregister(m_hWnd);
    m_hWnd = nullptr;
    if (m_ownsWidget && m_widget) {
        QWidget* w = m_widget.data();
        m_widget = nullptr;
        w->hide();
        // Controls of the widget lose their windows now; the widget itself goes
        // once control returns to the event loop (it may be inside its own signal).
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (CWnd* c = CWindowManager::Instance().FromWidgetExact(child)) {
                GetTimerService().KillWindowTimers(c->m_hWnd);
                CWindowManager::Instance().Unregister(c->m_hWnd);
                c->DetachAfterWidgetGone();
            }
        }
        w->deleteLater();
    }
}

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
    OnAttached();
    return m_hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    CWnd* old = FromHandle(hWnd);
    if (!old || old == this || m_hWnd)
        return FALSE;
    m_hWnd = hWnd;
    m_widget = old->m_widget;
    m_ownsWidget = old->m_ownsWidget;
    m_nID = old->m_nID;
    m_dwStyle = old->m_dwStyle;
    CWindowManager::Instance().Rebind(hWnd, this);
    old->m_hWnd = nullptr;
    old->m_widget = nullptr;
    old->m_ownsWidget = false;
    if (old->m_autoDelete)
        delete old;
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
    return FromWidget(m_widget->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pNewParent)
{
    CWnd* old = GetParent();
    if (!m_widget)
        return nullptr;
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
    for (QObject* child : m_widget->children()) {
        if (!child->isWidgetType())
            continue;
        CWnd* c = mgr->FromWidgetExact(child);
        if (c && c->m_nID == nID)
            return c;
    }
    return nullptr;
}

// ---- text ----

void CWnd::SetWindowText(const std::string& text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string CWnd::GetWindowText() const
{
    return QStringToCp1252(GetWidgetText(m_widget));
}

int CWnd::GetWindowText(std::string& text) const
{
    text = GetWindowText();
    return static_cast<int>(text.size());
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(GetWindowText().size());
}

void CWnd::SetDlgItemText(int nID, const std::string& text)
{
    if (CWnd* c = GetDlgItem(nID))
        c->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int nID) const
{
    CWnd* c = GetDlgItem(nID);
    return c ? c->GetWindowText() : std::string();
}

int CWnd::GetDlgItemText(int nID, std::string& text) const
{
    text = GetDlgItemText(nID);
    return static_cast<int>(text.size());
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const
{
    if (pTranslated)
        *pTranslated = FALSE;
    CWnd* c = GetDlgItem(nID);
    if (!c)
        return 0;
    const std::string text = c->GetWindowText();
    if (bSigned) {
        std::int32_t v = 0;
        if (!ParseInt32(text, v))
            return 0;
        if (pTranslated)
            *pTranslated = TRUE;
        return static_cast<UINT>(v);
    }
    std::uint32_t v = 0;
    if (!ParseUInt32(text, v))
        return 0;
    if (pTranslated)
        *pTranslated = TRUE;
    return v;
}

void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned)
{
    SetDlgItemText(nID, bSigned ? FormatInt(static_cast<std::int32_t>(value)) : FormatUInt(value));
}

void CWnd::CheckDlgButton(int nID, UINT nCheck)
{
    CWnd* c = GetDlgItem(nID);
    if (c)
        CButton::SetButtonCheck(qobject_cast<QAbstractButton*>(c->GetWidget()), static_cast<int>(nCheck));
}

UINT CWnd::IsDlgButtonChecked(int nID) const
{
    CWnd* c = GetDlgItem(nID);
    return c ? static_cast<UINT>(CButton::GetButtonCheck(qobject_cast<QAbstractButton*>(c->GetWidget()))) : 0;
}

void CWnd::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck)
{
    for (int id = nIDFirst; id <= nIDLast; ++id) {
        if (id != nIDCheck)
            CheckDlgButton(id, 0);
    }
    CheckDlgButton(nIDCheck, 1);
}

int CWnd::GetCheckedRadioButton(int nIDFirst, int nIDLast) const
{
    for (int id = nIDFirst; id <= nIDLast; ++id) {
        if (IsDlgButtonChecked(id))
            return id;
    }
    return 0;
}

// ---- state and geometry ----

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_widget)
        return FALSE;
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
    if (!(nFlags & SWP_NOMOVE))
        m_widget->move(x, y);
    if (!(nFlags & SWP_NOSIZE))
        m_widget->resize(cx, cy);
    if (!(nFlags & SWP_NOZORDER)) {
        if (pInsertAfter && pInsertAfter->m_widget) {
            m_widget->stackUnder(pInsertAfter->m_widget);
        } else {
            m_widget->raise();
        }
    }
    if (nFlags & SWP_SHOWWINDOW)
        m_widget->show();
    if (nFlags & SWP_HIDEWINDOW)
        m_widget->hide();
    return TRUE;
}

void CWnd::GetWindowRect(CRect* pRect) const
{
    if (!pRect || !m_widget)
        return;
    if (m_widget->isWindow()) {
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
    QRect area;
    QWidget* owner = pAlternateOwner ? pAlternateOwner->GetWidget() : m_widget->parentWidget();
    if (owner) {
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty())
        return;
    QPoint topLeft = area.center() - QPoint(m_widget->width() / 2, m_widget->height() / 2);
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
    wp->showCmd = w->isHidden()      ? SW_HIDE
                  : w->isMaximized() ? SW_SHOWMAXIMIZED
                  : w->isMinimized() ? SW_SHOWMINIMIZED
                                     : SW_SHOWNORMAL;
    const QRect r = w->isWindow() && (w->isMaximized() || w->isMinimized()) ? w->normalGeometry() : w->geometry();
    wp->rcNormalPosition = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp)
{
    if (!m_widget || !wp || wp->length != sizeof(WINDOWPLACEMENT))
        return FALSE;
    const CRect& r = wp->rcNormalPosition;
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
    m_pFont = pFont;
    if (!m_widget)
        return;
    if (pFont) {
        m_widget->setFont(pFont->m_font);
    } else {
        m_widget->setFont(QFont());
        m_widget->setAttribute(Qt::WA_SetFont, false);
    }
    if (bRedraw)
        m_widget->update();
}

CWnd* CWnd::SetCapture()
{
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
    if (handle && !handle->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    if (!m_widget || !m_updateLocked)
        return;
    m_updateLocked = false;
    m_widget->setUpdatesEnabled(true);
    m_widget->update();
}

// ---- messages ----

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowManager* mgr = CWindowManager::Existing();
    if (mgr && !mgr->IsUiThread()) {
        ReportHandlerFault("SendMessage", "sent from a thread other than the UI thread; use PostMessage");
        return 0;
    }
    const MSG saved = m_current;
    const HWND self = m_hWnd;
    m_current.hwnd = m_hWnd;
    m_current.message = message;
    m_current.wParam = wParam;
    m_current.lParam = lParam;
    const LRESULT r = WindowProc(message, wParam, lParam);
    // A handler may have destroyed the window and deleted this object (a frame
    // closed by WM_CLOSE): only a window that is still registered is touched.
    if (self && mgr && mgr->FromHandle(self) != this)
        return r;
    m_current = saved;
    return r;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* c = GetDlgItem(nID);
    return c ? c->SendMessage(message, wParam, lParam) : 0;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
    } else if (message == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &result);
    } else {
        MsgArgs args;
        args.message = message;
        args.wParam = wParam;
        args.lParam = lParam;
        handled = DispatchMessageEntry(message, args);
        result = args.result;
    }
    if (!handled)
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        SetWidgetText(m_widget, Cp1252ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength();
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(WM_CLOSE);
        return 0;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_PAINT:
        // The default processing of input and painting is the widget's own.
        if (CWindowManager* mgr = CWindowManager::Existing())
            mgr->PassInputToWidget();
        return 0;
    default:
        return 0;
    }
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return nullptr;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (lParam != 0) {
        if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            LRESULT r = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
                return TRUE;
        }
    }
    MsgArgs args;
    args.message = WM_COMMAND;
    args.wParam = wParam;
    args.lParam = lParam;
    return OnCmdMsg(id, code, CmdKind::Command, args);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (CWnd* child = FromHandle(header->hwndFrom)) {
        if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    }
    MsgArgs args;
    args.message = WM_NOTIFY;
    args.wParam = wParam;
    args.lParam = lParam;
    const BOOL handled = OnCmdMsg(static_cast<UINT>(header->idFrom), header->code, CmdKind::Notify, args);
    if (pResult)
        *pResult = args.result;
    return handled;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    MsgArgs args;
    args.message = message;
    args.wParam = wParam;
    args.lParam = lParam;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = DispatchReflected(HIWORD(wParam), CmdKind::Command, args);
    } else if (message == WM_NOTIFY && lParam) {
        handled = DispatchReflected(reinterpret_cast<NMHDR*>(lParam)->code, CmdKind::Notify, args);
    }
    if (handled && pResult)
        *pResult = args.result;
    return handled;
}

bool CWnd::ReportFocusChange(UINT message, UINT setCode, UINT killCode)
{
    if (message != WM_SETFOCUS && message != WM_KILLFOCUS)
        return false;
    const bool gained = message == WM_SETFOCUS;
    if (setCode == 0 && killCode == 0) {
        NMHDR hdr;
        hdr.code = gained ? NM_SETFOCUS : NM_KILLFOCUS;
        NotifyParent(hdr);
    } else {
        NotifyParent(gained ? setCode : killCode);
    }
    return true;
}

void CWnd::NotifyParent(UINT nCode)
{
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(m_nID), nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CWnd::NotifyParent(NMHDR& header)
{
    header.hwndFrom = m_hWnd;
    header.idFrom = static_cast<UINT_PTR>(m_nID);
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_nID), reinterpret_cast<LPARAM>(&header)) : 0;
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CWnd*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CWnd*)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}

// ---- data exchange ----

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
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
    m_balloon = BalloonTip{true, title, text, icon};
    const QString shown = title.empty()
                              ? Cp1252ToQString(text)
                              : QStringLiteral("<b>%1</b><br>%2")
                                    .arg(Cp1252ToQString(title).toHtmlEscaped(), Cp1252ToQString(text).toHtmlEscaped());
    if (m_widget->isVisible()) {
        QToolTip::showText(m_widget->mapToGlobal(QPoint(m_widget->width() / 2, m_widget->height())), shown, m_widget);
    }
    return TRUE;
}

BOOL CWnd::HideBalloonTip()
{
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
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hWnd)
{
    CWindowManager* mgr = CWindowManager::Existing();
    return mgr && mgr->IsLive(hWnd) ? TRUE : FALSE;
}

UINT RegisterWindowMessage(const std::string& name)
{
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
