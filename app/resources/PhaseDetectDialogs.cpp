// Form 482 ("Phase Detect"): the start button, the limits the routine may
// ignore, and its parameters. The form is as wide as the editing framework's
// information pane at its top, which it hosts at full width.

#include "app/resources/PhaseDetectResources.h"

namespace kv_resources {

namespace {

constexpr DWORD kNumberEdit = ES_AUTOHSCROLL | WS_TABSTOP;

constexpr DlgControl kControls[] = {
    dlg::GROUPBOX("", IDC_PD_INFO_PANE, 6, 4, 290, 28, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Configuration", IDC_STATIC, 6, 36, 167, 70),
    dlg::PUSHBUTTON("Phase Detect", IDC_PD_START, 14, 48, 80, 14, WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("During Phase Detection:", IDC_PD_DURING_LABEL, 14, 68, 150, 8),
    dlg::AUTOCHECKBOX("Disable Positive Limit", IDC_PD_DISABLE_POSITIVE, 22, 80, 140, 10, WS_TABSTOP),
    dlg::AUTOCHECKBOX("Disable Negative Limit", IDC_PD_DISABLE_NEGATIVE, 22, 92, 140, 10, WS_TABSTOP),
    dlg::GROUPBOX("Parameters", IDC_PD_PARAMETERS_GROUP, 6, 112, 167, 84),
    dlg::LTEXT("Settling Time:", IDC_PD_SETTLING_LABEL, 14, 128, 70, 8),
    dlg::EDITTEXT(IDC_PD_SETTLING_TIME, 88, 126, 50, 12, kNumberEdit),
    dlg::LTEXT("s", IDC_STATIC, 142, 128, 26, 8),
    dlg::AUTOCHECKBOX("Restrict Motion:", IDC_PD_RESTRICT_MOTION, 14, 150, 72, 10, WS_TABSTOP),
    dlg::EDITTEXT(IDC_PD_MAXIMUM_MOTION, 88, 149, 50, 12, kNumberEdit),
    dlg::LTEXT("", IDC_PD_MOTION_UNIT, 142, 151, 30, 8),
    dlg::LTEXT("Pulse Current:", IDC_PD_PULSE_LABEL, 14, 174, 70, 8),
    dlg::EDITTEXT(IDC_PD_PULSE_CURRENT, 88, 172, 50, 12, kNumberEdit),
    dlg::LTEXT("A", IDC_STATIC, 142, 174, 26, 8),
};

constexpr DlgTemplate kPhaseDetect{IDD_PHASE_DETECT, "", 0, 0, 302, 202, WS_CHILD, "MS Shell Dlg", 8, kControls};

}  // namespace

const DlgTemplate& PhaseDetectTemplate()
{
    return kPhaseDetect;
}

void EnsurePhaseDetectResources()
{
    CResourceTable& table = CResourceTable::Instance();
    if (table.FindDialog(IDD_PHASE_DETECT) == nullptr)
        table.AddDialog(kPhaseDetect);
}

}  // namespace kv_resources
