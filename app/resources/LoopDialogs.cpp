// Dialogs 224 (current loop view) and 859 (flux current loop view).

#include "app/resources/LoopResources.h"

namespace kv_resources {

namespace {

constexpr DWORD kSliderStyle = TBS_AUTOTICKS | WS_TABSTOP;

constexpr DlgControl kCurrentLoopControls[] = {
    dlg::GROUPBOX("", IDC_CL_INFO_PANE, 6, 4, 290, 28, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Current Loop", IDC_STATIC, 6, 36, 290, 96),
    dlg::COMBOBOX(IDC_CL_TORQUE_METHOD, 16, 50, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Kp:", IDC_CL_GAIN_LABEL, 16, 72, 22, 8),
    dlg::EDITTEXT(IDC_CL_TORQUE_GAIN, 40, 70, 56, 12),
    dlg::CONTROL("", IDC_CL_TORQUE_GAIN_SLIDER, CtlKind::Slider, kSliderStyle, 104, 67, 184, 18),
    dlg::LTEXT("Hz:", IDC_CL_LAG_LABEL, 16, 94, 22, 8),
    dlg::EDITTEXT(IDC_CL_TORQUE_LAG, 40, 92, 56, 12),
    dlg::CONTROL("", IDC_CL_TORQUE_LAG_SLIDER, CtlKind::Slider, kSliderStyle, 104, 89, 184, 18),
    dlg::PUSHBUTTON("Calculate", IDC_CL_TORQUE_CALCULATE, 16, 112, 56, 14),
};
constexpr DlgTemplate kCurrentLoop{IDD_CURRENT_LOOP_VIEW, "", 0, 0, 302, 138, WS_CHILD, "MS Shell Dlg", 8,
                                   kCurrentLoopControls};

constexpr DlgControl kCurrentLoopFluxControls[] = {
    dlg::GROUPBOX("", IDC_CL_INFO_PANE, 6, 4, 290, 28, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Torque Loop", IDC_CL_TORQUE_GROUP, 6, 36, 290, 96),
    dlg::COMBOBOX(IDC_CL_TORQUE_METHOD, 16, 50, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Kp:", IDC_CL_TORQUE_GAIN_LABEL, 16, 72, 22, 8),
    dlg::EDITTEXT(IDC_CL_TORQUE_GAIN, 40, 70, 56, 12),
    dlg::CONTROL("", IDC_CL_TORQUE_GAIN_SLIDER, CtlKind::Slider, kSliderStyle, 104, 67, 184, 18),
    dlg::LTEXT("Hz:", IDC_CL_TORQUE_LAG_LABEL, 16, 94, 22, 8),
    dlg::EDITTEXT(IDC_CL_TORQUE_LAG, 40, 92, 56, 12),
    dlg::CONTROL("", IDC_CL_TORQUE_LAG_SLIDER, CtlKind::Slider, kSliderStyle, 104, 89, 184, 18),
    dlg::PUSHBUTTON("Calculate", IDC_CL_TORQUE_CALCULATE, 16, 112, 56, 14),
    dlg::GROUPBOX("Flux Loop", IDC_CL_FLUX_GROUP, 6, 136, 290, 96),
    dlg::COMBOBOX(IDC_CL_FLUX_METHOD, 16, 150, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Kp:", IDC_CL_FLUX_GAIN_LABEL, 16, 172, 22, 8),
    dlg::EDITTEXT(IDC_CL_FLUX_GAIN, 40, 170, 56, 12),
    dlg::CONTROL("", IDC_CL_FLUX_GAIN_SLIDER, CtlKind::Slider, kSliderStyle, 104, 167, 184, 18),
    dlg::LTEXT("Hz:", IDC_CL_FLUX_LAG_LABEL, 16, 194, 22, 8),
    dlg::EDITTEXT(IDC_CL_FLUX_LAG, 40, 192, 56, 12),
    dlg::CONTROL("", IDC_CL_FLUX_LAG_SLIDER, CtlKind::Slider, kSliderStyle, 104, 189, 184, 18),
    dlg::PUSHBUTTON("Calculate", IDC_CL_FLUX_CALCULATE, 16, 212, 56, 14),
    dlg::GROUPBOX("Field Weakening Threshold Speed", IDC_STATIC, 6, 236, 290, 56),
    dlg::EDITTEXT(IDC_CL_FIELD_WEAKENING, 16, 252, 56, 12),
    dlg::LTEXT("cyc/m", IDC_CL_FIELD_WEAKENING_UNIT, 76, 254, 40, 8),
    dlg::CONTROL("", IDC_CL_FIELD_WEAKENING_SLIDER, CtlKind::Slider, kSliderStyle, 120, 249, 168, 18),
    dlg::PUSHBUTTON("Calculate", IDC_CL_FIELD_WEAKENING_CALCULATE, 16, 272, 56, 14, NOT_WS_VISIBLE | WS_DISABLED),
};
constexpr DlgTemplate kCurrentLoopFlux{IDD_CURRENT_LOOP_FLUX_VIEW, "", 0, 0, 302, 298, WS_CHILD, "MS Shell Dlg", 8,
                                       kCurrentLoopFluxControls};

}  // namespace

const DlgTemplate& CurrentLoopTemplate()
{
    return kCurrentLoop;
}

const DlgTemplate& CurrentLoopFluxTemplate()
{
    return kCurrentLoopFlux;
}

void RegisterLoopResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kCurrentLoop);
    table.AddDialog(kCurrentLoopFlux);
}

void EnsureLoopResources()
{
    if (CResourceTable::Instance().FindDialog(IDD_CURRENT_LOOP_VIEW) == nullptr) {
        RegisterLoopResources();
    }
}

}  // namespace kv_resources
