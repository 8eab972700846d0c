/*
 * Turns a class's macro-written table into typed calls of its member functions. Each entry macro
 * yields one MsgMapEntry whose thunk casts the CCmdTarget back to the class and passes on the
 * parts of MsgArgs that the handler takes, either through a helper in msgmap_detail or through the
 * body given to QVX_ON_WM. BEGIN_MESSAGE_MAP and END_MESSAGE_MAP wrap the entries in a static
 * function, which also links the table to that of the base class. A thunk's BOOL says whether the
 * message counts as handled, while the message's LRESULT travels in MsgArgs::result.
 */
#pragma once
// Message maps: per class, a static table that binds messages, commands,
// control notifications and notify codes to member functions. A class declares
// DECLARE_MESSAGE_MAP() and defines the table in its source file:
//
//   BEGIN_MESSAGE_MAP(CConnectDialog, CDialog)
//     ON_CBN_SELCHANGE(3898, &CConnectDialog::OnInterfaceChange)
//     ON_MESSAGE(WM_CHANNEL_SETTING_CHANGED, &CConnectDialog::OnSettingChanged)
//     ON_WM_TIMER()
//   END_MESSAGE_MAP()
//
// Handlers are named through the class whose table it is (&CConnectDialog::X
// also for an X inherited from a base). A derived table is searched before its
// base's; the first matching entry handles the message.

#include "platform/ui/UiDefs.h"

class CCmdTarget;
class CWnd;

// The kind decides which fields of an entry the macros fill: message for Message, registered for
// RegisteredMessage, code and ids for the control and notify kinds, and code alone for the
// reflected kinds.
enum class MsgKind : std::uint8_t {
    // The default kind, so an entry written as empty braces marks the end of a table.
    End,
    Message,            // a window message by number
    RegisteredMessage,  // a message number held in a variable
    Control,            // WM_COMMAND: notification code and control/command id
    ControlRange,       // the same for a range of ids
    Notify,             // WM_NOTIFY: notify code and control id
    NotifyRange,
    ReflectControl,  // a control's own WM_COMMAND notification, handled by the control
    ReflectNotify,   // a control's own WM_NOTIFY notification
};

// What one dispatch carries to a handler thunk.
struct MsgArgs {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Handed on to handlers bound by the range macros, ON_COMMAND_EX and ON_NOTIFY_EX; the other
    // thunks ignore it.
    UINT id = 0;
    // The thunks do not pass this on, so one handler bound to two control codes cannot tell from
    // its arguments which of them came.
    UINT code = 0;
    // Keeps the caller's value, 0 by default, unless the thunk or a notify handler writes it.
    LRESULT result = 0;
    // Set to only ask whether a handler exists: OnCmdMsg answers TRUE for a
    // matching entry without running it (update rules of commands need this).
    bool probeOnly = false;
};

// Returns TRUE when the message counts as handled (the _EX handlers decide).
using MsgThunk = BOOL (*)(CCmdTarget& target, MsgArgs& args);

// The order of the members matters: the macros fill entries by position, so a field inserted in
// the middle would shift the values of every macro that writes one.
struct MsgMapEntry {
    MsgKind kind = MsgKind::End;
    UINT message = 0;
    UINT code = 0;
    // First and last id of a range; the macros for a single id set both to the same value, for
    // example 3898 and 3898.
    UINT idFirst = 0;
    UINT idLast = 0;
    // Holds the address of the variable and not its value: the table is built once, and a number
    // assigned later can still be read through the pointer.
    const UINT* registered = nullptr;
    // A plain function pointer, to which the thunk lambdas convert because they capture nothing.
    MsgThunk thunk = nullptr;
};

struct MsgMap {
    // A function instead of a pointer to the base's MsgMap. That table is a local static built on
    // the first call, so no table depends on the order in which source files are initialised.
    const MsgMap* (*base)() = nullptr;
    // Points to the first entry of an array that ends with an MsgKind::End entry; its length is
    // stored nowhere.
    const MsgMapEntry* entries = nullptr;
};

