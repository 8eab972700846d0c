// Dialogs 846 and 847 (move edit panes), 132 (move calculation) and its
// condition forms 666, 135 and 136.

#include "app/resources/MotionResources.h"

namespace kv_resources {

namespace {

// CBS_DROPDOWNLIST lets the user pick an entry but not type one. The 60 units of height given to
// each combo box below cover the opened list as well, so they may run over the rows beneath.
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// The style has no ES_NUMBER, so it does not hold input to digits: signs, decimal points and
// letters get through, and whoever reads the field must check the text.
constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_TABSTOP;

// The pane lays the rows out itself: each shown row goes to the first row's
// place plus its offset, so the rows' own places only matter before that.
constexpr DlgControl kDynMoveEditControls[] = {
    dlg::GROUPBOX("Motion", IDC_DM_GROUP, 0, 0, 150, 118),
    dlg::LTEXT("Position:", IDC_DM_POSITION_LABEL, 6, 12, 44, 8),
    dlg::EDITTEXT(IDC_DM_POSITION, 52, 10, 56, 12, kNumber),
    dlg::LTEXT("cts", IDC_DM_POSITION_UNIT, 111, 12, 36, 8),
    dlg::LTEXT("Distance:", IDC_DM_DISTANCE_LABEL, 6, 25, 44, 8),
    dlg::EDITTEXT(IDC_DM_DISTANCE, 52, 23, 56, 12, kNumber),
    dlg::LTEXT("cts", IDC_DM_DISTANCE_UNIT, 111, 25, 36, 8),
    dlg::LTEXT("Direction:", IDC_DM_DIRECTION_LABEL, 6, 38, 44, 8),
    dlg::COMBOBOX(IDC_DM_DIRECTION, 52, 36, 56, 60, kCombo),
    dlg::LTEXT("Velocity:", IDC_DM_VELOCITY_LABEL, 6, 51, 44, 8),
    dlg::EDITTEXT(IDC_DM_VELOCITY, 52, 49, 56, 12, kNumber),
    dlg::LTEXT("cts/s", IDC_DM_VELOCITY_UNIT, 111, 51, 36, 8),
    dlg::LTEXT("Accel:", IDC_DM_ACCEL_LABEL, 6, 64, 44, 8),
    dlg::EDITTEXT(IDC_DM_ACCEL, 52, 62, 56, 12, kNumber),
    dlg::LTEXT("cts/s\xB2", IDC_DM_ACCEL_UNIT, 111, 64, 36, 8),
    dlg::LTEXT("Decel:", IDC_DM_DECEL_LABEL, 6, 77, 44, 8),
    dlg::EDITTEXT(IDC_DM_DECEL, 52, 75, 56, 12, kNumber),
    dlg::LTEXT("cts/s\xB2", IDC_DM_DECEL_UNIT, 111, 77, 36, 8),
    dlg::LTEXT("Jerk:", IDC_DM_JERK_LABEL, 6, 90, 44, 8),
    dlg::EDITTEXT(IDC_DM_JERK, 52, 88, 56, 12, kNumber),
    dlg::LTEXT("cts/s\xB3", IDC_DM_JERK_UNIT, 111, 90, 36, 8),
    dlg::LTEXT("Dwell:", IDC_DM_DWELL_LABEL, 6, 103, 44, 8),
    dlg::EDITTEXT(IDC_DM_DWELL, 52, 101, 56, 12, kNumber),
    dlg::LTEXT("s", IDC_DM_DWELL_UNIT, 111, 103, 36, 8),
};

// The 150 x 120 size equals the hidden placeholders in dialogs 102, 848, 849 and 850. If a row is
// added and the pane grows, those placeholders and the dialogs around them must grow too. The
// group box is 118 high and the last edit ends at 101 + 12 = 113.
constexpr DlgTemplate kDynMoveEdit{IDD_DYN_MOVE_EDIT,   "", 0, 0, 150, 120, WS_CHILD, "MS Shell Dlg", 8,
                                   kDynMoveEditControls};

// The order of the entries is also the tab order, so the focus goes from Capture to Offset, then
// End, then Start.
constexpr DlgControl kRegWindowEditControls[] = {
    dlg::GROUPBOX("Registration", IDC_RW_GROUP, 0, 0, 150, 70),
    dlg::LTEXT("Capture:", IDC_RW_CAPTURE_LABEL, 6, 12, 44, 8),
    dlg::COMBOBOX(IDC_RW_CAPTURE, 52, 10, 56, 60, kCombo),
    dlg::LTEXT("Offset:", IDC_RW_OFFSET_LABEL, 6, 27, 44, 8),
    dlg::EDITTEXT(IDC_RW_OFFSET, 52, 25, 56, 12, kNumber),
    dlg::LTEXT("cts", IDC_RW_OFFSET_UNIT, 111, 27, 36, 8),
    dlg::LTEXT("End:", IDC_RW_END_LABEL, 6, 41, 44, 8),
    dlg::EDITTEXT(IDC_RW_END, 52, 39, 56, 12, kNumber),
    dlg::LTEXT("cts", IDC_RW_END_UNIT, 111, 41, 36, 8),
    dlg::LTEXT("Start:", IDC_RW_START_LABEL, 6, 55, 44, 8),
    dlg::EDITTEXT(IDC_RW_START, 52, 53, 56, 12, kNumber),
    dlg::LTEXT("cts", IDC_RW_START_UNIT, 111, 55, 36, 8),
};

// Matches the 150 x 72 placeholder IDC_IE_REG_PLACE of dialog 102. The last edit ends at 53 + 12 =
// 65, inside the 70 units of the group box.
constexpr DlgTemplate kRegWindowEdit{IDD_REG_WINDOW_EDIT,   "", 0, 0, 150, 72, WS_CHILD, "MS Shell Dlg", 8,
                                     kRegWindowEditControls};

// The plot takes the left part; details and the plot parameters sit on the
// right, the condition form on the hidden placeholder.
constexpr DlgControl kMoveCalcsControls[] = {
    dlg::CONTROL("", IDC_MC_PLOT, CtlKind::Custom, WS_TABSTOP, 4, 4, 260, 150),
    dlg::GROUPBOX("Details", IDC_MC_DETAILS_GROUP, 270, 4, 196, 74),
    dlg::CONTROL("", IDC_MC_DETAILS, CtlKind::ListView, LVS_REPORT | LVS_NOSORTHEADER | WS_BORDER, 276, 16, 184, 56),
    dlg::GROUPBOX("Plot Parameters", IDC_MC_PARAMETERS_GROUP, 270, 82, 196, 72),
    dlg::LTEXT("", IDC_MC_FORM_PLACE, 276, 94, 184, 36, NOT_WS_VISIBLE),
    dlg::LTEXT("Max Velocity:", IDC_MC_MAX_VELOCITY_LABEL, 276, 138, 50, 8),
    dlg::LTEXT("000000", IDC_MC_MAX_VELOCITY, 328, 138, 60, 8),
    dlg::LTEXT("cts/s", IDC_MC_MAX_VELOCITY_UNIT, 392, 138, 60, 8),
};

// The two group boxes end level with the plot: 82 + 72 = 154 and 4 + 150 = 154. The size must stay
// equal to IDC_MCV_CALCS_PLACE in dialog 131, which is also 470 x 158.
constexpr DlgTemplate kMoveCalcs{IDD_MOVE_CALCS, "", 0, 0, 470, 158, WS_CHILD, "MS Shell Dlg", 8, kMoveCalcsControls};

// Places are relative to the form, not to pane 132. The three condition forms share the columns 0,
// 58 and 122, so the input stays in the same spot when one form replaces another.
constexpr DlgControl kAbsIndexConditionControls[] = {
    dlg::LTEXT("Start Position:", IDC_CF_START_POSITION_LABEL, 0, 2, 56, 8),
    dlg::EDITTEXT(IDC_CF_START_POSITION, 58, 0, 60, 12, kNumber),
    dlg::LTEXT("cts", IDC_CF_START_POSITION_UNIT, 122, 2, 40, 8),
};

// The 184 x 36 size is that of IDC_MC_FORM_PLACE. Placed at 94 the form ends at 130, clear of the
// Max Velocity row at 138; a second input row has to fit into these 36 units.
constexpr DlgTemplate kAbsIndexCondition{IDD_ABS_INDEX_CONDITION,   "", 0, 0, 184, 36, WS_CHILD, "MS Shell Dlg", 8,
                                         kAbsIndexConditionControls};

constexpr DlgControl kJogConditionControls[] = {
    dlg::LTEXT("Plot Time:", IDC_CF_PLOT_TIME_LABEL, 0, 2, 56, 8),
    dlg::EDITTEXT(IDC_CF_PLOT_TIME, 58, 0, 60, 12, kNumber),
    dlg::LTEXT("s", IDC_CF_PLOT_TIME_UNIT, 122, 2, 40, 8),
};

// Same size as the other two condition forms, so one placeholder serves all three.
constexpr DlgTemplate kJogCondition{IDD_JOG_CONDITION,    "", 0, 0, 184, 36, WS_CHILD, "MS Shell Dlg", 8,
                                    kJogConditionControls};

constexpr DlgControl kRegConditionControls[] = {
    dlg::LTEXT("Distance:", IDC_CF_CAPTURE_DISTANCE_LABEL, 0, 2, 56, 8),
    dlg::EDITTEXT(IDC_CF_CAPTURE_DISTANCE, 58, 0, 60, 12, kNumber),
    dlg::LTEXT("ct", IDC_CF_CAPTURE_DISTANCE_UNIT, 122, 2, 40, 8),
};

// The style has no WS_CAPTION, so the caption text gets no title bar of its own.
constexpr DlgTemplate kRegCondition{IDD_REG_CONDITION,    "Capture Trigger", 0, 0, 184, 36, WS_CHILD, "MS Shell Dlg", 8,
                                    kRegConditionControls};

}  // namespace

// The reference is to constant static data: it stays valid for the whole run and can be used
// before RegisterMotionResources has been called.
const DlgTemplate& DynMoveEditTemplate()
{
    return kDynMoveEdit;
}

const DlgTemplate& RegWindowEditTemplate()
{
    return kRegWindowEdit;
}

// The condition forms have no such accessor; outside this file they are reached by id through the
// resource table.
const DlgTemplate& MoveCalcsTemplate()
{
    return kMoveCalcs;
}

// Must run before a dialog is looked up by id in the table. Calling it again is harmless.
void RegisterMotionResources()
{
    // The initializer of a local static runs on the first call only, and concurrent callers wait
    // for it. If it throws, the static stays uninitialized and the next call tries again.
    static const bool registered = [] {
        CResourceTable& table = CResourceTable::Instance();
        table.AddDialog(kDynMoveEdit);
        table.AddDialog(kRegWindowEdit);
        table.AddDialog(kMoveCalcs);
        table.AddDialog(kAbsIndexCondition);
        table.AddDialog(kJogCondition);
        table.AddDialog(kRegCondition);
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
