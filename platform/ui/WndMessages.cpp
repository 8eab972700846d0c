/*
 * Delivers a message to a window and finds who handles it. SendMessage stores the message in
 * m_current and calls WindowProc, which sends WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify and
 * other messages to DispatchMessageEntry; what stays unhandled goes to DefWindowProc. Commands and
 * notifications are offered first to the child that sent them, then to OnCmdMsg of this window.
 * The default handlers at the end replay m_current through Default(), so they depend on
 * SendMessage having filled it.
 */
#include "platform/ui/Wnd.h"

// The window's messages: sending and posting, the window procedure, the
// command and notification routing and the default handlers.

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

// ---- messages ----

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowManager* mgr = CWindowManager::Existing();
    // A call from another thread is reported and dropped with result 0; no handler runs there.
    if (mgr && !mgr->IsUiThread()) {
        ReportHandlerFault("SendMessage", "sent from a thread other than the UI thread; use PostMessage");
        return 0;
    }
    // Restored after the call so that sends can nest. If a WM_SIZE handler sends WM_SETTEXT, a
    // later Default() in that handler must still act on WM_SIZE.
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
    // The leading :: is needed: inside the class the plain name finds this three-argument member
    // and hides the global function.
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
        // OnCommand has no way to hand back a value, so a handled WM_COMMAND answers 0.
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
    // The default's answer replaces anything a routing step left in result.
    if (!handled)
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // lParam points to Windows-1252 text; zero stands for an empty text.
        SetWidgetText(m_widget, Cp1252ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength();
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of this wParam itself, so they are masked off: 0xF063 &
        // 0xFFF0 is 0xF060, SC_CLOSE. WM_CLOSE is sent rather than the window destroyed, so that a
        // close handler can still refuse.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(WM_CLOSE);
        return 0;
    case WM_CLOSE:
        // Reached when nobody handled WM_CLOSE or the handler called Default(). The object may be
        // gone afterwards, so no member is used after this call.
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
    // Works from the stored message, not from the handler's parameters; changing a parameter
    // before calling the base handler has no effect.
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return nullptr;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The id is in the low 16 bits and the code in the high 16: 0x000203E9 is id 1001 with code 2.
    // A control also passes its handle in lParam.
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (lParam != 0) {
        if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            LRESULT r = 0;
            // The child's result in r is dropped, as WM_COMMAND returns only whether it was
            // handled.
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
    // The child sees its own notification first and, if it takes it, sets *pResult itself; this
    // window's routing is then skipped.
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
        // Looked up by code alone, since the message has already reached the control it concerns.
        handled = DispatchReflected(HIWORD(wParam), CmdKind::Command, args);
    } else if (message == WM_NOTIFY && lParam) {
        handled = DispatchReflected(reinterpret_cast<NMHDR*>(lParam)->code, CmdKind::Notify, args);
    }
    // Written only when handled, so a refusal leaves the caller's result untouched for the
    // parent's routing.
    if (handled && pResult)
        *pResult = args.result;
    return handled;
}

bool CWnd::ReportFocusChange(UINT message, UINT setCode, UINT killCode)
{
    if (message != WM_SETFOCUS && message != WM_KILLFOCUS)
        return false;
    const bool gained = message == WM_SETFOCUS;
    // With both codes 0 the control reports through WM_NOTIFY; otherwise it sends the given code
    // through WM_COMMAND.
    if (setCode == 0 && killCode == 0) {
        // Lives on the stack, which is enough because NotifyParent returns only after the parent
        // has finished. The parent must not keep the pointer.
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
    // The handle in lParam lets the parent's OnCommand find this control and offer it the command
    // first.
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(m_nID), nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CWnd::NotifyParent(NMHDR& header)
{
    // The sender fields are filled in here, so a caller sets only the code and any data of its
    // own.
    header.hwndFrom = m_hWnd;
    header.idFrom = static_cast<UINT_PTR>(m_nID);
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_nID), reinterpret_cast<LPARAM>(&header)) : 0;
}

// This and the handlers below let an override call its base version to get the default processing
// of the current message.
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
    // Ends in DestroyWindow(), so an override must not touch the object after calling this.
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
    // DefWindowProc has no case for this message, so the caller's structure stays as it was.
    Default();
}
