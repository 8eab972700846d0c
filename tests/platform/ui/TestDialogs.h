/*
 * Holds three dialog templates and a dialog that writes the notifications it gets into a text log.
 * Tests either pass a template directly to CreateIndirect or call RegisterTestTemplates first and
 * create by id. The control ids of the main template lie within the range the recorder listens to.
 * Some ids repeat across the templates on purpose, so that tests can tell whether lookups stay
 * within one dialog.
 */
#pragma once
// Dialog templates and a recording dialog shared by the window layer tests.

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"

// Tests rely on these values: pixel rectangles are worked out from the positions, and styles such
// as read-only, hidden and disabled are checked by id. The order matters for the radio buttons,
// since a group runs from one WS_GROUP button to the next: 1004 to 1006, then 1007 and 1008.
inline constexpr DlgControl kMainControls[] = {
    dlg::LTEXT("&Name:", 1000, 7, 9, 40, 8),
    dlg::EDITTEXT(1001, 50, 7, 60, 14),
    dlg::COMBOBOX(1002, 50, 25, 60, 80, CBS_DROPDOWNLIST | WS_VSCROLL),
    dlg::AUTOCHECKBOX("Check", 1003, 7, 45, 50, 10),
    dlg::AUTORADIOBUTTON("A", 1004, 7, 60, 30, 10, WS_GROUP),
    dlg::AUTORADIOBUTTON("B", 1005, 40, 60, 30, 10),
    dlg::AUTORADIOBUTTON("C", 1006, 73, 60, 30, 10),
    dlg::AUTORADIOBUTTON("X", 1007, 7, 75, 30, 10, WS_GROUP),
    dlg::AUTORADIOBUTTON("Y", 1008, 40, 75, 30, 10),
    dlg::EDITTEXT(1009, 7, 90, 60, 14, ES_READONLY),
    dlg::EDITTEXT(1010, 7, 108, 100, 30, ES_MULTILINE),
    dlg::CONTROL("", 1011, CtlKind::IPAddress, WS_TABSTOP, 115, 7, 80, 14),
    dlg::LTEXT("Placeholder", 1012, 115, 30, 80, 60, NOT_WS_VISIBLE),
    dlg::PUSHBUTTON("Disabled", 1013, 115, 95, 50, 14, WS_DISABLED),
    dlg::CONTROL("", 1014, CtlKind::Slider, TBS_HORZ | WS_TABSTOP, 115, 112, 80, 14),
    dlg::LISTBOX(1015, 7, 142, 60, 40, LBS_NOTIFY | WS_VSCROLL),
    dlg::LISTBOX(1016, 70, 142, 60, 40, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS),
    dlg::CONTROL("", 1017, CtlKind::HotKey, WS_TABSTOP, 135, 142, 60, 14),
    dlg::CONTROL("", 1018, CtlKind::Progress, 0, 135, 160, 60, 8),
    dlg::AUTOCHECKBOX("Manual", 1019, 7, 186, 50, 10),
    dlg::CHECKBOX("Program", 1020, 60, 186, 50, 10),
    dlg::DEFPUSHBUTTON("OK", IDOK, 90, 200, 50, 14),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 145, 200, 50, 14),
};

// 500 is also the default id of CRecorderDialog, so changing it means changing both.
inline constexpr DlgTemplate kMainTemplate{
    500, "Test Dialog", 0, 0, 200, 220, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Shell Dlg",
    8,   kMainControls};

// A pane: a child dialog that shares control ids with the main dialog.
inline constexpr DlgControl kPaneControls[] = {
    dlg::EDITTEXT(1001, 2, 2, 60, 14),
    dlg::COMBOBOX(1002, 2, 20, 60, 60),
};
// WS_CHILD makes this a window inside another dialog, unlike the other two, which are WS_POPUP.
inline constexpr DlgTemplate kPaneTemplate{501, "",           0, 0, 80, 50, WS_CHILD | DS_CONTROL, "MS Shell Dlg",
                                           8,   kPaneControls};

// A second dialog with the same ids as the first.
inline constexpr DlgControl kOtherControls[] = {
    dlg::EDITTEXT(1001, 5, 5, 40, 14),
    dlg::DEFPUSHBUTTON("OK", IDOK, 5, 25, 40, 14),
};
inline constexpr DlgTemplate kOtherTemplate{502, "Other",       0, 0, 60, 50, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                            8,   kOtherControls};

// Call this before creating a dialog by id, as with Create(501, ...); CreateIndirect does without
// it.
void RegisterTestTemplates();

// Records the notifications of its controls as "<code name> <id>".
class CRecorderDialog : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    // The id matters only when the dialog is created by id; the template for it has to be
    // registered by then.
    explicit CRecorderDialog(UINT id = 500, CWnd* parent = nullptr) : CDialog(id, parent) {}
    // Entries stand in the order in which the handlers ran. Nothing in this class empties the log,
    // so a test that wants only later entries must clear it or remember its size.
    std::vector<std::string> log;
    // Entries of the log that start with prefix.
    std::vector<std::string> Matching(const std::string& prefix) const;

protected:
    // The words before the id are what tests search for through Matching, so changing them breaks
    // those searches.
    void OnEnChange(UINT id) { log.push_back("EN_CHANGE " + std::to_string(id)); }
    void OnEnSetFocus(UINT id) { log.push_back("EN_SETFOCUS " + std::to_string(id)); }
    void OnEnKillFocus(UINT id) { log.push_back("EN_KILLFOCUS " + std::to_string(id)); }
    // CBN_SELCHANGE and LBN_SELCHANGE share their code.
    void OnSelChange(UINT id) { log.push_back("SELCHANGE " + std::to_string(id)); }
    void OnClbnChkChange(UINT id) { log.push_back("CLBN_CHKCHANGE " + std::to_string(id)); }
    void OnBnClicked(UINT id) { log.push_back("BN_CLICKED " + std::to_string(id)); }
    // Only the control id is logged; the details in the notice header are dropped and the result
    // is left untouched.
    void OnIpnFieldChanged(UINT id, NMHDR*, LRESULT*) { log.push_back("IPN_FIELDCHANGED " + std::to_string(id)); }
    // Unlike the others, this entry also carries the scroll code and position.
    void OnHScroll(UINT code, UINT pos, CWnd* bar);
};
