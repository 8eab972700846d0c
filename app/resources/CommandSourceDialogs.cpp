// Dialogs 548 (analog input source), 553 (interface input source), 554
// (source message) and 555 (resource conflict). The two input lists are
// check lists that the window layer draws with their check boxes, so they are
// not owner-drawn here; the conflict list is.

#include "app/resources/CommandSourceResources.h"

namespace kv_resources {

namespace {

// Lays out the set-up panes for the sources of a drive's command, the view that embeds such a
// pane, and the command limiter page. The view carries placeholder texts whose rectangles tell
// where the embedded dialogs go, so pane sizes and placeholder sizes depend on each other. Shared
// style constants keep lists, edits and radio buttons alike across the panes.
// EnsureCommandSourceResources puts the whole set into the resource table and has to run before a
// window is created from one of these ids.
constexpr DWORD kInputList = LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kReadOnlyEdit = ES_AUTOHSCROLL | ES_READONLY;

// LBS_SORT orders the rows by text, so a row's index does not tell which input it stands for; code
// has to tie the input to the row itself. The placeholder ends at 2 + 158 = 160 of 163 across and
// at 70 + 87 = 157 of 162 down, so a pane embedded there has to fit 158 by 87.
constexpr DlgControl kAnalogControls[] = {
    dlg::LTEXT("Select Available Input:", IDC_STATIC, 4, 4, 155, 8),
    dlg::LISTBOX(IDC_CS_ANALOG_LIST, 4, 14, 155, 52, kInputList),
    dlg::LTEXT("", IDC_CS_ANALOG_PLACE, 2, 70, 158, 87, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kAnalog{IDD_CS_ANALOG_INPUT, "", 0, 0, 163, 162, WS_CHILD, "MS Shell Dlg", 8, kAnalogControls};

// Register and scaled value are read-only displays. The h after the register is a fixed text
// outside the edit, whereas the units text starts empty and has an id so that it can be set.
constexpr DlgControl kInterfaceControls[] = {
    dlg::LTEXT("Select Available Input:", IDC_STATIC, 4, 4, 155, 8),
    dlg::LISTBOX(IDC_CS_INTERFACE_LIST, 4, 14, 155, 100, kInputList),
    dlg::LTEXT("Register:", IDC_STATIC, 4, 124, 34, 8),
    dlg::EDITTEXT(IDC_CS_INTERFACE_REGISTER, 40, 122, 60, 12, kReadOnlyEdit),
    dlg::LTEXT("h", IDC_STATIC, 104, 124, 10, 8),
    dlg::LTEXT("Scaled:", IDC_STATIC, 4, 142, 34, 8),
    dlg::EDITTEXT(IDC_CS_INTERFACE_SCALED, 40, 140, 60, 12, kReadOnlyEdit),
    dlg::LTEXT("", IDC_CS_INTERFACE_UNITS, 104, 142, 57, 8),
};
constexpr DlgTemplate kInterface{IDD_CS_INTERFACE_INPUT, "", 0, 0, 163, 186, WS_CHILD, "MS Shell Dlg", 8,
                                 kInterfaceControls};

// The text starts empty, so the pane is blank until its creator sets a message; 238 by 60 units
// leave room for several wrapped lines.
constexpr DlgControl kMessageControls[] = {
    dlg::LTEXT("", IDC_CS_MESSAGE_TEXT, 4, 4, 238, 60),
};
constexpr DlgTemplate kMessage{IDD_CS_MESSAGE, "", 0, 0, 246, 186, WS_CHILD, "MS Shell Dlg", 8, kMessageControls};

// LBS_OWNERDRAWFIXED makes the list ask its owner to paint each row, and without a draw handler
// the rows stay blank. LBS_HASSTRINGS still lets the list keep the row texts, so the handler can
// fetch them. The list is disabled because it only informs: the user cannot pick a row.
constexpr DlgControl kConflictControls[] = {
    dlg::LTEXT("This source requires shared hardware resource(s) that are already in use.", IDC_STATIC, 4, 4, 155, 26),
    dlg::LISTBOX(IDC_CS_CONFLICT_LIST, 4, 32, 155, 80,
                 LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_DISABLED),
    dlg::LTEXT("To use this source, first reconfigure the drive such that the resource(s) are no longer in use.",
               IDC_STATIC, 4, 118, 155, 34),
};
constexpr DlgTemplate kConflict{IDD_CS_RESOURCE_CONFLICT, "", 0, 0, 163, 186, WS_CHILD, "MS Shell Dlg", 8,
                                kConflictControls};

// ES_NUMBER lets the user type digits only, so neither a sign nor a decimal point. It filters
// typing, not text that is pasted or set by code, so the value still needs a check when it is
// read.
constexpr DWORD kDigitsEdit = ES_AUTOHSCROLL | ES_NUMBER;
// For the first button of a radio group: Tab stops here and the arrow keys move on to the buttons
// that follow without WS_GROUP.
constexpr DWORD kFirstRadio = WS_GROUP | WS_TABSTOP;

// The ratio is laid out as a fraction: the input edit at y 20, a row of underscores at y 32 as the
// bar, and the scaling edit at y 44, each 60 units wide from x 80. The upper number takes digits
// only; the lower one has no such limit, so a sign or a fraction can be typed.
constexpr DlgControl kStepControls[] = {
    dlg::LTEXT("Configure input scaling:", IDC_STATIC, 4, 4, 120, 8),
    dlg::LTEXT("Scaling ratio:", IDC_STATIC, 14, 22, 60, 8),
    dlg::EDITTEXT(IDC_CS_STEP_INPUT, 80, 20, 60, 12, kDigitsEdit),
    dlg::LTEXT("Input step", IDC_STATIC, 146, 22, 60, 8),
    dlg::LTEXT("______________", IDC_CS_RATIO_BAR, 80, 32, 60, 8),
    dlg::EDITTEXT(IDC_CS_STEP_SCALING, 80, 44, 60, 12),
    dlg::LTEXT("", IDC_CS_STEP_UNITS, 146, 46, 90, 8),
};
constexpr DlgTemplate kStep{IDD_CS_STEP_AND_DIRECTION, "", 0, 0, 246, 186, WS_CHILD, "MS Shell Dlg", 8, kStepControls};

// A doubled && shows as one & because a single one would mark a shortcut letter. WS_GROUP on the
// scaling edit ends the input type group. Scaling, offset and the two invert boxes take input,
// while the measured and commanded values are read-only displays.
constexpr DlgControl kPwmControls[] = {
    dlg::LTEXT("PWM input type:", IDC_STATIC, 4, 4, 120, 8),
    dlg::AUTORADIOBUTTON("PWM && Direction (0-100% && Direction)", IDC_CS_PWM_AND_DIRECTION, 14, 16, 220, 10,
                         kFirstRadio),
    dlg::AUTORADIOBUTTON("Single Input PWM (0-50% && 50-100%)", IDC_CS_PWM_SINGLE_INPUT, 14, 28, 220, 10),
    dlg::LTEXT("Configuration:", IDC_STATIC, 4, 46, 120, 8),
    dlg::LTEXT("Scaling:", IDC_STATIC, 14, 60, 50, 8),
    dlg::EDITTEXT(IDC_CS_PWM_SCALING, 70, 58, 60, 12, ES_AUTOHSCROLL | WS_GROUP),
    dlg::LTEXT("", IDC_CS_PWM_SCALING_UNITS, 136, 60, 100, 8),
    dlg::LTEXT("Offset:", IDC_STATIC, 14, 76, 50, 8),
    dlg::EDITTEXT(IDC_CS_PWM_OFFSET, 70, 74, 60, 12),
    dlg::LTEXT("%", IDC_STATIC, 136, 76, 10, 8),
    dlg::AUTOCHECKBOX("Invert PWM logic", IDC_CS_PWM_INVERT_PWM, 14, 92, 120, 10),
    dlg::AUTOCHECKBOX("Invert direction logic", IDC_CS_PWM_INVERT_DIRECTION, 14, 104, 120, 10),
    dlg::LTEXT("Status:", IDC_STATIC, 4, 122, 120, 8),
    dlg::LTEXT("Measured value:", IDC_STATIC, 14, 136, 60, 8),
    dlg::EDITTEXT(IDC_CS_PWM_MEASURED, 80, 134, 60, 12, kReadOnlyEdit),
    dlg::LTEXT("%", IDC_STATIC, 146, 136, 10, 8),
    dlg::LTEXT("Commanded value:", IDC_STATIC, 14, 152, 62, 8),
    dlg::EDITTEXT(IDC_CS_PWM_COMMANDED, 80, 150, 60, 12, kReadOnlyEdit),
    dlg::LTEXT("", IDC_CS_PWM_COMMANDED_UNITS, 146, 152, 90, 8),
};
constexpr DlgTemplate kPwm{IDD_CS_PWM_AND_DIRECTION, "", 0, 0, 246, 186, WS_CHILD, "MS Shell Dlg", 8, kPwmControls};

// The same fraction layout as in the step pane, with the bar under the same id. WS_GROUP on the
// input counts ends the encoder choice. The output counts accept a minus sign, so a ratio such as
// 1 to -2 can be typed.
constexpr DlgControl kFollowingControls[] = {
    dlg::LTEXT("Input type:", IDC_STATIC, 4, 4, 120, 8),
    dlg::AUTORADIOBUTTON("Auxiliary encoder", IDC_CS_FOLLOW_AUXILIARY, 14, 16, 120, 10, kFirstRadio),
    dlg::AUTORADIOBUTTON("Virtual encoder", IDC_CS_FOLLOW_VIRTUAL, 14, 28, 120, 10),
    dlg::LTEXT("Configure input scaling:", IDC_STATIC, 4, 46, 120, 8),
    dlg::LTEXT("Scaling ratio:", IDC_STATIC, 14, 64, 60, 8),
    dlg::EDITTEXT(IDC_CS_FOLLOW_INPUT_COUNTS, 80, 62, 60, 12, kDigitsEdit | WS_GROUP),
    dlg::LTEXT("Input Counts", IDC_STATIC, 146, 64, 60, 8),
    dlg::LTEXT("______________", IDC_CS_RATIO_BAR, 80, 74, 60, 8),
    dlg::EDITTEXT(IDC_CS_FOLLOW_OUTPUT_COUNTS, 80, 86, 60, 12),
    dlg::LTEXT("Output Counts", IDC_STATIC, 146, 88, 60, 8),
};
constexpr DlgTemplate kFollowing{IDD_CS_ENCODER_FOLLOWING, "", 0, 0, 246, 186, WS_CHILD, "MS Shell Dlg", 8,
                                 kFollowingControls};

// The window layer's list view has report mode only: one column without a
// header stands for the list style.
constexpr DlgControl kOrvaneControls[] = {
    dlg::LTEXT("Configuring the project file to be compatible with Orvane will require the following changes:",
               IDC_STATIC, 0, 4, 242, 22),
    dlg::CONTROL("", IDC_CS_ORVANE_LIST, CtlKind::ListView, LVS_REPORT | LVS_NOCOLUMNHEADER | WS_BORDER, 0, 30, 242,
                 152),
};
// Within the view's set-up place, with a margin for the rounding of dialog
// units, so that the foot of the list shows; the list scrolls.
constexpr DlgTemplate kOrvane{IDD_CS_ORVANE, "", 0, 0, 246, 186, WS_CHILD, "MS Shell Dlg", 8, kOrvaneControls};

// The command source view: the loop configuration and the command source on
// the left above the command limiter page, the source's set-up pane on the
// right. Both placeholders give their rectangles to the embedded panes.
constexpr DWORD kSourceList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// The set-up placeholder is 246 by 186, the size of the message, pulse source and Orvane panes;
// the panes that are 163 wide leave 83 units free. Unlike the analog pane's placeholder, the two
// here are created visible, so their text shows until the embedding code hides or covers it. The
// set-up group has an empty caption and an id, so it can be titled at run time. WS_GROUP on the
// command source list ends the gain set pair.
constexpr DlgControl kSourceViewControls[] = {
    dlg::GROUPBOX("Loop Configuration", IDC_STATIC, 7, 2, 222, 34),
    dlg::COMBOBOX(IDC_CSV_LOOP_CONFIGURATION, 14, 15, 110, 80, kSourceList),
    dlg::AUTORADIOBUTTON("Gain Set 0", IDC_CSV_GAIN_SET_0, 132, 16, 46, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Gain Set 1", IDC_CSV_GAIN_SET_1, 180, 16, 46, 10),
    dlg::GROUPBOX("Command Source", IDC_STATIC, 7, 38, 222, 30),
    dlg::COMBOBOX(IDC_CSV_COMMAND_SOURCE, 14, 50, 140, 100, kSourceList | WS_GROUP),
    dlg::GROUPBOX("", IDC_CSV_SETUP_GROUP, 236, 2, 258, 210),
    dlg::LTEXT("There is an Embedded Dialog Here!!!!", IDC_CSV_SETUP_PLACE, 242, 14, 246, 186),
    dlg::GROUPBOX("Command Limiter", IDC_STATIC, 7, 70, 222, 142),
    dlg::LTEXT("There is an Embedded Dialog Here!!!!", IDC_CSV_LIMITER_PLACE, 13, 80, 210, 139),
};
constexpr DlgTemplate kSourceView{IDD_COMMAND_SOURCE_VIEW, "", 0, 0, 500, 214, WS_CHILD, "MS Shell Dlg", 8,
                                  kSourceViewControls};

// The command limiter page: the limiter kind, then up to four rows of label,
// edit and unit; the rows' texts are set at run time.
constexpr DWORD kRateEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// Label and edit ids run on from row to row, but the unit ids do not: rows 1 to 4 use 2423, 2422,
// 2420 and 2421. Code that walks the rows therefore needs a table of ids, not a base plus the row
// number. The two frames have ids as well, so they can be retitled or hidden with their rows.
constexpr DlgControl kLimiterControls[] = {
    dlg::AUTORADIOBUTTON("Off", IDC_CL_OFF, 6, 2, 40, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Linear Ramp", IDC_CL_LINEAR_RAMP, 52, 2, 64, 10),
    dlg::AUTORADIOBUTTON("Accel/Decel", IDC_CL_ACCEL_DECEL, 122, 2, 64, 10),
    dlg::GROUPBOX("Positive Velocity", IDC_CL_POSITIVE_GROUP, 2, 16, 206, 48),
    dlg::RTEXT("Max. Acceleration:", IDC_CL_LABEL_1, 8, 30, 84, 8),
    dlg::EDITTEXT(IDC_CL_EDIT_1, 96, 28, 54, 12, kRateEdit),
    dlg::LTEXT("dist/sec\xb2", IDC_CL_UNIT_1, 154, 30, 52, 8),
    dlg::RTEXT("Max. Deceleration:", IDC_CL_LABEL_2, 8, 46, 84, 8),
    dlg::EDITTEXT(IDC_CL_EDIT_2, 96, 44, 54, 12, kRateEdit),
    dlg::LTEXT("dist/sec\xb2", IDC_CL_UNIT_2, 154, 46, 52, 8),
    dlg::GROUPBOX("Negative Velocity", IDC_CL_NEGATIVE_GROUP, 2, 68, 206, 48),
    dlg::RTEXT("Max. Acceleration:", IDC_CL_LABEL_3, 8, 82, 84, 8),
    dlg::EDITTEXT(IDC_CL_EDIT_3, 96, 80, 54, 12, kRateEdit),
    dlg::LTEXT("dist/sec\xb2", IDC_CL_UNIT_3, 154, 82, 52, 8),
    dlg::RTEXT("Max. Deceleration:", IDC_CL_LABEL_4, 8, 98, 84, 8),
    dlg::EDITTEXT(IDC_CL_EDIT_4, 96, 96, 54, 12, kRateEdit),
    dlg::LTEXT("dist/sec\xb2", IDC_CL_UNIT_4, 154, 98, 52, 8),
};
constexpr DlgTemplate kLimiterPage{IDD_COMMAND_LIMITER_PAGE, "", 0, 0, 210, 139, WS_CHILD, "MS Shell Dlg", 8,
                                   kLimiterControls};

}  // namespace

void EnsureCommandSourceResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // The analog pane is the marker for the whole set: once it is found, the remaining templates
    // are taken to be there too. A new template belongs below this check, beside the others.
    if (table.FindDialog(IDD_CS_ANALOG_INPUT) != nullptr)
        return;
    table.AddDialog(kAnalog);
    table.AddDialog(kInterface);
    table.AddDialog(kMessage);
    table.AddDialog(kConflict);
    table.AddDialog(kStep);
    table.AddDialog(kPwm);
    table.AddDialog(kFollowing);
    table.AddDialog(kOrvane);
    table.AddDialog(kSourceView);
    table.AddDialog(kLimiterPage);
}

}  // namespace kv_resources
