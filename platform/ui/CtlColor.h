#pragma once
// The colours of child controls, chosen by their parent:
//
//   ON_WM_CTLCOLOR()   HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
//
// The parent is asked each time one of its controls is polished or painted
// (pWnd is the control, nCtlColor its kind); a dialog is asked about itself
// with CTLCOLOR_DLG. pDC starts with the control's own text and background
// colours. What the handler sets through it becomes the control's palette:
// SetTextColor the text, SetBkColor (in OPAQUE mode) the background, and a
// returned brush (a CBrush that outlives the control's use of it) fills the
// background. nullptr with nothing set leaves the control as it was; a
// control whose colours were changed gets its own back when the handler stops
// changing them.
//
//   CTLCOLOR_STATIC   CStatic     text and background of the window
//   CTLCOLOR_EDIT     CEdit       text and base of the editing field
//   CTLCOLOR_LISTBOX  CListBox    text and base of the list
//   CTLCOLOR_BTN      CButton     button text and button face
//   CTLCOLOR_DLG      CDialog     the dialog's own background (and text)

#include "platform/ui/DC.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Wnd.h"

constexpr UINT WM_CTLCOLOR = 0x0019;

constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// The lParam of WM_CTLCOLOR; its wParam is the CDC*.
struct CTLCOLORINFO {
    HWND hWnd = nullptr;  // the control
    UINT nCtlType = CTLCOLOR_STATIC;
};

#define ON_WM_CTLCOLOR()                                                                                               \
    QVX_ON_WM(WM_CTLCOLOR, {                                                                                           \
        const auto* info_ = reinterpret_cast<const ::CTLCOLORINFO*>(a_.lParam);                                        \
        a_.result = reinterpret_cast<LRESULT>(                                                                         \
            self_.OnCtlColor(reinterpret_cast<::CDC*>(a_.wParam), ::CWnd::FromHandle(info_->hWnd), info_->nCtlType));  \
    })
