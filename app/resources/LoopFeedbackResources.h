#pragma once
// The "Loop Feedback" page (811, 373 x 238): the velocity and position
// feedback sources, their polarities and the places of their set-up panes.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_LOOP_FEEDBACK = 811;
constexpr int IDC_LF_VELOCITY_SOURCE = 3551;
constexpr int IDC_LF_VELOCITY_POLARITY_LABEL = 3552;
constexpr int IDC_LF_VELOCITY_POLARITY = 3553;
constexpr int IDC_LF_VELOCITY_PLACE = 3555;
constexpr int IDC_LF_POSITION_SOURCE = 1047;
constexpr int IDC_LF_POSITION_POLARITY_LABEL = 3554;
constexpr int IDC_LF_POSITION_POLARITY = 1054;
constexpr int IDC_LF_POSITION_PLACE = 3178;

// Adds the template to the resource table unless it is there.
void EnsureLoopFeedbackResources();

}  // namespace kv_resources
