#pragma once
// The resources of the oscilloscope: the view's form (159), the settings
// page beside the plot (573), the presets menu (832), the dialog "Custom
// Preset Options" (535) that loads the chosen preset or saves the present
// layout into it under a name, the buttons' icons and the channel swatches.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_CUSTOM_PRESET_OPTIONS = 535;
// "Load Preset" (index 0 of the group) and "Save Layout as" (index 1).
constexpr int IDC_PRESET_LOAD = 3127;
constexpr int IDC_PRESET_SAVE = 1027;
constexpr int IDC_PRESET_NAME = 1031;

// The oscilloscope view's form.
constexpr UINT IDD_SCOPE_VIEW = 159;
constexpr int IDC_SCOPE_PLOT = 3870;
constexpr int IDC_SCOPE_CHANNEL_LIST = 2488;
constexpr int IDC_SCOPE_PRESETS = 3126;
constexpr int IDC_SCOPE_ADD_SIGNAL = 1001;
constexpr int IDC_SCOPE_CHANGE_SIGNAL = 2623;
constexpr int IDC_SCOPE_REMOVE_SIGNAL = 2622;
constexpr int IDC_SCOPE_SETTINGS_PLACE = 3272;
constexpr int IDC_SCOPE_WAVEFORM_PLACE = 3273;
constexpr int IDC_SCOPE_DATA_CAPTURE = 3545;

// The scope settings page.
constexpr UINT IDD_SCOPE_SETTINGS = 573;
constexpr int IDC_SCOPE_TIME_BASE = 1063;
constexpr int IDC_SCOPE_SCALE = 1;
constexpr int IDC_SCOPE_SCALE_SPIN = 1169;
constexpr int IDC_SCOPE_OFFSET = 1171;
constexpr int IDC_SCOPE_OFFSET_SPIN = 1165;
constexpr int IDC_SCOPE_OFFSET_UNIT = 1170;
constexpr int IDC_SCOPE_HORIZONTAL = 2626;
constexpr int IDC_SCOPE_HORIZONTAL_SPIN = 2625;
constexpr int IDC_SCOPE_SOURCE = 2624;
constexpr int IDC_SCOPE_LEVEL = 1172;
constexpr int IDC_SCOPE_LEVEL_SPIN = 1159;
constexpr int IDC_SCOPE_LEVEL_UNIT = 1173;
constexpr int IDC_SCOPE_SLOPE = 1037;
constexpr int IDC_SCOPE_MODE = 1174;
constexpr int IDC_SCOPE_RUN = 1183;
constexpr int IDC_SCOPE_TIME_CHECK = 1158;
constexpr int IDC_SCOPE_TIME_TEXT = 1079;
constexpr int IDC_SCOPE_MEASURE1 = 1046;
constexpr int IDC_SCOPE_MEASURE1_TEXT = 1084;
constexpr int IDC_SCOPE_MEASURE2 = 1050;
constexpr int IDC_SCOPE_MEASURE2_TEXT = 1088;

// The presets menu: one popup with the three slots.
constexpr UINT IDR_SCOPE_PRESETS = 832;
constexpr UINT ID_SCOPE_PRESET_CURRENT = 32936;
constexpr UINT ID_SCOPE_PRESET_VELOCITY = 32939;
constexpr UINT ID_SCOPE_PRESET_POSITION = 32940;

// "Could not change signal."
constexpr UINT IDS_SCOPE_CHANGE_FAILED = 61462;

// Icons of the channel buttons.
constexpr UINT IDI_SCOPE_ADD = 828;
constexpr UINT IDI_SCOPE_CHANGE = 829;
constexpr UINT IDI_SCOPE_REMOVE = 830;
constexpr UINT IDI_SCOPE_PRESETS = 833;
// The channel swatches (39 x 11): plain white, then the bars of channels 1
// to 8 in the order the view adds them: 356, 352, 355, 357 to 362.
constexpr UINT IDB_SCOPE_SWATCH_WHITE = 356;
constexpr UINT IDB_SCOPE_SWATCH_1 = 352;
constexpr UINT IDB_SCOPE_SWATCH_2 = 355;
constexpr UINT IDB_SCOPE_SWATCH_3 = 357;

// Adds the templates, the menu, the string and the images once.
void EnsureScopeResources();

}  // namespace kv_resources
