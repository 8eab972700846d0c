#pragma once
// The auxiliary encoder's set-up pane (485) of the loop feedback view, the
// Encoder Out page (363) and the resolver pane of the Motor page (179).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_MOTOR_AUX_FEEDBACK = 485;
constexpr int IDC_AUX_TYPE_LABEL = 3069;
constexpr int IDC_AUX_TYPE = 3068;
constexpr int IDC_AUX_RESOLUTION_LABEL = 3071;
constexpr int IDC_AUX_RESOLUTION = 1929;
constexpr int IDC_AUX_UNIT = 3070;
constexpr int IDC_AUX_INDEX = 1614;

// The Encoder Out page (363, 219 x 153).
constexpr UINT IDD_ENCODER_OUT = 363;
constexpr int IDC_EO_GROUP = 3218;
constexpr int IDC_EO_BUFFERED = 3215;
constexpr int IDC_EO_EMULATED = 1027;
constexpr int IDC_EO_DIVIDE = 3278;
constexpr int IDC_EO_INDEX_POSITION = 3213;
constexpr int IDC_EO_ACTUAL_POSITION = 2644;
constexpr int IDC_EO_MULTIPLE = 3217;
constexpr int IDC_EO_INDEX_PERIOD = 3214;
constexpr int IDC_EO_ACTUAL_PERIOD = 2643;

// The resolver pane of the Motor page (179).
constexpr UINT IDD_MOTOR_RESOLVER = 179;
constexpr int IDC_RES_POLARITY = 2092;
constexpr int IDC_RES_RESOLUTION = 3607;
constexpr int IDC_RES_CARRIER = 2224;
constexpr int IDC_RES_AMPLITUDE = 1732;
constexpr int IDC_RES_RATIO = 2225;
constexpr int IDC_RES_MULTI_SPEED = 3903;
constexpr int IDC_RES_CYCLES = 3904;

// Adds the templates to the resource table unless they are there.
void EnsureMotorFeedbackResources();

}  // namespace kv_resources
