#pragma once
// The resources of the Programmable Limit Switch page: the view (1058) and
// the pane of one switch pattern (1057). Ids repeat between the two (3855 is
// the view's "Rollover" box and the pane's "Repeat Delta" edit): controls are
// looked up per dialog. RegisterLimitSwitchResources puts them into the
// resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_PLS_VIEW = 1058;
constexpr int IDC_PLS_SOURCE = 3856;
constexpr int IDC_PLS_ROLLOVER_MODE = 3855;
constexpr int IDC_PLS_ROLLOVER = 3712;
constexpr int IDC_PLS_ROLLOVER_UNIT = 3711;
constexpr int IDC_PLS_GROUP_1 = 3852;
constexpr int IDC_PLS_PLACE_1 = 3851;
constexpr int IDC_PLS_GROUP_2 = 3853;
constexpr int IDC_PLS_PLACE_2 = 3854;

constexpr UINT IDD_PLS_PATTERN = 1057;
constexpr int IDC_PAT_ENABLE = 1806;
constexpr int IDC_PAT_LEVEL_LABEL = 3858;
constexpr int IDC_PAT_ACTIVE_HIGH = 3842;
constexpr int IDC_PAT_ACTIVE_LOW = 3843;
constexpr int IDC_PAT_DIRECTION_LABEL = 3859;
constexpr int IDC_PAT_DIRECTION = 3844;
constexpr int IDC_PAT_TYPE_LABEL = 3860;
constexpr int IDC_PAT_TYPE = 3845;
constexpr int IDC_PAT_LOWER_LABEL = 3846;
constexpr int IDC_PAT_LOWER = 3848;
constexpr int IDC_PAT_LOWER_UNIT = 3850;
constexpr int IDC_PAT_UPPER_LABEL = 3847;
constexpr int IDC_PAT_UPPER = 3808;
constexpr int IDC_PAT_UPPER_UNIT = 3851;
constexpr int IDC_PAT_PULSE_LABEL = 3849;
constexpr int IDC_PAT_PULSE = 1086;
constexpr int IDC_PAT_PULSE_UNIT = 3852;
constexpr int IDC_PAT_REPEATS_LABEL = 3854;
constexpr int IDC_PAT_REPEATS = 3853;
constexpr int IDC_PAT_INFINITE = 3348;
constexpr int IDC_PAT_DELTA_LABEL = 3856;
constexpr int IDC_PAT_DELTA = 3855;
constexpr int IDC_PAT_DELTA_UNIT = 3857;

const DlgTemplate& LimitSwitchViewTemplate();
const DlgTemplate& LimitSwitchPatternTemplate();

void RegisterLimitSwitchResources();
// The same, once per process (the view's constructor calls it).
void EnsureLimitSwitchResources();

}  // namespace kv_resources
