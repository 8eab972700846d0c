// Dialogs 1049 (the rotary BiSS pane, 163 x 150, the advanced controls at
// the bottom), 1072 (the linear BiSS pane) and 1052 (the template choice).

#include "app/resources/BissResources.h"

namespace kv_resources {

namespace {
namespace biss_dialogs {

// Lays out the BiSS encoder settings as constant dialog templates and hands them to the shared
// resource table. Each template joins a control array to a frame size, a style and a font, so the
// array has to be defined before it; positions are in dialog units. EnsureBissResources is the way
// in from other files and has to run before a window is created from one of these ids. The rotary
// and linear panes are child dialogs that need a parent, while the template choice is a popup
// window with a caption.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// WS_GROUP on each L button starts a radio group, so the single-turn and multi-turn justifications
// are chosen independently; the flag on the multi-turn width closes the first group. Array order
// is therefore grouping and tab order too, and moving an entry can merge the two choices. A
// drop-down's height includes its opened list: polarity at y 35 with height 60 reaches 95, over
// the rows below, but only while open.
constexpr DlgControl kRotaryControls[] = {
    dlg::LTEXT("Feedback Type:", IDC_STATIC, 4, 6, 60, 8),
    dlg::LTEXT("BiSS", IDC_STATIC, 70, 6, 60, 8),
    dlg::LTEXT("Manufacturer:", IDC_STATIC, 4, 21, 60, 8),
    dlg::EDITTEXT(IDC_BISS_MANUFACTURER, 70, 19, 70, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Polarity:", IDC_STATIC, 4, 37, 60, 8),
    dlg::COMBOBOX(IDC_BISS_POLARITY, 70, 35, 70, 60, kList),
    dlg::LTEXT("Num of Turns:", IDC_STATIC, 4, 53, 60, 8),
    dlg::EDITTEXT(IDC_BISS_TURNS, 70, 51, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Resolution:", IDC_STATIC, 4, 69, 60, 8),
    dlg::EDITTEXT(IDC_BISS_RESOLUTION, 70, 67, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("bits", IDC_STATIC, 124, 69, 20, 8),
    dlg::LTEXT("Velocity Divider:", IDC_STATIC, 4, 85, 60, 8),
    dlg::COMBOBOX(IDC_BISS_DIVIDER, 70, 83, 50, 100, kList),
    dlg::PUSHBUTTON("Choose Template", IDC_BISS_CHOOSE_TEMPLATE, 4, 100, 70, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("\xC2\xBB", IDC_BISS_ADVANCED, 140, 100, 16, 14, WS_TABSTOP),
    dlg::LTEXT("Data Width", IDC_BISS_WIDTH_LABEL, 50, 118, 40, 8),
    dlg::LTEXT("Justifcation", IDC_BISS_JUSTIFICATION_LABEL, 96, 118, 50, 8),
    dlg::LTEXT("Single Turn:", IDC_BISS_SINGLE_LABEL, 4, 130, 44, 8),
    dlg::EDITTEXT(IDC_BISS_SINGLE_WIDTH, 50, 128, 36, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("L", IDC_BISS_SINGLE_LEFT, 96, 129, 22, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("R", IDC_BISS_SINGLE_RIGHT, 120, 129, 22, 10),
    dlg::LTEXT("Multi Turn:", IDC_BISS_MULTI_LABEL, 4, 144, 44, 8),
    dlg::EDITTEXT(IDC_BISS_MULTI_WIDTH, 50, 142, 36, 12, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP),
    dlg::AUTORADIOBUTTON("L", IDC_BISS_MULTI_LEFT, 96, 143, 22, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("R", IDC_BISS_MULTI_RIGHT, 120, 143, 22, 10),
};
constexpr DlgTemplate kRotary{IDD_BISS_PANE, "", 0, 0, 163, 160, WS_CHILD, "MS Shell Dlg", 8, kRotaryControls};

// Polarity and divider reuse the rotary pane's ids, so a lookup has to start from the right pane's
// window. Absolute Encoder starts disabled and takes no clicks unless code enables it.
constexpr DlgControl kLinearControls[] = {
    dlg::LTEXT("Serial Interface: BiSS", IDC_STATIC, 4, 6, 120, 8),
    dlg::AUTOCHECKBOX("Absolute Encoder", IDC_BISS_ABSOLUTE, 4, 20, 90, 10, WS_DISABLED),
    dlg::LTEXT("Polarity:", IDC_STATIC, 4, 37, 60, 8),
    dlg::COMBOBOX(IDC_BISS_POLARITY, 70, 35, 70, 60, kList),
    dlg::LTEXT("Resolution:", IDC_STATIC, 4, 53, 60, 8),
    dlg::EDITTEXT(IDC_BISS_LINE_COUNT, 70, 51, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Lines/in", IDC_BISS_LINE_UNIT, 124, 53, 36, 8),
    dlg::LTEXT("Data Width", IDC_STATIC, 4, 69, 60, 8),
    dlg::EDITTEXT(IDC_BISS_DATA_WIDTH, 70, 67, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("bits", IDC_STATIC, 124, 69, 20, 8),
    dlg::LTEXT("Velocity Divider:", IDC_STATIC, 4, 85, 60, 8),
    dlg::COMBOBOX(IDC_BISS_DIVIDER, 70, 83, 50, 100, kList),
};
constexpr DlgTemplate kLinear{IDD_BISS_LINEAR_PANE, "", 0, 0, 163, 104, WS_CHILD, "MS Shell Dlg", 8, kLinearControls};

// The four setting values start as empty texts with ids of their own, so code can fill them in;
// LBS_NOTIFY reports selection changes in the list to the dialog.
constexpr DlgControl kTemplateControls[] = {
    dlg::LTEXT("Please Choose a Template\nBelow from the list of options:", IDC_STATIC, 7, 7, 120, 18),
    dlg::LISTBOX(IDC_BISS_TEMPLATES, 7, 28, 80, 50, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
    dlg::GROUPBOX("Settings", IDC_STATIC, 94, 24, 150, 56),
    dlg::LTEXT("Single Turn Data Width:", IDC_STATIC, 100, 34, 86, 8),
    dlg::LTEXT("", IDC_BISS_T_SINGLE_WIDTH, 188, 34, 54, 8),
    dlg::LTEXT("Single Turn Justification:", IDC_STATIC, 100, 45, 86, 8),
    dlg::LTEXT("", IDC_BISS_T_SINGLE_JUSTIFICATION, 188, 45, 54, 8),
    dlg::LTEXT("Multi Turn Data Width:", IDC_STATIC, 100, 56, 86, 8),
    dlg::LTEXT("", IDC_BISS_T_MULTI_WIDTH, 188, 56, 54, 8),
    dlg::LTEXT("Multi Turn Justification:", IDC_STATIC, 100, 67, 86, 8),
    dlg::LTEXT("", IDC_BISS_T_MULTI_JUSTIFICATION, 188, 67, 54, 8),
    dlg::DEFPUSHBUTTON("OK", IDOK, 140, 86, 50, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 194, 86, 50, 14, WS_TABSTOP),
};
// The frame keeps a margin of 7 units: Cancel ends at 194 + 50 = 244 of 251 across and at 86 + 14
// = 100 of 107 down.
constexpr DlgTemplate kTemplate{IDD_BISS_TEMPLATE,
                                "Choose Template",
                                0,
                                0,
                                251,
                                107,
                                DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "MS Shell Dlg",
                                8,
                                kTemplateControls};

}  // namespace biss_dialogs
}  // namespace

void EnsureBissResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // The rotary pane stands for the whole set, so a repeated call returns here and adds nothing
    // twice.
    if (table.FindDialog(IDD_BISS_PANE) != nullptr)
        return;
    table.AddDialog(biss_dialogs::kRotary);
    table.AddDialog(biss_dialogs::kLinear);
    table.AddDialog(biss_dialogs::kTemplate);
}

}  // namespace kv_resources
