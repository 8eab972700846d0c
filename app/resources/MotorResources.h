#pragma once
// The resources of the Motor page: the form of the motor data view (263),
// the permanent-magnet motor pane (843), the AC induction motor pane (844)
// with its sub-panes (1055, 1056), the braking pane (438) and the motor
// selection menu (841).
// RegisterMotorResources puts them into the resource table.

#include "platform/ui/FrameTemplates.h"
#include "platform/ui/ResourceTable.h"

namespace kv_resources {

// The motor data view.
constexpr UINT IDD_MOTOR_DATA_VIEW = 263;
constexpr int IDC_MOTOR_SELECT = 3545;
constexpr int IDC_MOTOR_TYPE = 3609;
constexpr int IDC_MOTOR_MANUFACTURER = 3596;
constexpr int IDC_MOTOR_MODEL = 3610;
constexpr int IDC_MOTOR_DIRECTION = 3695;
constexpr int IDC_MOTOR_DIRECTION_LABEL = 3357;
constexpr int IDC_MOTOR_FEEDBACK_GROUP = 3603;
constexpr int IDC_MOTOR_COMMUTATION_GROUP = 3604;
constexpr int IDC_MOTOR_BRAKING_GROUP = 3605;
constexpr int IDC_MOTOR_PANE_PLACE = 3647;
constexpr int IDC_MOTOR_ENCODER = 1026;
constexpr int IDC_MOTOR_RESOLVER = 1027;
constexpr int IDC_MOTOR_BISS = 3820;
constexpr int IDC_MOTOR_OVERRIDE_ENCODER = 3597;

// The commutation pane.
constexpr UINT IDD_COMMUTATION_PANE = 223;
constexpr int IDC_COMM_HALLS = 3597;
constexpr int IDC_COMM_ANGLE_LABEL = 3690;
constexpr int IDC_COMM_HALL_SPACING = 3687;
constexpr int IDC_COMM_TRAPEZOIDAL = 1145;
constexpr int IDC_COMM_SINUSOIDAL = 1148;
constexpr int IDC_COMM_RESET = 1014;
constexpr int IDC_COMM_PHASING_LABEL = 1137;
constexpr int IDC_COMM_PHASE_PAIR = 1149;

// The motor selection menu and its commands.
constexpr UINT IDR_MOTOR_MENU = 841;
constexpr UINT ID_MOTOR_BRUSH = 32955;
constexpr UINT ID_MOTOR_BRUSHLESS = 32956;
constexpr UINT ID_MOTOR_LINEAR_BRUSHLESS = 32957;
constexpr UINT ID_MOTOR_LINEAR_AC_INDUCTION = 32959;
constexpr UINT ID_MOTOR_AC_INDUCTION = 32960;
// The menu button's image.
constexpr UINT IDI_MOTOR_SELECT = 855;

// The permanent-magnet motor pane: labels, edits and units of its nine rows.
constexpr UINT IDD_MOTOR_PM_PANE = 843;
constexpr int IDC_PM_PEAK_LABEL = 3623;
constexpr int IDC_PM_CONTINUOUS_LABEL = 3622;
constexpr int IDC_PM_SPEED_LABEL = 3624;
constexpr int IDC_PM_POLES_LABEL = 3625;
constexpr int IDC_PM_RESISTANCE_LABEL = 3626;
constexpr int IDC_PM_INDUCTANCE_LABEL = 3627;
constexpr int IDC_PM_KE_LABEL = 3628;
constexpr int IDC_PM_KT_LABEL = 3629;
constexpr int IDC_PM_TEMPERATURE_LABEL = 3630;
constexpr int IDC_PM_PEAK = 3596;
constexpr int IDC_PM_CONTINUOUS = 3641;
constexpr int IDC_PM_SPEED = 3635;
constexpr int IDC_PM_POLES = 3636;
constexpr int IDC_PM_RESISTANCE = 3637;
constexpr int IDC_PM_INDUCTANCE = 3638;
constexpr int IDC_PM_KE = 3639;
constexpr int IDC_PM_KT = 3640;
constexpr int IDC_PM_TEMPERATURE = 3642;
constexpr int IDC_PM_PEAK_UNIT = 3632;
constexpr int IDC_PM_CONTINUOUS_UNIT = 3631;
constexpr int IDC_PM_SPEED_UNITS = 3643;
constexpr int IDC_PM_POLE_PITCH_UNITS = 3644;
constexpr int IDC_PM_RESISTANCE_UNIT = 3633;
constexpr int IDC_PM_INDUCTANCE_UNIT = 3634;
constexpr int IDC_PM_KE_UNITS = 3645;
constexpr int IDC_PM_KT_UNITS = 3646;
constexpr int IDC_PM_TEMPERATURE_UNITS = 1047;

// The braking pane.
constexpr UINT IDD_MOTOR_BRAKING_PANE = 438;
constexpr int IDC_BRAKE_CONTROL = 3597;
constexpr int IDC_BRAKE_APPLIED_LABEL = 2840;
constexpr int IDC_BRAKE_APPLIED_DELAY = 2761;
constexpr int IDC_BRAKE_RELEASE_LABEL = 2841;
constexpr int IDC_BRAKE_RELEASE_DELAY = 2762;

// The AC induction motor pane and its two phase-parameter sub-panes.
constexpr UINT IDD_MOTOR_AC_INDUCTION_PANE = 844;
constexpr int IDC_ACI_NO_LOAD_LABEL = 3656;
constexpr int IDC_ACI_NO_LOAD = 1362;
constexpr int IDC_ACI_NO_LOAD_UNIT = 3667;
constexpr int IDC_ACI_RATED_CURRENT_LABEL = 3625;
constexpr int IDC_ACI_RATED_CURRENT = 3597;
constexpr int IDC_ACI_RATED_CURRENT_UNIT = 3672;
constexpr int IDC_ACI_PEAK_LABEL = 3623;
constexpr int IDC_ACI_PEAK = 3596;
constexpr int IDC_ACI_PEAK_UNIT = 3668;
constexpr int IDC_ACI_SPEED_LABEL = 3624;
constexpr int IDC_ACI_SPEED = 3635;
constexpr int IDC_ACI_SPEED_UNITS = 3643;
constexpr int IDC_ACI_RATED_SPEED_LABEL = 2798;
constexpr int IDC_ACI_RATED_SPEED = 3692;
constexpr int IDC_ACI_RATED_SPEED_UNITS = 3834;
constexpr int IDC_ACI_POLES_LABEL = 3657;
constexpr int IDC_ACI_POLES = 3649;
constexpr int IDC_ACI_POLE_PITCH_UNITS = 3670;
constexpr int IDC_ACI_FREQUENCY_LABEL = 3658;
constexpr int IDC_ACI_FREQUENCY = 3650;
constexpr int IDC_ACI_FREQUENCY_UNIT = 3669;
constexpr int IDC_ACI_VOLTAGE_LABEL = 3659;
constexpr int IDC_ACI_VOLTAGE = 3651;
constexpr int IDC_ACI_VOLTAGE_UNIT = 3671;
constexpr int IDC_ACI_TEMPERATURE_LABEL = 3630;
constexpr int IDC_ACI_TEMPERATURE = 3642;
constexpr int IDC_ACI_TEMPERATURE_UNITS = 3682;
constexpr int IDC_ACI_POWER_LABEL = 3660;
constexpr int IDC_ACI_POWER = 1355;
constexpr int IDC_ACI_POWER_UNITS = 3681;
constexpr int IDC_ACI_PHASE_LABEL = 3661;
constexpr int IDC_ACI_PHASE_PARAMETERS = 3680;
constexpr int IDC_ACI_SUB_PANE_PLACE = 3840;

constexpr UINT IDD_MOTOR_ACI_EC_PANE = 1056;
constexpr int IDC_ACI_R1 = 3677;
constexpr int IDC_ACI_R2 = 3678;
constexpr int IDC_ACI_X1 = 3679;
constexpr int IDC_ACI_X2 = 3654;
constexpr int IDC_ACI_XM = 3655;

constexpr UINT IDD_MOTOR_ACI_POWER_PANE = 1055;
constexpr int IDC_ACI_STATOR_RESISTANCE = 3690;
constexpr int IDC_ACI_STATOR_INDUCTANCE = 3691;
constexpr int IDC_ACI_POWER_FACTOR = 3693;
constexpr int IDC_ACI_EFFICIENCY = 3694;

const DlgTemplate& MotorDataViewTemplate();
const DlgTemplate& MotorBrakingPaneTemplate();
const DlgTemplate& MotorACInductionPaneTemplate();
const DlgTemplate& MotorPMPaneTemplate();
const MenuTemplate& MotorMenuTemplate();

void RegisterMotorResources();
// Registers them unless the view's template is there already.
void EnsureMotorResources();

}  // namespace kv_resources
