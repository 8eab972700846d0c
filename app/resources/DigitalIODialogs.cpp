// Dialogs 1060 ("Digital I/O Conflicts"), 1059 (the "Extended I/O" view) and
// 150 (the "Digital Outputs" view), 134 (the "Digital Inputs" view) and the
// capture pane 582.

#include "app/resources/DigitalIOResources.h"

namespace kv_resources {

namespace {

// Describes the conflict dialog and four child panes as constant tables and registers them in one
// go. EnsureDigitalIOResources looks for dialog 1060 and, when it is missing, calls
// RegisterDigitalIOResources, which adds all five. The outputs and inputs views use the same ids
// for the active-level radio buttons and the delete button, so a lookup by id has to start from
// the right view. The conflict dialog's "#816" is the picture that RegisterControlResources adds;
// no image is added here.
constexpr DlgControl kConflictControls[] = {
    dlg::ICON("#816", IDC_PDIO_CONFLICT_ICON, 7, 7, 20, 20),
    dlg::LTEXT("Conflicts with existing Digital I/O function assignments have been detected.", IDC_STATIC, 33, 7, 102,
               26),
    dlg::CONTROL("", IDC_PDIO_CONFLICT_LIST, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 7, 37, 128, 80),
    dlg::LTEXT("Should Kavelin over-ride these assignments?", IDC_STATIC, 7, 122, 128, 18),
    dlg::DEFPUSHBUTTON("Ok", IDOK, 23, 142, 50, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 79, 142, 50, 14, WS_TABSTOP),
};
constexpr DlgTemplate kConflict{IDD_PDIO_CONFLICT,
                                "Digital I/O Conflicts",
                                0,
                                0,
                                142,
                                161,
                                DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "MS Shell Dlg",
                                8,
                                kConflictControls};

// The four rows are 17 units apart, with labels at 22, 39, 56 and 73 and each box 2 units higher
// to line up with its text. The boxes carry no items here, so the page has to fill them. As usual
// for drop-down boxes in a template, the height of 60 includes the opened list.
constexpr DlgControl kIOBoardControls[] = {
    dlg::GROUPBOX("I/O Allocations", IDC_STATIC, 7, 7, 128, 85),
    dlg::LTEXT("Analog Inputs:", IDC_STATIC, 15, 22, 55, 8),
    dlg::COMBOBOX(IDC_IOB_ANALOG_INPUTS, 72, 20, 30, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Banks", IDC_STATIC, 106, 22, 24, 8),
    dlg::LTEXT("Analog Outputs:", IDC_STATIC, 15, 39, 55, 8),
    dlg::COMBOBOX(IDC_IOB_ANALOG_OUTPUTS, 72, 37, 30, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Banks", IDC_STATIC, 106, 39, 24, 8),
    dlg::LTEXT("Digital Inputs:", IDC_STATIC, 15, 56, 55, 8),
    dlg::COMBOBOX(IDC_IOB_DIGITAL_INPUTS, 72, 54, 30, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Banks", IDC_STATIC, 106, 56, 24, 8),
    dlg::LTEXT("Digital Outputs:", IDC_STATIC, 15, 73, 55, 8),
    dlg::COMBOBOX(IDC_IOB_DIGITAL_OUTPUTS, 72, 71, 30, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Banks", IDC_STATIC, 106, 73, 24, 8),
};
// WS_CHILD without a caption makes this a pane to be placed inside a parent window, not a dialog
// of its own.
constexpr DlgTemplate kIOBoard{IDD_IO_BOARD_VIEW, "", 0, 0, 142, 99, WS_CHILD, "MS Shell Dlg", 8, kIOBoardControls};

// The radio buttons and the delete button start disabled, until code enables them. The delete
// button has no text and is BS_OWNERDRAW, so its owner must paint its face.
constexpr DlgControl kOutputsControls[] = {
    dlg::LTEXT("Output Functions:", IDC_STATIC, 7, 7, 120, 8),
    dlg::CONTROL("", IDC_DO_FUNCTIONS, CtlKind::Tree,
                 TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18,
                 172, 293),
    dlg::LTEXT("Output Assignments:", IDC_STATIC, 187, 7, 120, 8),
    dlg::CONTROL("", IDC_DO_ASSIGNMENTS, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 187, 18, 183, 233),
    dlg::GROUPBOX("Output Settings", IDC_STATIC, 187, 256, 183, 55),
    dlg::AUTORADIOBUTTON("Active Low", IDC_DIO_ACTIVE_LOW, 197, 270, 70, 10, WS_GROUP | WS_TABSTOP | WS_DISABLED),
    dlg::AUTORADIOBUTTON("Active High", IDC_DIO_ACTIVE_HIGH, 197, 286, 70, 10, WS_DISABLED),
    dlg::PUSHBUTTON("", IDC_DIO_DELETE, 336, 272, 22, 20, BS_OWNERDRAW | WS_TABSTOP | WS_DISABLED),
};
constexpr DlgTemplate kOutputs{IDD_DIGITAL_OUTPUTS_VIEW, "", 0, 0, 377, 318, WS_CHILD, "MS Shell Dlg", 8,
                               kOutputsControls};

// The hidden capture place, 195 by 76, has exactly the size of the kCapture template, so the two
// must be resized together. It ends at x 388 and y 272, inside the view's 443 by 298.
constexpr DlgControl kInputsControls[] = {
    dlg::LTEXT("Input Functions:", IDC_STATIC, 7, 7, 120, 8),
    dlg::CONTROL("", IDC_DI_FUNCTIONS, CtlKind::Tree,
                 TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18,
                 180, 273),
    dlg::LTEXT("Input Assignments:", IDC_STATIC, 193, 7, 120, 8),
    dlg::CONTROL("", IDC_DI_ASSIGNMENTS, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 193, 18, 243, 120),
    dlg::GROUPBOX("Input Settings", IDC_STATIC, 193, 142, 243, 48),
    dlg::AUTORADIOBUTTON("Active Low", IDC_DIO_ACTIVE_LOW, 201, 156, 70, 10, WS_GROUP | WS_TABSTOP | WS_DISABLED),
    dlg::AUTORADIOBUTTON("Active High", IDC_DIO_ACTIVE_HIGH, 201, 172, 70, 10, WS_DISABLED),
    dlg::PUSHBUTTON("", IDC_DIO_DELETE, 404, 157, 22, 20, BS_OWNERDRAW | WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("", IDC_DI_CAPTURE_PLACE, 193, 196, 195, 76, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kInputs{IDD_DIGITAL_INPUTS_VIEW, "", 0, 0, 443, 298, WS_CHILD, "MS Shell Dlg", 8,
                              kInputsControls};

// The value row runs raw value, equals sign, scaled value, unit. The scaled value is
// right-aligned, so its digits end at 146, next to the unit at 150. These pieces and the "Value:"
// label have ids of their own, so code can reach each one; the plain labels share IDC_STATIC and
// cannot be told apart by id.
constexpr DlgControl kCaptureControls[] = {
    dlg::GROUPBOX("Capture", IDC_STATIC, 2, 2, 191, 72),
    dlg::LTEXT("Signal:", IDC_STATIC, 8, 15, 44, 8),
    dlg::PUSHBUTTON("Unassigned", IDC_CAP_SIGNAL, 54, 12, 132, 13, WS_TABSTOP),
    dlg::LTEXT("Value:", IDC_CAP_VALUE_LABEL, 8, 30, 44, 8),
    dlg::LTEXT("", IDC_CAP_RAW, 54, 30, 40, 8),
    dlg::CTEXT("=", IDC_CAP_EQUALS, 96, 30, 8, 8),
    dlg::RTEXT("", IDC_CAP_SCALED, 106, 30, 40, 8),
    dlg::LTEXT("", IDC_CAP_UNIT, 150, 30, 38, 8),
    dlg::LTEXT("Trigger Edge:", IDC_STATIC, 8, 44, 44, 8),
    dlg::COMBOBOX(IDC_CAP_EDGE, 54, 42, 50, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Mode:", IDC_STATIC, 110, 44, 22, 8),
    dlg::COMBOBOX(IDC_CAP_MODE, 134, 42, 52, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Set/Reset:", IDC_STATIC, 8, 59, 44, 8),
    dlg::LTEXT("Unassigned", IDC_CAP_SET_RESET, 54, 59, 132, 8),
};
constexpr DlgTemplate kCapture{IDD_CAPTURE_PANE, "", 0, 0, 195, 76, WS_CHILD, "MS Shell Dlg", 8, kCaptureControls};

}  // namespace

void RegisterDigitalIOResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kConflict);
    table.AddDialog(kIOBoard);
    table.AddDialog(kOutputs);
    table.AddDialog(kCapture);
    table.AddDialog(kInputs);
}

void EnsureDigitalIOResources()
{
    // Only dialog 1060 is tested, which relies on the five being added together. An earlier direct
    // call of RegisterDigitalIOResources is noticed as well, because the table is asked and not a
    // flag.
    if (CResourceTable::Instance().FindDialog(IDD_PDIO_CONFLICT) == nullptr) {
        RegisterDigitalIOResources();
    }
}

}  // namespace kv_resources
