#pragma once
// The resources of the loop views: the current loop view (224), the flux
// current loop view (859), the velocity loop pane (147), the position loop
// pane (149), the loop gains view (808) and the velocity feedback filters
// view (855), whose views have a hidden group box (3736) over which the
// information pane sits; and the waveform generator page (162) with the
// refusals of a mode change during homing or phase detection.

#include <span>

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

// The velocity loop pane.
constexpr UINT IDD_VELOCITY_LOOP_PANE = 147;
constexpr int IDC_VL_KP = 1176;
constexpr int IDC_VL_KI = 1196;
constexpr int IDC_VL_KD = 1197;
constexpr int IDC_VL_AFF = 1198;
constexpr int IDC_VL_KP_SLIDER = 1175;
constexpr int IDC_VL_KI_SLIDER = 1199;
constexpr int IDC_VL_KD_SLIDER = 1200;
constexpr int IDC_VL_AFF_SLIDER = 1201;
constexpr int IDC_VL_KP_LABEL = 1113;
constexpr int IDC_VL_KI_LABEL = 1859;
constexpr int IDC_VL_KD_LABEL = 1860;
constexpr int IDC_VL_AFF_LABEL = 1861;

// The position loop pane.
constexpr UINT IDD_POSITION_LOOP_PANE = 149;
constexpr int IDC_PL_KP = 1116;
constexpr int IDC_PL_KI = 1177;
constexpr int IDC_PL_KD = 1178;
constexpr int IDC_PL_VFF = 1180;
constexpr int IDC_PL_AFF = 1181;
constexpr int IDC_PL_KP_SLIDER = 1802;
constexpr int IDC_PL_KI_SLIDER = 1803;
constexpr int IDC_PL_KD_SLIDER = 1804;
constexpr int IDC_PL_VFF_SLIDER = 1152;
constexpr int IDC_PL_AFF_SLIDER = 1153;
constexpr int IDC_PL_PRESET_LABEL = 3312;
constexpr int IDC_PL_PRESET = 2592;
constexpr int IDC_PL_SET = 1007;
constexpr int IDC_PL_MEASURED_LABEL = 3308;
constexpr int IDC_PL_MEASURED = 3310;
constexpr int IDC_PL_TARGET_LABEL = 3309;
constexpr int IDC_PL_TARGET = 3311;
constexpr int IDC_PL_PRESET_UNIT = 3315;
constexpr int IDC_PL_MEASURED_UNIT = 3313;
constexpr int IDC_PL_TARGET_UNIT = 3314;

// The loop gains view: the panes' placeholders and the information pane.
constexpr UINT IDD_LOOP_GAINS_VIEW = 808;
constexpr int IDC_LOOP_VELOCITY_PLACE = 3584;
constexpr int IDC_LOOP_POSITION_PLACE = 3585;
constexpr int IDC_LOOP_INFO_PANE = 3736;

// The velocity feedback filters view.
constexpr UINT IDD_LOOP_FILTER_VIEW = 855;
constexpr int IDC_LF_GROUP = 3582;
constexpr int IDC_LF_FREQUENCY = 2209;
constexpr int IDC_LF_FREQUENCY_SLIDER = 2210;
constexpr int IDC_LF_SMOOTHING_LABEL = 3761;
constexpr int IDC_LF_SMOOTHING = 2211;
constexpr int IDC_LF_SMOOTHING_SLIDER = 2212;

// The bi-quad filter settings pane.
constexpr UINT IDD_BIQUAD_SETTINGS_PANE = 1047;
constexpr int IDC_BQ_LOCATION = 3795;
constexpr int IDC_BQ_K_LABEL = 3796;
constexpr int IDC_BQ_K = 3797;
constexpr int IDC_BQ_A1 = 3798;
constexpr int IDC_BQ_A1_LABEL = 3799;
constexpr int IDC_BQ_A2 = 3800;
constexpr int IDC_BQ_A2_LABEL = 3801;
constexpr int IDC_BQ_B0 = 3802;
constexpr int IDC_BQ_B0_LABEL = 3803;
constexpr int IDC_BQ_B1 = 3804;
constexpr int IDC_BQ_B1_LABEL = 3805;
constexpr int IDC_BQ_B2 = 3806;
constexpr int IDC_BQ_B2_LABEL = 3807;