namespace msgmap_detail {

// T and B are deduced apart because the address of an inherited member, though written
// &Derived::X, has the type of a pointer into the base that declares X. The handler's return value
// becomes the result, and the message counts as handled whatever that value is.
template <class T, class B>
BOOL CallMessage(T& t, LRESULT (B::*f)(WPARAM, LPARAM), MsgArgs& a)
{
    a.result = (t.*f)(a.wParam, a.lParam);
    return TRUE;
}
// For handlers without arguments or return value, such as those of ON_COMMAND; running one settles
// the message and leaves the result as it was.
template <class T, class B>
BOOL CallVoid(T& t, void (B::*f)(), MsgArgs&)
{
    (t.*f)();
    return TRUE;
}
// Serves ON_CONTROL_REFLECT_EX, where the handler's own answer decides whether the notification
// counts as handled.
template <class T, class B>
BOOL CallBool(T& t, BOOL (B::*f)(), MsgArgs&)
{
    return (t.*f)();
}
// For ranges of ids: one handler serves them all and needs the id to know which command or control
// it was.
template <class T, class B>
BOOL CallId(T& t, void (B::*f)(UINT), MsgArgs& a)
{
    (t.*f)(a.id);
    return TRUE;
}
// Serves ON_COMMAND_EX; FALSE leaves the command unhandled although the handler has run.
template <class T, class B>
BOOL CallIdBool(T& t, BOOL (B::*f)(UINT), MsgArgs& a)
{
    return (t.*f)(a.id);
}
// lParam must hold the address of an NMHDR that stays alive during the call, since it is cast
// without a check. The handler answers the sender through its second argument, which points at
// a.result.
template <class T, class B>
BOOL CallNotify(T& t, void (B::*f)(NMHDR*, LRESULT*), MsgArgs& a)
{
    (t.*f)(reinterpret_cast<NMHDR*>(a.lParam), &a.result);
    return TRUE;
}
// Serves ON_NOTIFY_REFLECT_EX; what the handler wrote to a.result stays there even if it returns
// FALSE.
template <class T, class B>
BOOL CallNotifyBool(T& t, BOOL (B::*f)(NMHDR*, LRESULT*), MsgArgs& a)
{
    return (t.*f)(reinterpret_cast<NMHDR*>(a.lParam), &a.result);
}
template <class T, class B>
BOOL CallNotifyRange(T& t, void (B::*f)(UINT, NMHDR*, LRESULT*), MsgArgs& a)
{
    (t.*f)(a.id, reinterpret_cast<NMHDR*>(a.lParam), &a.result);
    return TRUE;
}
// Takes the same arguments as CallNotifyRange, but the handler's BOOL decides whether the
// notification counts as handled.
template <class T, class B>
BOOL CallNotifyEx(T& t, BOOL (B::*f)(UINT, NMHDR*, LRESULT*), MsgArgs& a)
{
    return (t.*f)(a.id, reinterpret_cast<NMHDR*>(a.lParam), &a.result);
}

}  // namespace msgmap_detail

// Leaves the class in a protected section, so members declared after it need their own access
// label. The static function names this class's own table, while the virtual one yields the table
// that belongs to the object's real class.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const ::MsgMap* GetThisMessageMap();                                                                        \
    const ::MsgMap* GetMessageMap() const override;

