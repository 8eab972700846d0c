// Dialogs 224 (current loop view), 859 (flux current loop view), 147 (velocity
// loop pane), 149 (position loop pane), 808 (loop gains view) and 855
// (velocity feedback filters view); dialog 162 (the waveform generator page
// beside the oscilloscope) and the strings 275 and 61456.

#include "app/resources/LoopResources.h"

namespace kv_resources {

namespace {

// Holds the layouts of the loop tuning views and panes, and of the waveform generator page with
// two refusal messages. They form two separate sets with nearly equal names: RegisterLoopResources
// adds the nine loop dialogs, RegisterLoopsResources the waveform page and the strings. Each set
// has its own Ensure function, and calling one does not bring in the other. The template functions
// return the same layouts without going through the resource table.
constexpr DWORD kSliderStyle = TBS_AUTOTICKS | WS_TABSTOP;

// Label, edit and slider of a row share a centre line although their heights differ: for Kp, 72 +
// 4, 70 + 6 and 67 + 9 all give 76. Keep this when moving a row. The method list is created empty,
// so its entries come at run time.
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
// The size follows from the boxes: 6 + 290 + 6 = 302 wide, and 36 + 96 + 6 = 138 high.
constexpr DlgTemplate kCurrentLoop{IDD_CURRENT_LOOP_VIEW, "", 0, 0, 302, 138, WS_CHILD, "MS Shell Dlg", 8,
                                   kCurrentLoopControls};

// The torque controls use the same id constants as in kCurrentLoopControls, so the same code can
// drive them in either view. The group box and the Kp and Hz labels are the exceptions, with
// constants of their own here. The flux group repeats the torque group 100 units lower, for
// example the gain edit at 170 instead of 70, so a change to one layout belongs in both.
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
// The Calculate button of the field weakening group is created both hidden and disabled, so it
// takes two steps to make it usable: showing it and enabling it.
constexpr DlgTemplate kCurrentLoopFlux{IDD_CURRENT_LOOP_FLUX_VIEW, "", 0, 0, 302, 298, WS_CHILD, "MS Shell Dlg", 8,
                                       kCurrentLoopFluxControls};

// The gain edits start disabled while the sliders carry no WS_DISABLED, so code that locks or
// unlocks a gain has to set both controls and not rely on their starting state. Rows are 16 units
// apart.
constexpr DlgControl kVelocityLoopControls[] = {
    dlg::GROUPBOX("Velocity Loop", IDC_STATIC, 2, 2, 148, 82),
    dlg::LTEXT("Kp:", IDC_VL_KP_LABEL, 8, 16, 18, 8),
    dlg::EDITTEXT(IDC_VL_KP, 28, 14, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_VL_KP_SLIDER, CtlKind::Slider, kSliderStyle, 72, 11, 74, 16),
    dlg::LTEXT("Ki:", IDC_VL_KI_LABEL, 8, 32, 18, 8),
    dlg::EDITTEXT(IDC_VL_KI, 28, 30, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_VL_KI_SLIDER, CtlKind::Slider, kSliderStyle, 72, 27, 74, 16),
    dlg::LTEXT("Kd:", IDC_VL_KD_LABEL, 8, 48, 18, 8),
    dlg::EDITTEXT(IDC_VL_KD, 28, 46, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_VL_KD_SLIDER, CtlKind::Slider, kSliderStyle, 72, 43, 74, 16),
    dlg::LTEXT("Aff:", IDC_VL_AFF_LABEL, 8, 64, 18, 8),
    dlg::EDITTEXT(IDC_VL_AFF, 28, 62, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_VL_AFF_SLIDER, CtlKind::Slider, kSliderStyle, 72, 59, 74, 16),
};
// The size of 152 by 88 equals that of IDC_LOOP_VELOCITY_PLACE in the loop gains view; the two
// have to change together.
constexpr DlgTemplate kVelocityLoop{IDD_VELOCITY_LOOP_PANE, "", 0, 0, 152, 88, WS_CHILD, "MS Shell Dlg", 8,
                                    kVelocityLoopControls};

// The five gain rows follow the velocity pane's pattern: edits at 14, 30, 46, 62 and 78. Here the
// gain labels carry IDC_STATIC, so unlike those of the velocity pane they cannot be reached one by
// one through an id. In the lower group only the preset is an edit; the measured and target
// positions are right-aligned labels that start empty.
constexpr DlgControl kPositionLoopControls[] = {
    dlg::GROUPBOX("Position Loop", IDC_STATIC, 2, 2, 148, 96),
    dlg::LTEXT("Kp:", IDC_STATIC, 8, 16, 18, 8),
    dlg::EDITTEXT(IDC_PL_KP, 28, 14, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_PL_KP_SLIDER, CtlKind::Slider, kSliderStyle, 72, 11, 74, 16),
    dlg::LTEXT("Ki:", IDC_STATIC, 8, 32, 18, 8),
    dlg::EDITTEXT(IDC_PL_KI, 28, 30, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_PL_KI_SLIDER, CtlKind::Slider, kSliderStyle, 72, 27, 74, 16),
    dlg::LTEXT("Kd:", IDC_STATIC, 8, 48, 18, 8),
    dlg::EDITTEXT(IDC_PL_KD, 28, 46, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_PL_KD_SLIDER, CtlKind::Slider, kSliderStyle, 72, 43, 74, 16),
    dlg::LTEXT("Vff:", IDC_STATIC, 8, 64, 18, 8),
    dlg::EDITTEXT(IDC_PL_VFF, 28, 62, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_PL_VFF_SLIDER, CtlKind::Slider, kSliderStyle, 72, 59, 74, 16),
    dlg::LTEXT("Aff:", IDC_STATIC, 8, 80, 18, 8),
    dlg::EDITTEXT(IDC_PL_AFF, 28, 78, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_PL_AFF_SLIDER, CtlKind::Slider, kSliderStyle, 72, 75, 74, 16),
    dlg::GROUPBOX("Set Position", IDC_STATIC, 2, 102, 148, 80),
    dlg::LTEXT("Preset Position:", IDC_PL_PRESET_LABEL, 8, 116, 64, 8),
    dlg::EDITTEXT(IDC_PL_PRESET, 74, 114, 42, 12),
    dlg::LTEXT("cnt", IDC_PL_PRESET_UNIT, 120, 116, 26, 8),
    dlg::PUSHBUTTON("Set", IDC_PL_SET, 74, 130, 42, 14),
    dlg::LTEXT("Measured Position:", IDC_PL_MEASURED_LABEL, 8, 150, 64, 8),
    dlg::RTEXT("", IDC_PL_MEASURED, 74, 150, 42, 8),
    dlg::LTEXT("cnt", IDC_PL_MEASURED_UNIT, 120, 150, 26, 8),
    dlg::LTEXT("Target Position:", IDC_PL_TARGET_LABEL, 8, 164, 64, 8),
    dlg::RTEXT("", IDC_PL_TARGET, 74, 164, 42, 8),
    dlg::LTEXT("cnt", IDC_PL_TARGET_UNIT, 120, 164, 26, 8),
};
// The size of 152 by 185 equals that of IDC_LOOP_POSITION_PLACE in the loop gains view.
constexpr DlgTemplate kPositionLoop{IDD_POSITION_LOOP_PANE, "", 0, 0, 152, 185, WS_CHILD, "MS Shell Dlg", 8,
                                    kPositionLoopControls};

// The view itself shows nothing at first: all three controls are hidden. The two place labels mark
// where the velocity and position panes go, one above the other: the first ends at 44 + 88 = 132
// and the second starts at 138. A taller velocity pane would run into the position pane unless
// that start moves too.
constexpr DlgControl kLoopGainsControls[] = {
    dlg::GROUPBOX("Kavelin Information", IDC_LOOP_INFO_PANE, 7, 6, 290, 28, NOT_WS_VISIBLE),
    dlg::LTEXT("", IDC_LOOP_VELOCITY_PLACE, 7, 44, 152, 88, NOT_WS_VISIBLE),
    dlg::LTEXT("", IDC_LOOP_POSITION_PLACE, 7, 138, 152, 185, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kLoopGains{IDD_LOOP_GAINS_VIEW, "", 0, 0, 304, 330, WS_CHILD, "MS Shell Dlg", 8,
                                 kLoopGainsControls};

// Both edits start disabled and the sliders do not, as in the gain panes. The smoothing label has
// an id of its own, while the frequency label is IDC_STATIC and cannot be addressed alone.
constexpr DlgControl kLoopFilterControls[] = {
    dlg::GROUPBOX("Kavelin Information", IDC_LOOP_INFO_PANE, 7, 6, 290, 28, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Velocity Feedback Adjustment", IDC_LF_GROUP, 7, 40, 290, 60),
    dlg::LTEXT("Filter Frequency:", IDC_STATIC, 15, 56, 84, 8),
    dlg::EDITTEXT(IDC_LF_FREQUENCY, 102, 54, 50, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_LF_FREQUENCY_SLIDER, CtlKind::Slider, kSliderStyle, 158, 51, 132, 18),
    dlg::LTEXT("Low Speed Smoothing:", IDC_LF_SMOOTHING_LABEL, 15, 78, 84, 8),
    dlg::EDITTEXT(IDC_LF_SMOOTHING, 102, 76, 50, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::CONTROL("", IDC_LF_SMOOTHING_SLIDER, CtlKind::Slider, kSliderStyle, 158, 73, 132, 18),
};
constexpr DlgTemplate kLoopFilter{IDD_LOOP_FILTER_VIEW, "", 0, 0, 304, 106, WS_CHILD, "MS Shell Dlg", 8,
                                  kLoopFilterControls};

// The coefficients stand in two columns, K, A1 and A2 on the left and B0, B1 and B2 on the right,
// and the default tab order follows the array, so Tab goes down the left column first. The
// location list has no entries until code adds them.
constexpr DlgControl kBiquadSettingsControls[] = {
    dlg::LTEXT("Location:", IDC_STATIC, 8, 8, 36, 8),
    dlg::COMBOBOX(IDC_BQ_LOCATION, 48, 6, 100, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::GROUPBOX("Gains", IDC_STATIC, 4, 24, 200, 66),
    dlg::LTEXT("K:", IDC_BQ_K_LABEL, 12, 38, 14, 8),
    dlg::EDITTEXT(IDC_BQ_K, 28, 36, 70, 12),
    dlg::LTEXT("A1:", IDC_BQ_A1_LABEL, 12, 54, 14, 8),
    dlg::EDITTEXT(IDC_BQ_A1, 28, 52, 70, 12),
    dlg::LTEXT("A2:", IDC_BQ_A2_LABEL, 12, 70, 14, 8),
    dlg::EDITTEXT(IDC_BQ_A2, 28, 68, 70, 12),
    dlg::LTEXT("B0:", IDC_BQ_B0_LABEL, 108, 38, 14, 8),
    dlg::EDITTEXT(IDC_BQ_B0, 124, 36, 70, 12),
    dlg::LTEXT("B1:", IDC_BQ_B1_LABEL, 108, 54, 14, 8),
    dlg::EDITTEXT(IDC_BQ_B1, 124, 52, 70, 12),
    dlg::LTEXT("B2:", IDC_BQ_B2_LABEL, 108, 70, 14, 8),
    dlg::EDITTEXT(IDC_BQ_B2, 124, 68, 70, 12),
};
// At 208 by 94 it fits either place label of the custom filters view exactly.
constexpr DlgTemplate kBiquadSettings{IDD_BIQUAD_SETTINGS_PANE, "", 0, 0, 208, 94, WS_CHILD, "MS Shell Dlg", 8,
                                      kBiquadSettingsControls};

// One pane template serves both configurations, so the two hidden places have the same size and
// the second group is the first moved down by 118 units (4 to 122, 16 to 134).
constexpr DlgControl kCustomFiltersControls[] = {
    dlg::GROUPBOX("Configuration 0", IDC_CF_GROUP0, 6, 4, 220, 112),
    dlg::LTEXT("", IDC_CF_PLACE0, 12, 16, 208, 94, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Configuration 1", IDC_CF_GROUP1, 6, 122, 220, 112),
    dlg::LTEXT("", IDC_CF_PLACE1, 12, 134, 208, 94, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kCustomFilters{IDD_CUSTOM_FILTERS_VIEW, "", 0, 0, 232, 240, WS_CHILD, "MS Shell Dlg", 8,
                                     kCustomFiltersControls};

// The position group repeats the velocity group 90 units lower, for example the rate edit at 160
// instead of 70. The two Enabled boxes start disabled, but the rate and window edits do not, so
// their state has to be set in code to match the box. User Units is only a starting text; the
// label has an id so that it can be replaced.
constexpr DlgControl kAdvancedLoopSettingsControls[] = {
    dlg::GROUPBOX("Kavelin Information", IDC_LOOP_INFO_PANE, 6, 4, 304, 28, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Velocity Integrator Decay", IDC_ALS_VELOCITY_GROUP, 6, 38, 304, 84),
    dlg::AUTOCHECKBOX("Enabled", IDC_ALS_VELOCITY_ENABLED, 16, 52, 60, 10, WS_DISABLED | WS_TABSTOP),
    dlg::LTEXT("Rate:", IDC_ALS_VELOCITY_RATE_LABEL, 16, 72, 84, 8),
    dlg::EDITTEXT(IDC_ALS_VELOCITY_RATE, 104, 70, 60, 12),
    dlg::LTEXT("% of Integrator Gain", IDC_ALS_VELOCITY_RATE_UNIT, 170, 72, 100, 8),
    dlg::LTEXT("Active Window (+/-):", IDC_ALS_VELOCITY_WINDOW_LABEL, 16, 94, 84, 8),
    dlg::EDITTEXT(IDC_ALS_VELOCITY_WINDOW, 104, 92, 60, 12),
    dlg::LTEXT("User Units", IDC_ALS_VELOCITY_WINDOW_UNIT, 170, 94, 130, 8),
    dlg::GROUPBOX("Position Integrator Decay", IDC_ALS_POSITION_GROUP, 6, 128, 304, 84),
    dlg::AUTOCHECKBOX("Enabled", IDC_ALS_POSITION_ENABLED, 16, 142, 60, 10, WS_DISABLED | WS_TABSTOP),
    dlg::LTEXT("Rate:", IDC_ALS_POSITION_RATE_LABEL, 16, 162, 84, 8),
    dlg::EDITTEXT(IDC_ALS_POSITION_RATE, 104, 160, 60, 12),
    dlg::LTEXT("% of Integrator Gain", IDC_ALS_POSITION_RATE_UNIT, 170, 162, 100, 8),
    dlg::LTEXT("Active Window (+/-):", IDC_ALS_POSITION_WINDOW_LABEL, 16, 184, 84, 8),
    dlg::EDITTEXT(IDC_ALS_POSITION_WINDOW, 104, 182, 60, 12),
    dlg::LTEXT("User Units", IDC_ALS_POSITION_WINDOW_UNIT, 170, 184, 130, 8),
};
constexpr DlgTemplate kAdvancedLoopSettings{
    IDD_ADVANCED_LOOP_SETTINGS_VIEW, "", 0, 0, 316, 220, WS_CHILD, "MS Shell Dlg", 8, kAdvancedLoopSettingsControls};

}  // namespace

// Like the other template functions here, it returns a reference to a constant with static
// storage: it stays valid for the whole run, nobody has to free it, and no registering is needed
// before the call.
const DlgTemplate& AdvancedLoopSettingsTemplate()
{
    return kAdvancedLoopSettings;
}

const DlgTemplate& BiquadSettingsTemplate()
{
    return kBiquadSettings;
}

const DlgTemplate& CustomFiltersTemplate()
{
    return kCustomFilters;
}

const DlgTemplate& VelocityLoopTemplate()
{
    return kVelocityLoop;
}

const DlgTemplate& PositionLoopTemplate()
{
    return kPositionLoop;
}

const DlgTemplate& LoopGainsTemplate()
{
    return kLoopGains;
}

const DlgTemplate& LoopFilterTemplate()
{
    return kLoopFilter;
}

const DlgTemplate& CurrentLoopTemplate()
{
    return kCurrentLoop;
}

const DlgTemplate& CurrentLoopFluxTemplate()
{
    return kCurrentLoopFlux;
}

// Adds the nine loop dialogs but neither the waveform page nor the strings, which belong to
// RegisterLoopsResources. A new loop view needs a line here before it can be found by id.
void RegisterLoopResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kCurrentLoop);
    table.AddDialog(kCurrentLoopFlux);
    table.AddDialog(kVelocityLoop);
    table.AddDialog(kPositionLoop);
    table.AddDialog(kLoopGains);
    table.AddDialog(kLoopFilter);
    table.AddDialog(kBiquadSettings);
    table.AddDialog(kCustomFilters);
    table.AddDialog(kAdvancedLoopSettings);
}

// Asks the table itself instead of keeping a flag, so it also notices when RegisterLoopResources
// was called directly.
void EnsureLoopResources()
{
    // One dialog stands for the whole set, since all nine are added together. If the current loop
    // view were taken out of RegisterLoopResources, this test would fail every time and the set
    // would be added again on each call.
    if (CResourceTable::Instance().FindDialog(IDD_CURRENT_LOOP_VIEW) == nullptr) {
        RegisterLoopResources();
    }
}

// ---- the waveform generator page and the mode-change refusals ----

namespace {

// Shared by the four number edits of the waveform page, which cannot be typed in until code
// enables them.
constexpr DWORD kDisabledEdit = ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED;

// Of the controls a user can operate, only the Enabled box is active at first; the lists, edits
// and the two small buttons all start disabled and have to be enabled together. The waveform names
// are fixed, in the order DC 0, Square 1, Triangle 2, Sinusoidal 3, while the target list is
// filled at run time. The Amps labels have ids, so the unit can change.
constexpr DlgControl kWaveformControls[] = {
    dlg::GROUPBOX("Waveform Generator", IDC_STATIC, 4, 2, 128, 128),
    dlg::AUTOCHECKBOX("Enabled", IDC_WAVEFORM_ENABLED, 12, 14, 60, 10, WS_TABSTOP),
    dlg::COMBOBOX_ITEMS(IDC_WAVEFORM_TYPE, 12, 28, 112, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED,
                        "DC\nSquare\nTriangle\nSinusoidal"),
    dlg::COMBOBOX(IDC_WAVEFORM_TARGET, 12, 46, 112, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("Freq:", IDC_STATIC, 12, 67, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_FREQUENCY, 40, 65, 50, 12, kDisabledEdit),
    dlg::LTEXT("Hz", IDC_STATIC, 94, 67, 30, 8),
    dlg::LTEXT("Amp:", IDC_STATIC, 12, 83, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_AMPLITUDE, 40, 81, 50, 12, kDisabledEdit),
    dlg::PUSHBUTTON("0", IDC_WAVEFORM_ZERO_AMPLITUDE, 92, 81, 10, 12, WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("Amps", IDC_WAVEFORM_AMPLITUDE_UNIT, 104, 83, 26, 8),
    dlg::LTEXT("Offset:", IDC_STATIC, 12, 99, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_OFFSET, 40, 97, 50, 12, kDisabledEdit),
    dlg::PUSHBUTTON("=", IDC_WAVEFORM_OFFSET_BUTTON, 92, 97, 10, 12, WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("Amps", IDC_WAVEFORM_OFFSET_UNIT, 104, 99, 26, 8),
    dlg::LTEXT("Sym:", IDC_STATIC, 12, 115, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_SYMMETRY, 40, 113, 50, 12, kDisabledEdit),
};

constexpr DlgTemplate kWaveformGenerator{IDD_WAVEFORM_GENERATOR, "", 0, 0, 136, 134, WS_CHILD, "MS Shell Dlg", 8,
                                         kWaveformControls};

// Each entry pairs a string id with its text. The text sits in two places at most, here and in the
// table, and a further refusal needs only a new entry, since the whole array is passed on.
constexpr StringEntry kLoopsStrings[] = {
    {IDS_HOMING_ASSERTED,
     "Cannot make this change while Homing is asserted.  Please allow the routine to finish first."},
    {IDS_PHASE_DETECT_ASSERTED,
     "Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first."},
};

}  // namespace

const DlgTemplate& WaveformGeneratorTemplate()
{
    return kWaveformGenerator;
}

// The span is a view of the constant array and owns nothing; the array lives for the whole run, so
// the view can be kept.
std::span<const StringEntry> LoopsStrings()
{
    return kLoopsStrings;
}

// Not to be confused with RegisterLoopResources: this one adds the waveform page and the refusal
// texts, and adds them again on each call.
void RegisterLoopsResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kWaveformGenerator);
    table.AddStrings(kLoopsStrings);
}

// Unlike EnsureLoopResources it does not look into the table. It remembers only its own first
// call, so an earlier direct call of RegisterLoopsResources does not keep it from registering once
// more.
void EnsureLoopsResources()
{
    // The initializer runs on the first pass only, with other threads waiting for it, and is tried
    // again on the next call if it throws.
    static const bool registered = [] {
        RegisterLoopsResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