// The custom filters view: a group and a hidden placeholder per configuration.
constexpr UINT IDD_CUSTOM_FILTERS_VIEW = 1048;
constexpr int IDC_CF_GROUP0 = 3802;
constexpr int IDC_CF_PLACE0 = 3799;
constexpr int IDC_CF_GROUP1 = 3801;
constexpr int IDC_CF_PLACE1 = 3800;

// The advanced loop settings view: the integrator decay of both loops.
constexpr UINT IDD_ADVANCED_LOOP_SETTINGS_VIEW = 812;
constexpr int IDC_ALS_VELOCITY_GROUP = 3308;
constexpr int IDC_ALS_VELOCITY_ENABLED = 1809;
constexpr int IDC_ALS_VELOCITY_RATE_LABEL = 3576;
constexpr int IDC_ALS_VELOCITY_RATE = 3577;
constexpr int IDC_ALS_VELOCITY_RATE_UNIT = 3578;
constexpr int IDC_ALS_VELOCITY_WINDOW_LABEL = 3579;
constexpr int IDC_ALS_VELOCITY_WINDOW = 3580;
constexpr int IDC_ALS_VELOCITY_WINDOW_UNIT = 3581;
constexpr int IDC_ALS_POSITION_GROUP = 3307;
constexpr int IDC_ALS_POSITION_ENABLED = 1808;
constexpr int IDC_ALS_POSITION_RATE_LABEL = 3575;
constexpr int IDC_ALS_POSITION_RATE = 3570;
constexpr int IDC_ALS_POSITION_RATE_UNIT = 3574;
constexpr int IDC_ALS_POSITION_WINDOW_LABEL = 3573;
constexpr int IDC_ALS_POSITION_WINDOW = 3571;
constexpr int IDC_ALS_POSITION_WINDOW_UNIT = 3572;

const DlgTemplate& CurrentLoopTemplate();
const DlgTemplate& CurrentLoopFluxTemplate();

const DlgTemplate& VelocityLoopTemplate();
const DlgTemplate& PositionLoopTemplate();
const DlgTemplate& LoopGainsTemplate();
const DlgTemplate& LoopFilterTemplate();
const DlgTemplate& BiquadSettingsTemplate();
const DlgTemplate& CustomFiltersTemplate();
const DlgTemplate& AdvancedLoopSettingsTemplate();

// Adds the templates to the resource table.
void RegisterLoopResources();
// Registers them unless the current loop view's template is there already.
void EnsureLoopResources();

// The waveform generator page (162) and the two refusals shared by every
// window that changes the drive's mode while a homing or phase-detection
// routine runs (275, 61456).

constexpr UINT IDD_WAVEFORM_GENERATOR = 162;
constexpr int IDC_WAVEFORM_ENABLED = 3285;
constexpr int IDC_WAVEFORM_TYPE = 3269;
constexpr int IDC_WAVEFORM_TARGET = 3270;
constexpr int IDC_WAVEFORM_FREQUENCY = 1737;
constexpr int IDC_WAVEFORM_AMPLITUDE = 1739;
constexpr int IDC_WAVEFORM_ZERO_AMPLITUDE = 2008;
constexpr int IDC_WAVEFORM_AMPLITUDE_UNIT = 1732;
constexpr int IDC_WAVEFORM_OFFSET = 1741;
constexpr int IDC_WAVEFORM_OFFSET_BUTTON = 1004;
constexpr int IDC_WAVEFORM_OFFSET_UNIT = 1743;
constexpr int IDC_WAVEFORM_SYMMETRY = 1740;

constexpr UINT IDS_HOMING_ASSERTED = 275;
constexpr UINT IDS_PHASE_DETECT_ASSERTED = 61456;

const DlgTemplate& WaveformGeneratorTemplate();
std::span<const StringEntry> LoopsStrings();

// Adds the waveform generator page and the two refusals to the resource
// table.
void RegisterLoopsResources();
// The same, once per process (the pages' constructors call it).
void EnsureLoopsResources();

}  // namespace kv_resources