// Opens a function and an array that stay open until END_MESSAGE_MAP, so only entry macros may
// stand between the two. They rely on the alias ThisClass, and because they expand inside a member
// function they can name protected and private handlers. The static_assert needs the full class
// definition at this point.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const ::MsgMap* theClass::GetMessageMap() const                                                                    \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const ::MsgMap* theClass::GetThisMessageMap()                                                                      \
    {                                                                                                                  \
        using ThisClass = theClass;                                                                                    \
        using TheBaseClass = baseClass;                                                                                \
        static_assert(sizeof(ThisClass) > 0);                                                                          \
        static const ::MsgMapEntry kMessageEntries[] = {

// Adds the End entry, closes the array and builds the MsgMap once, on the first call. A base class
// that declares no map of its own still works, because the name then resolves to the
// GetThisMessageMap it inherits.
#define END_MESSAGE_MAP()                                                                                              \
    ::MsgMapEntry {}                                                                                                   \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const ::MsgMap kMessageMap = {&TheBaseClass::GetThisMessageMap, kMessageEntries};                           \
    return &kMessageMap;                                                                                               \
    }

// The static_cast is unchecked, so the target must be a ThisClass or derived from it;
// GetMessageMap sees to that by choosing the table by the object's real class. memberFxn is pasted
// into the lambda and not captured, which keeps the lambda convertible to MsgThunk.
#define QVX_THUNK(call, memberFxn)                                                                                     \
    [](::CCmdTarget& t_, ::MsgArgs& a_) -> BOOL {                                                                      \
        return ::msgmap_detail::call(static_cast<ThisClass&>(t_), memberFxn, a_);                                      \
    }

// ---- messages ----
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    ::MsgMapEntry{::MsgKind::Message, (message), 0, 0, 0, nullptr, QVX_THUNK(CallMessage, memberFxn)},
// The variable must have static lifetime, since the entry keeps its address for the rest of the
// run.
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn)                                                              \
    ::MsgMapEntry{::MsgKind::RegisteredMessage, 0, 0, 0, 0, &(messageVariable), QVX_THUNK(CallMessage, memberFxn)},

// ---- commands and control notifications (WM_COMMAND) ----
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    ::MsgMapEntry{::MsgKind::Control, 0, (code), UINT(id), UINT(id), nullptr, QVX_THUNK(CallVoid, memberFxn)},
// ON_CONTROL_RANGE(BN_CLICKED, 100, 104, f) makes one entry with idFirst 100 and idLast 104, and f
// receives the id that came.
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn)                                                             \
    ::MsgMapEntry{::MsgKind::ControlRange,     0, (code), UINT(idFirst), UINT(idLast), nullptr,                        \
                  QVX_THUNK(CallId, memberFxn)},
// A command is a control entry with code 0, so it shares the kind and field layout of the
// notifications.
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
// Several commands can share a handler here, because it gets the id and can decline one by
// returning FALSE.
#define ON_COMMAND_EX(id, memberFxn)                                                                                   \
    ::MsgMapEntry{::MsgKind::Control, 0, 0, UINT(id), UINT(id), nullptr, QVX_THUNK(CallIdBool, memberFxn)},
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn) ON_CONTROL_RANGE(0, idFirst, idLast, memberFxn)

// These shorthands only fix the notification code; their handlers take no arguments and return
// void.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CLBN_CHKCHANGE(id, memberFxn) ON_CONTROL(CLBN_CHKCHANGE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// ---- notify codes (WM_NOTIFY) ----
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    ::MsgMapEntry{::MsgKind::Notify, 0, UINT(code), UINT(id), UINT(id), nullptr, QVX_THUNK(CallNotify, memberFxn)},
// The UINT conversion lets a negative notify code into the unsigned field, which braces would
// otherwise reject as narrowing: -2 becomes 4294967294.
#define ON_NOTIFY_EX(code, id, memberFxn)                                                                              \
    ::MsgMapEntry{::MsgKind::Notify, 0, UINT(code), UINT(id), UINT(id), nullptr, QVX_THUNK(CallNotifyEx, memberFxn)},
// The handler takes the id as its first argument, before the NMHDR pointer and the result pointer.
#define ON_NOTIFY_RANGE(code, idFirst, idLast, memberFxn)                                                              \
    ::MsgMapEntry{::MsgKind::NotifyRange,                                                                              \
                  0,                                                                                                   \
                  UINT(code),                                                                                          \
                  UINT(idFirst),                                                                                       \
                  UINT(idLast),                                                                                        \
                  nullptr,                                                                                             \
                  QVX_THUNK(CallNotifyRange, memberFxn)},

