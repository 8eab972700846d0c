#pragma once
// The resources of the limit, stop, power-up, temperature and thermistor
// pages and of the shunt pane: their dialog templates (156, 185, 187, 188,
// 189, 374, 574, 668, 1064) and the arrow bitmap (344) between a limit and
// what bounds it. RegisterLimitResources puts them into the resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

// The arrow bitmap.
constexpr UINT IDB_LIMIT_ARROW = 344;

// ---- "Temperature Limits" (156) ----
constexpr UINT IDD_TEMPERATURE_LIMITS = 156;
constexpr int IDC_TL_ACTIVE_LABEL = 2378;
constexpr int IDC_TL_ACTIVE = 1065;
constexpr int IDC_TL_ACTIVE_UNIT = 2380;
constexpr int IDC_TL_ACTIVE_MAX = 2374;
constexpr int IDC_TL_ACTIVE_MAX_UNIT = 2384;
constexpr int IDC_TL_INACTIVE_LABEL = 2379;
constexpr int IDC_TL_INACTIVE = 1202;
constexpr int IDC_TL_INACTIVE_UNIT = 2381;
constexpr int IDC_TL_INACTIVE_MAX = 2373;
constexpr int IDC_TL_INACTIVE_MAX_UNIT = 2385;
constexpr int IDC_TL_ACTIVE_ARROW = 2439;
constexpr int IDC_TL_INACTIVE_ARROW = 2438;
constexpr int IDC_TL_SOURCE = 3602;
constexpr int IDC_TL_INPUT_PLACE = 3600;

// ---- "Current Limits" (185) ----
constexpr UINT IDD_CURRENT_LIMITS = 185;
constexpr int IDC_CUR_PEAK = 1217;
constexpr int IDC_CUR_PEAK_TIME = 1219;
constexpr int IDC_CUR_CONTINUOUS = 1218;
constexpr int IDC_CUR_FOLDBACK = 1220;
constexpr int IDC_CUR_PEAK_MAX = 3887;
constexpr int IDC_CUR_PEAK_TIME_MAX = 3889;
constexpr int IDC_CUR_CONTINUOUS_MAX = 3891;
constexpr int IDC_CUR_FOLDBACK_MAX = 3893;
constexpr int IDC_CUR_CONTINUOUS_UNIT = 3305;
constexpr int IDC_CUR_TIME_BASED = 3303;
constexpr int IDC_CUR_CHARGE_BASED = 3304;
constexpr int IDC_CUR_SOURCE = 3602;
constexpr int IDC_CUR_INPUT_PLACE = 3600;

// ---- "Position Limits" (187) ----
constexpr UINT IDD_POSITION_LIMITS = 187;
constexpr int IDC_POS_IN_HOME = 1621;
constexpr int IDC_POS_IN_POSITION = 2552;
constexpr int IDC_POS_FOLLOWING_ERROR = 1623;
constexpr int IDC_POS_MAX_MEASURED = 1166;
constexpr int IDC_POS_MIN_MEASURED = 1100;
constexpr int IDC_POS_MAX_TARGET = 1162;
constexpr int IDC_POS_MIN_TARGET = 1097;
constexpr int IDC_POS_IN_HOME_UNIT = 2704;
constexpr int IDC_POS_IN_POSITION_UNIT = 2568;
constexpr int IDC_POS_FOLLOWING_ERROR_UNIT = 2569;
constexpr int IDC_POS_MAX_MEASURED_UNIT = 2706;
constexpr int IDC_POS_MIN_MEASURED_UNIT = 2707;
constexpr int IDC_POS_MAX_TARGET_UNIT = 2570;
constexpr int IDC_POS_MIN_TARGET_UNIT = 2571;
constexpr int IDC_POS_DISABLE = 2657;
// The three window times the page keeps hidden.
constexpr int IDC_POS_IN_HOME_TIME = 2558;
constexpr int IDC_POS_IN_POSITION_TIME = 2559;
constexpr int IDC_POS_FOLLOWING_ERROR_TIME = 2560;

