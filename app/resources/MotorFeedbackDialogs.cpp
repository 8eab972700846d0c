// Dialog 485 (the auxiliary encoder's set-up pane, 163 x 64, a group box
// filling it).

#include "app/resources/MotorFeedbackResources.h"

namespace kv_resources {

namespace {

constexpr DlgControl kAuxControls[] = {
    dlg::GROUPBOX("", IDC_STATIC, 0, 0, 163, 64),
    dlg::LTEXT("Type:", IDC_AUX_TYPE_LABEL, 8, 12, 40, 8),
    dlg::COMBOBOX(IDC_AUX_TYPE, 50, 10, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Resolution:", IDC_AUX_RESOLUTION_LABEL, 8, 29, 40, 8),
    dlg::EDITTEXT(IDC_AUX_RESOLUTION, 50, 27, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_AUX_UNIT, 104, 27, 55, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::AUTOCHECKBOX("Index", IDC_AUX_INDEX, 50, 46, 50, 10, WS_TABSTOP),
};
constexpr DlgTemplate kAux{IDD_MOTOR_AUX_FEEDBACK, "", 0, 0, 163, 64, WS_CHILD, "MS Shell Dlg", 8, kAuxControls};

}  // namespace

void EnsureMotorFeedbackResources()
{
    CResourceTable& table = CResourceTable::Instance();
    if (table.FindDialog(IDD_MOTOR_AUX_FEEDBACK) != nullptr)
        return;
    table.AddDialog(kAux);
}

}  // namespace kv_resources