// ---- reflected to the control that sent them ----
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                            \
    ::MsgMapEntry{::MsgKind::ReflectControl, 0, (code), 0, 0, nullptr, QVX_THUNK(CallVoid, memberFxn)},
// The handler returns FALSE to let the parent see the notification too.
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                                         \
    ::MsgMapEntry{::MsgKind::ReflectControl, 0, (code), 0, 0, nullptr, QVX_THUNK(CallBool, memberFxn)},
// Both ids stay 0: the control handles its own notification, so there is no sender to tell apart.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                             \
    ::MsgMapEntry{::MsgKind::ReflectNotify, 0, UINT(code), 0, 0, nullptr, QVX_THUNK(CallNotify, memberFxn)},
// The handler has no id argument, unlike that of ON_NOTIFY_EX; FALSE leaves the notification
// unhandled.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                                          \
    ::MsgMapEntry{::MsgKind::ReflectNotify, 0, UINT(code), 0, 0, nullptr, QVX_THUNK(CallNotifyBool, memberFxn)},

// ---- standard window messages with cracked arguments ----
#define QVX_ON_WM(message, body)                                                                                       \
    ::MsgMapEntry{::MsgKind::Message,                                                                                  \
                  (message),                                                                                           \
                  0,                                                                                                   \
                  0,                                                                                                   \
                  0,                                                                                                   \
                  nullptr,                                                                                             \
                  [](::CCmdTarget& t_, [[maybe_unused]] ::MsgArgs& a_) -> BOOL {                                       \
                      [[maybe_unused]] ThisClass& self_ = static_cast<ThisClass&>(t_);                                 \
                      body;                                                                                            \
                      return TRUE;                                                                                     \
                  }},

// These macros fix the handler's name, so the class or one of its bases must have a member such as
// OnTimer with fitting parameters. They leave the result alone, except for the wheel macro, which
// stores what its handler returns.
#define ON_WM_TIMER() QVX_ON_WM(WM_TIMER, self_.OnTimer(static_cast<UINT_PTR>(a_.wParam)))
#define ON_WM_DESTROY() QVX_ON_WM(WM_DESTROY, self_.OnDestroy())
#define ON_WM_CLOSE() QVX_ON_WM(WM_CLOSE, self_.OnClose())
// Width and height are the unsigned halves of lParam: 0x01E00280 gives 640 by 480.
#define ON_WM_SIZE()                                                                                                   \
    QVX_ON_WM(WM_SIZE,                                                                                                 \
              self_.OnSize(UINT(a_.wParam), int(LOWORD(UINT_PTR(a_.lParam))), int(HIWORD(UINT_PTR(a_.lParam)))))
// The high word of wParam is the scroll position, which therefore cannot exceed 65535. CWnd is
// only declared in this header, so a source file that uses this macro needs its full definition.
#define ON_WM_HSCROLL()                                                                                                \
    QVX_ON_WM(WM_HSCROLL, self_.OnHScroll(LOWORD(a_.wParam), HIWORD(a_.wParam),                                        \
                                          ::CWnd::FromHandle(reinterpret_cast<HWND>(a_.lParam))))
#define ON_WM_VSCROLL()                                                                                                \
    QVX_ON_WM(WM_VSCROLL, self_.OnVScroll(LOWORD(a_.wParam), HIWORD(a_.wParam),                                        \
                                          ::CWnd::FromHandle(reinterpret_cast<HWND>(a_.lParam))))
// wParam names the other window of the focus change: the one that loses the focus here, the one
// that gains it in ON_WM_KILLFOCUS.
#define ON_WM_SETFOCUS() QVX_ON_WM(WM_SETFOCUS, self_.OnSetFocus(::CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam))))
#define ON_WM_KILLFOCUS()                                                                                              \
    QVX_ON_WM(WM_KILLFOCUS, self_.OnKillFocus(::CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam))))

