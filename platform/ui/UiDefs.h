/*
 * Gives the window code its shared vocabulary: handle and parameter types, message and style
 * numbers, and small constexpr functions that pack and unpack values. Two 16-bit halves travel in
 * one message parameter through MAKEWPARAM or MAKELPARAM and come apart again with LOWORD and
 * HIWORD; colours and IPv4 addresses have their own byte layouts and matching accessors. Some
 * constant groups are single bits to be ORed, others are plain numbers that need a mask and a
 * comparison. Nothing here holds run-time state.
 */
#pragma once
// Scalar types, message numbers, notification codes, styles and result codes of
// the window layer, with the values the program's window code was written
// against. Widths are the Windows widths (32-bit UINT/DWORD/LONG); WPARAM,
// LPARAM and LRESULT are pointer-sized so they can carry pointers.

#include <cstdint>

#include "platform/registry/WinTypes.h"

using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using COLORREF = std::uint32_t;
// Left incomplete here, so code can pass the pointer around but not look inside it, and the
// compiler rejects an HBRUSH where an HWND is expected.
struct HBRUSH__;
using HBRUSH = HBRUSH__*;  // a CBrush (DC.h)

#ifndef TRUE
// BOOL is a plain int, so any non-zero value counts as true; test a result against zero rather
// than comparing it with TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A window handle: an opaque value that is never reused while the process runs,
// so a message posted to a window that has gone is simply dropped.
struct HWND__;
using HWND = HWND__*;

