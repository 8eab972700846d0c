#pragma once
// The resources of the Home page: its dialog template (394) and the pictures
// of the homing methods (435 to 465, and 486 for a combination that names no
// method). RegisterHomingResources puts them into the resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_HOMING = 394;
constexpr int IDC_HOME_POSITION = 1048;
constexpr int IDC_HOME_POSITION_UNIT = 2705;
constexpr int IDC_HOME_FAST_VELOCITY = 2732;
constexpr int IDC_HOME_FAST_VELOCITY_UNIT = 2735;
constexpr int IDC_HOME_SLOW_VELOCITY = 1040;
constexpr int IDC_HOME_SLOW_VELOCITY_UNIT = 2736;
constexpr int IDC_HOME_ACCELERATION = 1049;
constexpr int IDC_HOME_ACCELERATION_UNIT = 1403;
constexpr int IDC_HOME_INDEX = 1614;
constexpr int IDC_HOME_SWITCH = 2784;
constexpr int IDC_HOME_LIMIT_SWITCH = 1061;
constexpr int IDC_HOME_DIRECTION = 1066;
constexpr int IDC_HOME_PICTURE = 2744;

// The picture of no method.
constexpr UINT IDB_HOMING_NO_METHOD = 486;

const DlgTemplate& HomingTemplate();
// The bitmap of a homing method number (486 for -1 and the numbers without
// a picture).
UINT HomingMethodBitmap(int method);

void RegisterHomingResources();
// The same, once per process (the page's constructor calls it).
void EnsureHomingResources();

}  // namespace kv_resources