// Client coordinates packed into a mouse message's lParam (signed 16-bit each).
#define QVX_MSG_POINT(l) ::CPoint(int(short(LOWORD(UINT_PTR(l)))), int(short(HIWORD(UINT_PTR(l)))))

// The halves of lParam are signed, because a captured mouse can be left of or above the window:
// 0xFFFB000A gives x 10 and y -5.
#define ON_WM_MOUSEMOVE() QVX_ON_WM(WM_MOUSEMOVE, self_.OnMouseMove(UINT(a_.wParam), QVX_MSG_POINT(a_.lParam)))
#define ON_WM_LBUTTONDOWN() QVX_ON_WM(WM_LBUTTONDOWN, self_.OnLButtonDown(UINT(a_.wParam), QVX_MSG_POINT(a_.lParam)))
#define ON_WM_LBUTTONUP() QVX_ON_WM(WM_LBUTTONUP, self_.OnLButtonUp(UINT(a_.wParam), QVX_MSG_POINT(a_.lParam)))
#define ON_WM_LBUTTONDBLCLK()                                                                                          \
    QVX_ON_WM(WM_LBUTTONDBLCLK, self_.OnLButtonDblClk(UINT(a_.wParam), QVX_MSG_POINT(a_.lParam)))
#define ON_WM_RBUTTONDOWN() QVX_ON_WM(WM_RBUTTONDOWN, self_.OnRButtonDown(UINT(a_.wParam), QVX_MSG_POINT(a_.lParam)))
#define ON_WM_RBUTTONUP() QVX_ON_WM(WM_RBUTTONUP, self_.OnRButtonUp(UINT(a_.wParam), QVX_MSG_POINT(a_.lParam)))
// The point of a wheel message is in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                                             \
    QVX_ON_WM(WM_MOUSEWHEEL,                                                                                           \
              a_.result = self_.OnMouseWheel(LOWORD(a_.wParam), short(HIWORD(a_.wParam)), QVX_MSG_POINT(a_.lParam)))
// The low word of lParam is the repeat count and the high word the key flags; the key-up and
// character macros split it in the same way.
#define ON_WM_KEYDOWN()                                                                                                \
    QVX_ON_WM(WM_KEYDOWN, self_.OnKeyDown(UINT(a_.wParam), LOWORD(UINT_PTR(a_.lParam)), HIWORD(UINT_PTR(a_.lParam))))
#define ON_WM_KEYUP()                                                                                                  \
    QVX_ON_WM(WM_KEYUP, self_.OnKeyUp(UINT(a_.wParam), LOWORD(UINT_PTR(a_.lParam)), HIWORD(UINT_PTR(a_.lParam))))
#define ON_WM_CHAR()                                                                                                   \
    QVX_ON_WM(WM_CHAR, self_.OnChar(UINT(a_.wParam), LOWORD(UINT_PTR(a_.lParam)), HIWORD(UINT_PTR(a_.lParam))))
#define ON_WM_SHOWWINDOW() QVX_ON_WM(WM_SHOWWINDOW, self_.OnShowWindow(BOOL(a_.wParam), UINT(a_.lParam)))
// The handler changes the limits in place, since lParam is the address of the sender's structure.
#define ON_WM_GETMINMAXINFO()                                                                                          \
    QVX_ON_WM(WM_GETMINMAXINFO, self_.OnGetMinMaxInfo(reinterpret_cast<::MINMAXINFO*>(a_.lParam)))
// The window lost the mouse: another took the capture (lParam, null for
// none), or the button held over it will not come up here (its window or
// the application was deactivated).
#define ON_WM_CAPTURECHANGED()                                                                                         \
    QVX_ON_WM(WM_CAPTURECHANGED, self_.OnCaptureChanged(::CWnd::FromHandle(reinterpret_cast<HWND>(a_.lParam))))
// The application became active (TRUE) or inactive (FALSE); every window hears it.
#define ON_WM_ACTIVATEAPP() QVX_ON_WM(WM_ACTIVATEAPP, self_.OnActivateApp(BOOL(a_.wParam), DWORD(a_.lParam)))
