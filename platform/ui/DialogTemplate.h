#pragma once
// Dialog templates compiled into the program: the dialog's id, caption, size
// in dialog units, style and font, and its controls in tab order. Written as
// constexpr tables, close to the resource statements they come from:
//
//   constexpr DlgControl kConnectControls[] = {
//     dlg::LTEXT("Interface: ", IDC_STATIC, 7, 9, 40, 8),
//     dlg::COMBOBOX(3898, 50, 7, 120, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
//     dlg::GROUPBOX("Settings", 2574, 7, 25, 166, 150),
//     dlg::LTEXT("Channel", 3897, 12, 36, 156, 134, NOT_WS_VISIBLE),
//     dlg::DEFPUSHBUTTON("Connect", IDOK, 66, 189, 50, 14),
//     dlg::PUSHBUTTON("Cancel", IDCANCEL, 123, 189, 50, 14),
//   };
//   constexpr DlgTemplate kConnectTemplate{1065, "Connect To Drive", 0, 0, 180, 210,
//                                          DS_MODALFRAME | WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8,
//                                          kConnectControls};
//
// Texts are Windows-1252 (write "\xB0" for a degree sign). A control is
// visible unless its style has NOT_WS_VISIBLE; WS_DISABLED, WS_GROUP,
// BS_DEFPUSHBUTTON, CBS_DROPDOWNLIST, ES_READONLY, ES_MULTILINE and the other
// control styles of UiDefs.h apply as their names say. Templates must have
// static storage: the resource table keeps pointers to them.

#include <span>

#include "platform/ui/UiDefs.h"

enum class CtlKind : std::uint8_t {
    Static,  // text label (SS_LEFT, SS_CENTER, SS_RIGHT)
    GroupBox,
    PushButton,   // BS_DEFPUSHBUTTON marks the default button; BS_ICON/BS_BITMAP an image button
    CheckBox,     // BS_AUTOCHECKBOX, BS_CHECKBOX, BS_AUTO3STATE, BS_3STATE
    RadioButton,  // BS_AUTORADIOBUTTON, BS_RADIOBUTTON; WS_GROUP starts a group
    Edit,         // ES_MULTILINE, ES_READONLY, ES_PASSWORD, ES_NUMBER, ES_RIGHT ...
    ComboBox,     // CBS_DROPDOWNLIST or CBS_DROPDOWN, CBS_SORT; cy is the dropped-down height;
                  // the text is the initial list, items separated by "\n"
    ListBox,      // LBS_SORT, LBS_EXTENDEDSEL, LBS_MULTIPLESEL, LBS_OWNERDRAW*
    Progress,     // PBS_VERTICAL
    Slider,       // TBS_VERT, TBS_AUTOTICKS, TBS_NOTICKS, TBS_REVERSED
    IPAddress,
    HotKey,
    Tree,      // TVS_* styles
    ListView,  // report view: LVS_* styles
    Grid,      // cell grid
    Picture,   // icon or bitmap; text "#<image id>"
    Custom,    // an empty child area (placeholder for a custom control)
    Spin,      // up-down arrows (UDS_* styles of SpinButtonCtrl.h); UDS_AUTOBUDDY takes the control before it
};

struct DlgControl {
    CtlKind kind = CtlKind::Static;
    int id = 0;
    const char* text = "";
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    DWORD style = 0;
};

struct DlgTemplate {
    UINT id = 0;
    const char* caption = "";
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    DWORD style = 0;  // WS_CHILD for panes; WS_VISIBLE shows a modeless dialog on creation
    const char* fontFace = "MS Shell Dlg";
    short pointSize = 8;
    std::span<const DlgControl> controls;
};

// Resource-statement shaped constructors for control entries.
namespace dlg {

constexpr DlgControl LTEXT(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::Static, id, text, x, y, cx, cy, SS_LEFT | style};
}
constexpr DlgControl RTEXT(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::Static, id, text, x, y, cx, cy, SS_RIGHT | style};
}
constexpr DlgControl CTEXT(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::Static, id, text, x, y, cx, cy, SS_CENTER | style};
}
constexpr DlgControl GROUPBOX(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::GroupBox, id, text, x, y, cx, cy, BS_GROUPBOX | style};
}
constexpr DlgControl PUSHBUTTON(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::PushButton, id, text, x, y, cx, cy, BS_PUSHBUTTON | style};
}
constexpr DlgControl DEFPUSHBUTTON(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::PushButton, id, text, x, y, cx, cy, BS_DEFPUSHBUTTON | style};
}
constexpr DlgControl CHECKBOX(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::CheckBox, id, text, x, y, cx, cy, BS_CHECKBOX | style};
}
constexpr DlgControl AUTOCHECKBOX(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::CheckBox, id, text, x, y, cx, cy, BS_AUTOCHECKBOX | style};
}
constexpr DlgControl RADIOBUTTON(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::RadioButton, id, text, x, y, cx, cy, BS_RADIOBUTTON | style};
}
constexpr DlgControl AUTORADIOBUTTON(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0)
{
    return {CtlKind::RadioButton, id, text, x, y, cx, cy, BS_AUTORADIOBUTTON | style};
}
constexpr DlgControl EDITTEXT(int id, short x, short y, short cx, short cy, DWORD style = ES_AUTOHSCROLL)
{
    return {CtlKind::Edit, id, "", x, y, cx, cy, style};
}
constexpr DlgControl COMBOBOX(int id, short x, short y, short cx, short cy, DWORD style = CBS_DROPDOWNLIST)
{
    return {CtlKind::ComboBox, id, "", x, y, cx, cy, style};
}
// A combo box with its initial list items ("First\nSecond\nThird").
constexpr DlgControl COMBOBOX_ITEMS(int id, short x, short y, short cx, short cy, DWORD style, const char* items)
{
    return {CtlKind::ComboBox, id, items, x, y, cx, cy, style};
}
constexpr DlgControl LISTBOX(int id, short x, short y, short cx, short cy, DWORD style = LBS_NOTIFY)
{
    return {CtlKind::ListBox, id, "", x, y, cx, cy, style};
}
constexpr DlgControl ICON(const char* image, int id, short x, short y, short cx = 0, short cy = 0, DWORD style = 0)
{
    return {CtlKind::Picture, id, image, x, y, cx, cy, SS_ICON | style};
}
// Any other control by kind (the resource compiler's CONTROL statement).
constexpr DlgControl CONTROL(const char* text, int id, CtlKind kind, DWORD style, short x, short y, short cx, short cy)
{
    return {kind, id, text, x, y, cx, cy, style};
}

}  // namespace dlg
