// Dialogs 1042 (analog command input pane), 1043 (analog feedback input pane),
// 1044 (analog sensor input pane) and 193 (the Analog Inputs view).

#include "app/resources/AnalogInputResources.h"

namespace kv_resources {

namespace {

// Shared by the number edits of all three panes, so a style changed here changes them all.
// ES_AUTOHSCROLL lets an entry grow longer than the box is wide.
constexpr DWORD kNumberEdit = ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED;

// An edit is 12 units high and its label 8, so the label starts 2 units lower to share the same
// centre: 4 + 6 and 6 + 4 both give 10. The byte \xB1 is the plus-minus sign in Latin-1 and
// Windows-1252. The measured and scaled values are static texts, which the user cannot type into.
constexpr DlgControl kCommandControls[] = {
    dlg::LTEXT("Scaling:", IDC_AI_SCALE_LABEL, 4, 6, 44, 8),
    dlg::EDITTEXT(IDC_AI_SCALE_EDIT, 50, 4, 50, 12, kNumberEdit),
    dlg::LTEXT("user_unit", IDC_AI_SCALE_UNITS, 104, 6, 52, 8),
    dlg::LTEXT("Offset:", IDC_AI_OFFSET_LABEL, 4, 20, 44, 8),
    dlg::EDITTEXT(IDC_AI_OFFSET_EDIT, 50, 18, 50, 12, kNumberEdit),
    dlg::LTEXT("V", IDC_AI_OFFSET_UNITS, 104, 20, 52, 8),
    dlg::LTEXT("Deadband: \xB1", IDC_AI_DEADBAND_LABEL, 4, 34, 44, 8),
    dlg::EDITTEXT(IDC_AI_DEADBAND_EDIT, 50, 32, 50, 12, kNumberEdit),
    dlg::LTEXT("mV", IDC_AI_DEADBAND_UNITS, 104, 34, 52, 8),
    dlg::LTEXT("Measured:", IDC_AI_INPUT_LABEL, 4, 54, 44, 8),
    dlg::CTEXT("", IDC_AI_INPUT_VALUE, 50, 54, 50, 8),
    dlg::LTEXT("V", IDC_AI_INPUT_UNITS, 104, 54, 52, 8),
    dlg::LTEXT("Scaled:", IDC_AI_SCALED_LABEL, 4, 70, 44, 8),
    dlg::CTEXT("", IDC_AI_SCALED_VALUE, 50, 70, 50, 8),
    dlg::LTEXT("user_unit", IDC_AI_SCALED_UNITS, 104, 70, 52, 8),
};
constexpr DlgTemplate kCommandPane{IDD_AI_COMMAND_PANE, "", 0, 0, 158, 87, WS_CHILD, "MS Shell Dlg", 8,
                                   kCommandControls};

// Rotary opens the radio group with WS_GROUP and Linear, next in order and without that style,
// joins it, so keep the two adjacent. The unit of the scaling is a combo box here, so this pane
// has no IDC_AI_SCALE_UNITS control to look up. The combo's height of 80 includes its dropped
// list; it ends at 102 + 34 = 136, just before the "/V" text.
constexpr DlgControl kFeedbackControls[] = {
    dlg::AUTORADIOBUTTON("Rotary", IDC_AI_ROTARY, 4, 4, 44, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Linear", IDC_AI_LINEAR, 50, 4, 44, 10),
    dlg::LTEXT("Scaling:", IDC_AI_SCALE_LABEL, 4, 22, 44, 8),
    dlg::EDITTEXT(IDC_AI_SCALE_EDIT, 50, 20, 50, 12, kNumberEdit),
    dlg::COMBOBOX(IDC_AI_SCALED_UNIT_COMBO, 102, 20, 34, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("/V", IDC_STATIC, 138, 22, 16, 8),
    dlg::LTEXT("Offset:", IDC_AI_OFFSET_LABEL, 4, 38, 44, 8),
    dlg::EDITTEXT(IDC_AI_OFFSET_EDIT, 50, 36, 50, 12, kNumberEdit),
    dlg::LTEXT("V", IDC_AI_OFFSET_UNITS, 104, 38, 52, 8),
    dlg::LTEXT("Measured:", IDC_AI_INPUT_LABEL, 4, 56, 44, 8),
    dlg::CTEXT("", IDC_AI_INPUT_VALUE, 50, 56, 50, 8),
    dlg::LTEXT("V", IDC_AI_INPUT_UNITS, 104, 56, 52, 8),
    dlg::LTEXT("Scaled:", IDC_AI_SCALED_LABEL, 4, 72, 44, 8),
    dlg::CTEXT("", IDC_AI_SCALED_VALUE, 50, 72, 50, 8),
    dlg::LTEXT("user_unit", IDC_AI_SCALED_UNITS, 104, 72, 52, 8),
};
// The lowest row ends at 72 + 8 = 80, which leaves 7 units of the pane's height for additions.
constexpr DlgTemplate kFeedbackPane{IDD_AI_FEEDBACK_PANE, "", 0, 0, 158, 87, WS_CHILD, "MS Shell Dlg", 8,
                                    kFeedbackControls};

// The control ids are those of the command pane, without the deadband row. They are unique only
// within one pane, so a control has to be looked up through the pane that owns it.
constexpr DlgControl kSensorControls[] = {
    dlg::LTEXT("Scaling:", IDC_AI_SCALE_LABEL, 4, 6, 44, 8),
    dlg::EDITTEXT(IDC_AI_SCALE_EDIT, 50, 4, 50, 12, kNumberEdit),
    dlg::LTEXT("user_unit", IDC_AI_SCALE_UNITS, 104, 6, 52, 8),
    dlg::LTEXT("Offset:", IDC_AI_OFFSET_LABEL, 4, 20, 44, 8),
    dlg::EDITTEXT(IDC_AI_OFFSET_EDIT, 50, 18, 50, 12, kNumberEdit),
    dlg::LTEXT("V", IDC_AI_OFFSET_UNITS, 104, 20, 52, 8),
    dlg::LTEXT("Measured:", IDC_AI_INPUT_LABEL, 4, 40, 44, 8),
    dlg::CTEXT("", IDC_AI_INPUT_VALUE, 50, 40, 50, 8),
    dlg::LTEXT("V", IDC_AI_INPUT_UNITS, 104, 40, 52, 8),
    dlg::LTEXT("Scaled:", IDC_AI_SCALED_LABEL, 4, 56, 44, 8),
    dlg::CTEXT("", IDC_AI_SCALED_VALUE, 50, 56, 50, 8),
    dlg::LTEXT("user_unit", IDC_AI_SCALED_UNITS, 104, 56, 52, 8),
};
constexpr DlgTemplate kSensorPane{IDD_AI_SENSOR_PANE, "", 0, 0, 158, 87, WS_CHILD, "MS Shell Dlg", 8, kSensorControls};

// The grid keeps 7 units from the group's left, right and bottom edges: 14 + 372 = 386 against 7 +
// 386 = 393. Resize both together.
constexpr DlgControl kViewControls[] = {
    dlg::GROUPBOX("Analog Inputs", IDC_AI_GROUP, 7, 7, 386, 226),
    dlg::CONTROL("", IDC_AI_GRID, CtlKind::Grid, WS_TABSTOP, 14, 19, 372, 207),
};
constexpr DlgTemplate kView{IDD_ANALOG_INPUTS_VIEW, "", 0, 0, 400, 240, WS_CHILD, "MS Shell Dlg", 8, kViewControls};

}  // namespace

void EnsureAnalogInputResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // The command pane stands for all four templates: once it is found, none of them is added. A
    // further template belongs in this same block.
    if (table.FindDialog(IDD_AI_COMMAND_PANE) != nullptr)
        return;
    table.AddDialog(kCommandPane);
    table.AddDialog(kFeedbackPane);
    table.AddDialog(kSensorPane);
    table.AddDialog(kView);
}

}  // namespace kv_resources
