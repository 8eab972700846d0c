#pragma once
// The Analog Outputs view (194, 192 x 236) and its output pane (858, 163 x 88).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_ANALOG_OUTPUTS_VIEW = 194;
constexpr int IDC_AO_GROUP_1 = 2303;
constexpr int IDC_AO_GROUP_2 = 2309;
constexpr int IDC_AO_PLACE_1 = 3732;
constexpr int IDC_AO_PLACE_2 = 3733;
constexpr int IDC_AO_NONE = 2305;

constexpr UINT IDD_ANALOG_OUTPUT_PANE = 858;
constexpr int IDC_AO_SOURCE_LABEL = 3728;
constexpr int IDC_AO_SOURCE_BUTTON = 3545;
constexpr int IDC_AO_SCALE_LABEL = 3604;
constexpr int IDC_AO_SCALE_EDIT = 3145;
constexpr int IDC_AO_SCALE_UNITS = 3187;
constexpr int IDC_AO_OFFSET_LABEL = 3605;
constexpr int IDC_AO_OFFSET_EDIT = 1741;
constexpr int IDC_AO_OFFSET_UNITS = 3606;
constexpr int IDC_AO_OUTPUT_LABEL = 3607;
constexpr int IDC_AO_OUTPUT_VALUE = 3150;
constexpr int IDC_AO_OUTPUT_UNITS = 3608;
constexpr int IDC_AO_SCALED_LABEL = 3729;
constexpr int IDC_AO_SCALED_VALUE = 3733;
constexpr int IDC_AO_SCALED_UNITS = 3734;

// Adds both templates to the resource table unless they are there.
void EnsureAnalogOutputResources();

}  // namespace kv_resources
