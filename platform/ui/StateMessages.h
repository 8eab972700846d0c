#pragma once
// Message map entries for the window state messages:
//
//   ON_WM_ENABLE()          void OnEnable(BOOL bEnable)   after the widget was enabled or disabled
//   ON_WM_SYSCOLORCHANGE()  void OnSysColorChange()       the system's colours (Qt's palette) changed
//   ON_WM_SETCURSOR()       BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
//                           the mouse moves over the window: TRUE when the handler showed
//                           its cursor (SetCursor of Cursor.h); FALSE keeps the widget's own
//
// Every window gets them (child controls too); the default processing
// (Default()) does nothing more.

#include "platform/ui/MessageMap.h"
#include "platform/ui/Wnd.h"

constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT HTCLIENT = 1;

#define ON_WM_ENABLE() QVX_ON_WM(WM_ENABLE, self_.OnEnable(BOOL(a_.wParam)))
#define ON_WM_SYSCOLORCHANGE() QVX_ON_WM(WM_SYSCOLORCHANGE, self_.OnSysColorChange())
#define ON_WM_SETCURSOR()                                                                                              \
    QVX_ON_WM(WM_SETCURSOR, a_.result = self_.OnSetCursor(::CWnd::FromHandle(reinterpret_cast<HWND>(a_.wParam)),       \
                                                          LOWORD(UINT_PTR(a_.lParam)), HIWORD(UINT_PTR(a_.lParam))))
