#pragma once
// The analog input configuration panes: command (1042), feedback (1043) and
// sensor (1044), each 158 x 87 dialog units. Their edit boxes start disabled;
// the panes enable what the editor shows.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_AI_COMMAND_PANE = 1042;
constexpr UINT IDD_AI_FEEDBACK_PANE = 1043;
constexpr UINT IDD_AI_SENSOR_PANE = 1044;

constexpr int IDC_AI_SCALE_LABEL = 3604;
constexpr int IDC_AI_SCALE_EDIT = 3145;
constexpr int IDC_AI_SCALE_UNITS = 3187;
constexpr int IDC_AI_ROTARY = 3766;
constexpr int IDC_AI_LINEAR = 3767;
constexpr int IDC_AI_SCALED_UNIT_COMBO = 3768;
constexpr int IDC_AI_OFFSET_LABEL = 3605;
constexpr int IDC_AI_OFFSET_EDIT = 1741;
constexpr int IDC_AI_OFFSET_UNITS = 3606;
constexpr int IDC_AI_DEADBAND_LABEL = 3556;
constexpr int IDC_AI_DEADBAND_EDIT = 3149;
constexpr int IDC_AI_DEADBAND_UNITS = 3557;
constexpr int IDC_AI_INPUT_LABEL = 3607;
constexpr int IDC_AI_INPUT_VALUE = 3150;
constexpr int IDC_AI_INPUT_UNITS = 3608;
constexpr int IDC_AI_SCALED_LABEL = 3609;
constexpr int IDC_AI_SCALED_VALUE = 3151;
constexpr int IDC_AI_SCALED_UNITS = 3610;

// The Analog Inputs view (400 x 240): the grid of the inputs in a group box.
constexpr UINT IDD_ANALOG_INPUTS_VIEW = 193;
constexpr int IDC_AI_GROUP = 1003;
constexpr int IDC_AI_GRID = 1004;

// Adds the four templates to the resource table unless they are there.
void EnsureAnalogInputResources();

}  // namespace kv_resources