// Bits 0 to 15: 0x00030005 gives 5. The result is unsigned, so a packed -1 comes back as 65535 and
// needs a cast to a signed 16-bit type.
constexpr WORD LOWORD(std::uintptr_t v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
// Bits 16 to 31: 0x00030005 gives 3. The mask drops whatever a 64-bit parameter holds above bit
// 31.
constexpr WORD HIWORD(std::uintptr_t v)
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// Both halves are cut to 16 bits, so an oversized lo cannot spill into hi. MAKEWPARAM(5, 3) gives
// 0x00030005.
constexpr WPARAM MAKEWPARAM(UINT lo, UINT hi)
{
    return static_cast<WPARAM>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
// The halves are joined as 32-bit unsigned and widened afterwards, so with a 64-bit LPARAM a high
// half of 0xFFFF gives a positive number, not a sign-extended one.
constexpr LPARAM MAKELPARAM(UINT lo, UINT hi)
{
    return static_cast<LPARAM>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
// Red sits in the low byte, the reverse of the usual RRGGBB notation: RGB(10, 36, 106) is
// 0x006A240A. The top byte stays zero, so no result can equal CLR_DEFAULT.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}
// "No colour of its own" for the controls that take one (grid cells, status
// bar panes).
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
// CLR_DEFAULT reads as 0 in all three channel functions, that is as black, so compare with it
// before splitting a colour.
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// IPv4 values of the address control: first field in the high byte.
constexpr DWORD MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4)
{
    return (DWORD(b1) << 24) | (DWORD(b2) << 16) | (DWORD(b3) << 8) | DWORD(b4);
}
constexpr BYTE FIRST_IPADDRESS(DWORD v)
{
    return BYTE(v >> 24);
}
// The cast to BYTE discards the fields above: 0xC0A8010A shifted by 16 is 0xC0A8, of which 0xA8
// (168) remains.
constexpr BYTE SECOND_IPADDRESS(DWORD v)
{
    return BYTE(v >> 16);
}
constexpr BYTE THIRD_IPADDRESS(DWORD v)
{
    return BYTE(v >> 8);
}
constexpr BYTE FOURTH_IPADDRESS(DWORD v)
{
    return BYTE(v);
}

// ---- window messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
// The notification code is not in wParam but in the NMHDR that lParam points at, unlike
// WM_COMMAND, whose code is in the high word of wParam.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;

// Mouse message flags (wParam): buttons held and modifier keys.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
// These are bits to be tested with &: the left button held together with Shift arrives as 0x0005.
constexpr UINT MK_MBUTTON = 0x0010;
// One wheel notch. The Windows convention puts the signed distance in the high word of wParam, so
// a notch of -120 reads as 65416 through HIWORD until it is cast to a signed 16-bit type.
constexpr int WHEEL_DELTA = 120;

// WM_SIZE kinds.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;
// From here the list goes on with messages; the WM_SIZE kinds end with SIZE_MAXIMIZED.
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_HOTKEY = 0x0312;
// By Windows convention, numbers from here up to WM_APP are private to a window class, and those
// from WM_APP to 0xBFFF are for the application's own messages.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Edit control messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_SETREADONLY = 0x00CF;

// A WM_SYSCOMMAND wParam. Windows uses its low four bits internally, so the convention is to mask
// with 0xFFF0 before comparing.
constexpr UINT SC_CLOSE = 0xF060;

// ---- WM_COMMAND notification codes ----
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
// Codes are unique only within one kind of control: 1 is a selection change for combo and list
// boxes alike, and 5 means BN_DOUBLECLICKED, CBN_EDITCHANGE or LBN_KILLFOCUS. A handler has to be
// chosen by control as well as code.
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
// Not the combo box numbering: 4 is focus gained here but focus lost in CBN_KILLFOCUS.
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;
constexpr UINT CLBN_CHKCHANGE = 40;
constexpr UINT STN_CLICKED = 0;

// ---- WM_NOTIFY codes ----
constexpr UINT NM_CLICK = UINT(0u - 2u);
// Negative numbers wrapped into UINT, matching the type of NMHDR::code: this one is 0xFFFFFFFD.
// All of them lie far above 0xFFFF, so they cannot be mistaken for a 16-bit WM_COMMAND code.
constexpr UINT NM_DBLCLK = UINT(0u - 3u);
constexpr UINT NM_RETURN = UINT(0u - 4u);
constexpr UINT NM_RCLICK = UINT(0u - 5u);
constexpr UINT NM_SETFOCUS = UINT(0u - 7u);
constexpr UINT NM_KILLFOCUS = UINT(0u - 8u);
// The CHANGING and EXPANDING codes announce something about to happen; the CHANGED and EXPANDED
// codes report it afterwards.
constexpr UINT LVN_ITEMCHANGING = UINT(0u - 100u);
constexpr UINT LVN_ITEMCHANGED = UINT(0u - 101u);
constexpr UINT LVN_BEGINLABELEDIT = UINT(0u - 105u);
constexpr UINT LVN_ENDLABELEDIT = UINT(0u - 106u);
constexpr UINT LVN_COLUMNCLICK = UINT(0u - 108u);
constexpr UINT LVN_BEGINDRAG = UINT(0u - 109u);
constexpr UINT TVN_SELCHANGING = UINT(0u - 401u);
constexpr UINT TVN_SELCHANGED = UINT(0u - 402u);
constexpr UINT TVN_ITEMEXPANDING = UINT(0u - 405u);
constexpr UINT TVN_ITEMEXPANDED = UINT(0u - 406u);
constexpr UINT TVN_BEGINDRAG = UINT(0u - 407u);
constexpr UINT IPN_FIELDCHANGED = UINT(0u - 860u);
// Grid notifications share the list view's values.
constexpr UINT GVN_BEGINLABELEDIT = LVN_BEGINLABELEDIT;
// Because the values are equal, the code alone does not tell a grid from a list view, and one
// switch cannot have a case for both names.
constexpr UINT GVN_ENDLABELEDIT = LVN_ENDLABELEDIT;
constexpr UINT GVN_SELCHANGING = LVN_ITEMCHANGING;
constexpr UINT GVN_SELCHANGED = LVN_ITEMCHANGED;

// Trackbar scroll codes (low word of WM_HSCROLL / WM_VSCROLL wParam).
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, whereas TB_THUMBPOSITION marks where it was dropped.
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

// ---- dialog and message box results ----
constexpr int IDOK = 1;
// By Windows convention these numbers are also the IDs of the dialog buttons that produce them.
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
// Shared by controls that need no ID of their own, so it cannot be used to find one particular
// control.
constexpr int IDC_STATIC = -1;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
// The button set is a number in the low four bits, not a set of flags: MB_YESNOCANCEL (3) has the
// bits of both 1 and 2. Mask first, then compare.
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;
// Icons work the same way: 0x30 contains the bits of 0x10, so a plain & with MB_ICONHAND would
// also match a warning.
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
// Masking and shifting right by 8 gives the zero-based default button: MB_DEFBUTTON3 gives 2.
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Balloon tip icons.
constexpr int TTI_NONE = 0;
constexpr int TTI_INFO = 1;
constexpr int TTI_WARNING = 2;
constexpr int TTI_ERROR = 3;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
// ShowWindow commands are alternatives, not bits, and some have two names for one value.
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
// The NO flags switch parts of the call off, so passing none of them moves, resizes and restacks
// the window. To resize only, combine this with SWP_NOZORDER, giving 0x0006.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// ---- window styles ----
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Contains the WS_BORDER bit, so a border alone makes style & WS_CAPTION non-zero. Test for a
// caption by comparing the masked value with WS_CAPTION itself.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
// Marks the first control of a group; by Windows convention the group, for example a set of radio
// buttons, runs up to the next control with this style.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// In a control entry of a dialog template, controls are visible unless marked
// so (the resource compiler's "NOT WS_VISIBLE"). The minimise bit has no
// meaning for a control and carries the mark.
constexpr DWORD NOT_WS_VISIBLE = WS_MINIMIZE;

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;

// The low 16 bits of a style belong to the control class, so the same bit differs by control: 0x1
// is ES_CENTER, SS_CENTER, BS_DEFPUSHBUTTON or LBS_NOTIFY. Know the class before testing them.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_BITMAP = 0xE;
// The static control's type is a number in these five bits: SS_BITMAP (0xE) includes the bit of
// SS_RIGHT (0x2), so compare the masked value.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;

constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
// Mask before comparing button types too: BS_AUTORADIOBUTTON (0x9) shares a bit with
// BS_DEFPUSHBUTTON (0x1).
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_ICON = 0x40;
constexpr DWORD BS_BITMAP = 0x80;
constexpr DWORD BS_PUSHLIKE = 0x1000;

constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
// CBS_DROPDOWNLIST equals CBS_SIMPLE and CBS_DROPDOWN ORed together, so only the whole two-bit
// value tells the three apart.
constexpr DWORD CBS_TYPEMASK = 0x3;
constexpr DWORD CBS_SORT = 0x100;

constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_MULTIPLESEL = 0x8;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD LBS_HASSTRINGS = 0x40;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;

// Zero, so a horizontal trackbar is recognised by the absence of TBS_VERT.
constexpr DWORD TBS_HORZ = 0x0;
constexpr DWORD TBS_AUTOTICKS = 0x1;
constexpr DWORD TBS_VERT = 0x2;
constexpr DWORD TBS_NOTICKS = 0x10;
constexpr DWORD TBS_REVERSED = 0x200;

constexpr DWORD PBS_SMOOTH = 0x1;
constexpr DWORD PBS_VERTICAL = 0x4;

constexpr DWORD TVS_HASBUTTONS = 0x1;
constexpr DWORD TVS_HASLINES = 0x2;
constexpr DWORD TVS_LINESATROOT = 0x4;
constexpr DWORD TVS_EDITLABELS = 0x8;
constexpr DWORD TVS_SHOWSELALWAYS = 0x20;
constexpr DWORD TVS_CHECKBOXES = 0x100;

constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
// Extended styles are a separate set of bits: this one has the same value as LVS_REPORT, so the
// two sets must not be ORed into one style word.
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x2;
constexpr DWORD LVS_EX_CHECKBOXES = 0x4;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;

// A different layout from the MK_ flags, where Shift is 4 and Control is 8; convert between them
// bit by bit.
constexpr UINT HOTKEYF_SHIFT = 0x01;
constexpr UINT HOTKEYF_CONTROL = 0x02;
constexpr UINT HOTKEYF_ALT = 0x04;
constexpr UINT HOTKEYF_EXT = 0x08;

// Notification header carried by WM_NOTIFY (lParam points at it).
struct NMHDR {
    // Windows notification structures that carry more data begin with this header, so a handler
    // checks the code first and then casts the pointer to the larger type.
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// A queued or keyboard message as the pre-translate chain sees it.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
