#pragma once
// The auxiliary encoder's set-up pane (485) of the loop feedback view.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_MOTOR_AUX_FEEDBACK = 485;
constexpr int IDC_AUX_TYPE_LABEL = 3069;
constexpr int IDC_AUX_TYPE = 3068;
constexpr int IDC_AUX_RESOLUTION_LABEL = 3071;
constexpr int IDC_AUX_RESOLUTION = 1929;
constexpr int IDC_AUX_UNIT = 3070;
constexpr int IDC_AUX_INDEX = 1614;

// Adds the template to the resource table unless it is there.
void EnsureMotorFeedbackResources();

}  // namespace kv_resources