// ---- "Stop Limits" (668) ----
constexpr UINT IDD_STOP_LIMITS = 668;
constexpr int IDC_STOP_POSITION_MODE = 2815;
constexpr int IDC_STOP_VELOCITY_MODE = 2813;
constexpr int IDC_STOP_POSITION_MODE_UNIT = 2817;
constexpr int IDC_STOP_VELOCITY_MODE_UNIT = 2812;

// ---- "Velocity Limits" (188) ----
constexpr UINT IDD_VELOCITY_LIMITS = 188;
constexpr int IDC_VEL_OVER_SPEED = 1816;
constexpr int IDC_VEL_ZERO_WINDOW = 1815;
constexpr int IDC_VEL_AT_WINDOW = 1817;
constexpr int IDC_VEL_FOLLOWING_ERROR = 1818;
constexpr int IDC_VEL_POSITIVE = 1819;
constexpr int IDC_VEL_NEGATIVE = 1820;
// The six unit labels, 2509 to 2514, in the order of the edits above.
constexpr int IDC_VEL_FIRST_UNIT = 2509;
constexpr int IDC_VEL_POSITIVE_ARROW = 2440;
constexpr int IDC_VEL_NEGATIVE_ARROW = 2441;

// ---- "Voltage Limits" (189) ----
constexpr UINT IDD_VOLTAGE_LIMITS = 189;
constexpr int IDC_VOLT_BOARD_MIN = 1225;
constexpr int IDC_VOLT_UNDER = 1223;
constexpr int IDC_VOLT_OVER = 1222;
constexpr int IDC_VOLT_BOARD_MAX = 1224;
constexpr int IDC_VOLT_NOMINAL = 1192;
constexpr int IDC_VOLT_SHUNT_PLACE = 3882;

// ---- "Power-up" (374) ----
constexpr UINT IDD_STARTUP = 374;
constexpr int IDC_SU_SOFTWARE_ENABLE = 2585;
constexpr int IDC_SU_SOFTWARE_DISABLE = 3587;
constexpr int IDC_SU_CONFIGURATION_0 = 2586;
constexpr int IDC_SU_CONFIGURATION_1 = 3588;
constexpr int IDC_SU_NO_PHASE_DETECT = 3589;
constexpr int IDC_SU_PHASE_DETECT_NOW = 3590;
constexpr int IDC_SU_PHASE_DETECT_FIRST_ENABLE = 3591;
constexpr int IDC_SU_SET_POSITION = 1363;
constexpr int IDC_SU_SETPOINT = 3585;
constexpr int IDC_SU_SETPOINT_UNIT = 3586;
constexpr int IDC_SU_MOTION_DISABLE = 2587;
constexpr int IDC_SU_MOTION_ENABLE = 3592;
constexpr int IDC_SU_MODE_LABEL = 3593;
constexpr int IDC_SU_MODE = 3594;

// ---- "Thermistor Limits" (574) ----
constexpr UINT IDD_THERMISTOR_LIMITS = 574;
constexpr int IDC_TH_SENSOR_TYPE = 3287;
constexpr int IDC_TH_ACTIVE_LEVEL = 3290;
constexpr int IDC_TH_INACTIVE_LEVEL = 3289;
constexpr int IDC_TH_ACTIVE_WHEN = 3288;

// ---- the shunt pane (1064) ----
constexpr UINT IDD_SHUNT_PANE = 1064;
constexpr int IDC_SH_THRESHOLD = 1771;
constexpr int IDC_SH_USE_INTERNAL = 3881;
constexpr int IDC_SH_INTERNAL_POWER = 2394;
constexpr int IDC_SH_INTERNAL_RESISTANCE = 2395;
constexpr int IDC_SH_INTERNAL_INDUCTANCE = 2396;
constexpr int IDC_SH_USE_EXTERNAL = 3882;
constexpr int IDC_SH_EXTERNAL_POWER = 1832;
constexpr int IDC_SH_EXTERNAL_RESISTANCE = 1056;
constexpr int IDC_SH_EXTERNAL_INDUCTANCE = 1064;
// The nine controls of the internal shunt's group.
constexpr int kShuntInternalGroup[] = {2380, 2394, 3862, 2379, 2395, 3864, 2378, 2396, 3865};

void RegisterLimitResources();
// The same, once per process (the pages' constructors call it).
void EnsureLimitResources();

}  // namespace kv_resources
