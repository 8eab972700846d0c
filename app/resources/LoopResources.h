#pragma once
// The resources of the current-loop views: the current loop view (224) and
// the flux current loop view (859). Both have a hidden group box (3736) over
// which the information pane sits.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_CURRENT_LOOP_VIEW = 224;
constexpr UINT IDD_CURRENT_LOOP_FLUX_VIEW = 859;

// Shared by both views: the torque loop's controls and the information
// pane's rectangle.
constexpr int IDC_CL_INFO_PANE = 3736;
constexpr int IDC_CL_TORQUE_METHOD = 3565;
constexpr int IDC_CL_TORQUE_GAIN = 3560;
constexpr int IDC_CL_TORQUE_GAIN_SLIDER = 3561;
constexpr int IDC_CL_TORQUE_LAG = 3562;
constexpr int IDC_CL_TORQUE_LAG_SLIDER = 3563;
constexpr int IDC_CL_TORQUE_CALCULATE = 3564;

// The current loop view's captions of field 0 and field 1.
constexpr int IDC_CL_GAIN_LABEL = 1113;
constexpr int IDC_CL_LAG_LABEL = 3568;

// The flux view: the torque group's captions, the flux group and the
// field-weakening threshold speed.
constexpr int IDC_CL_TORQUE_GROUP = 3724;
constexpr int IDC_CL_TORQUE_GAIN_LABEL = 3726;
constexpr int IDC_CL_TORQUE_LAG_LABEL = 3727;
constexpr int IDC_CL_FLUX_GROUP = 3725;
constexpr int IDC_CL_FLUX_METHOD = 3566;
constexpr int IDC_CL_FLUX_GAIN = 3567;
constexpr int IDC_CL_FLUX_GAIN_LABEL = 1114;
constexpr int IDC_CL_FLUX_GAIN_SLIDER = 3569;
constexpr int IDC_CL_FLUX_LAG = 3570;
constexpr int IDC_CL_FLUX_LAG_SLIDER = 3571;
constexpr int IDC_CL_FLUX_LAG_LABEL = 3573;
constexpr int IDC_CL_FLUX_CALCULATE = 3572;
constexpr int IDC_CL_FIELD_WEAKENING = 3574;
constexpr int IDC_CL_FIELD_WEAKENING_SLIDER = 3575;
constexpr int IDC_CL_FIELD_WEAKENING_UNIT = 3841;
constexpr int IDC_CL_FIELD_WEAKENING_CALCULATE = 3576;

const DlgTemplate& CurrentLoopTemplate();
const DlgTemplate& CurrentLoopFluxTemplate();

// Adds both templates to the resource table.
void RegisterLoopResources();
// Registers them unless the current loop view's template is there already.
void EnsureLoopResources();

}  // namespace kv_resources
