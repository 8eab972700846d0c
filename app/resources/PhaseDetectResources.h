#pragma once
// The resources of the "Phase Detect" page (form 482).
// EnsurePhaseDetectResources puts them into the resource table on first use.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_PHASE_DETECT = 482;
constexpr int IDC_PD_START = 3364;
constexpr int IDC_PD_DISABLE_POSITIVE = 3030;
constexpr int IDC_PD_DISABLE_NEGATIVE = 1368;
constexpr int IDC_PD_SETTLING_TIME = 1755;
constexpr int IDC_PD_SETTLING_LABEL = 1756;
constexpr int IDC_PD_RESTRICT_MOTION = 3873;
constexpr int IDC_PD_MAXIMUM_MOTION = 1106;
constexpr int IDC_PD_MOTION_UNIT = 2734;
constexpr int IDC_PD_PULSE_CURRENT = 1752;
constexpr int IDC_PD_PULSE_LABEL = 1754;
constexpr int IDC_PD_INFO_PANE = 3736;
constexpr int IDC_PD_DURING_LABEL = 3378;
constexpr int IDC_PD_PARAMETERS_GROUP = 1753;

const DlgTemplate& PhaseDetectTemplate();
void EnsurePhaseDetectResources();

}  // namespace kv_resources
