/*
 * Assigns the numbers that link the Motor page's templates to the code driving them, and declares
 * how the templates are obtained. A template places a control under an id and the code looks the
 * control up by that same id, so a number changed here changes both sides when they are rebuilt.
 * Control ids are unique only within one template: 3597, for instance, is a check box on the form
 * and an edit in the induction pane, so a lookup has to start from the right pane. Code that
 * fetches a pane by id calls EnsureMotorResources first, while the accessors work without it.
 */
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
// Encoder and Resolver are neighbours but BISS is far away at 3820, so the radio group has to be
// handled id by id and not as a range.
constexpr int IDC_MOTOR_ENCODER = 1026;
constexpr int IDC_MOTOR_RESOLVER = 1027;
constexpr int IDC_MOTOR_BISS = 3820;
constexpr int IDC_MOTOR_OVERRIDE_ENCODER = 3597;

// The commutation pane.
constexpr UINT IDD_COMMUTATION_PANE = 223;
// The form uses this number for its override box, so the check box has to be looked up in the
// commutation pane itself.
constexpr int IDC_COMM_HALLS = 3597;
constexpr int IDC_COMM_ANGLE_LABEL = 3690;
constexpr int IDC_COMM_HALL_SPACING = 3687;
constexpr int IDC_COMM_TRAPEZOIDAL = 1145;
constexpr int IDC_COMM_SINUSOIDAL = 1148;
constexpr int IDC_COMM_RESET = 1014;
constexpr int IDC_COMM_PHASING_LABEL = 1137;
constexpr int IDC_COMM_PHASE_PAIR = 1149;

// The advanced commutation settings dialog: its three radio groups (mode,
// amount of correction, synchronisation edge), the hall table, the
// synchronisation angles and the auto-commutation tolerances.
constexpr UINT IDD_COMMUTATION_PARAMETERS = 253;
// The numbers of the three radio groups are mixed: the mode uses 1695, 1701 and 2124, while 1696
// to 1699 and 1702 to 1704 belong to the correction and 1700 to the edge. Running over the range
// from 1695 to 2124 would therefore touch the other groups as well.
constexpr int IDC_CP_TRAPEZOIDAL = 1695;
constexpr int IDC_CP_SINUSOIDAL = 2124;
constexpr int IDC_CP_EXTERNAL = 1701;
// This button, OPTION_FIVE and NO_SYNC are hidden in the template, but they keep their ids and
// their place in the group.
constexpr int IDC_CP_OPTION_ONE = 1702;
constexpr int IDC_CP_COMPLETE = 1696;
constexpr int IDC_CP_PARTIAL = 1697;
constexpr int IDC_CP_STARTUP = 1698;
constexpr int IDC_CP_NONE = 1699;
constexpr int IDC_CP_OPTION_FIVE = 1703;
constexpr int IDC_CP_NO_SYNC = 1704;
constexpr int IDC_CP_NO_EDGE = 1700;
constexpr int IDC_CP_HALL_EDGE = 1034;
constexpr int IDC_CP_INDEX_EDGE = 1038;
// The eight edits have no regular step between their ids (1187 is followed by 1071), so going from
// a hall state to its edit takes a list of ids, not an addition.
constexpr int IDC_CP_HALL_ANGLE0 = 1186;
constexpr int IDC_CP_HALL_ANGLE1 = 1187;
constexpr int IDC_CP_HALL_ANGLE2 = 1071;
constexpr int IDC_CP_HALL_ANGLE3 = 1074;
constexpr int IDC_CP_HALL_ANGLE4 = 1080;
constexpr int IDC_CP_HALL_ANGLE5 = 1083;
constexpr int IDC_CP_HALL_ANGLE6 = 1087;
constexpr int IDC_CP_HALL_ANGLE7 = 1090;
constexpr int IDC_CP_MASK = 1185;
constexpr int IDC_CP_POLARITY = 2092;
constexpr int IDC_CP_COUNTS = 1184;
constexpr int IDC_CP_ROTATION = 2094;
constexpr int IDC_CP_PHASE_ZERO = 1190;
constexpr int IDC_CP_WIRING = 2093;
constexpr int IDC_CP_HALL_SYNC1 = 1104;
constexpr int IDC_CP_HALL_SYNC2 = 1107;
constexpr int IDC_CP_HALL_ERROR = 1109;
constexpr int IDC_CP_HALL_ADJ = 1111;
constexpr int IDC_CP_INDEX_SYNC1 = 1093;
constexpr int IDC_CP_INDEX_SYNC2 = 1096;
// The error's id is above the adjustment's here, while in the hall group it is below, so one
// group's numbers cannot be derived from the other's by an offset.
constexpr int IDC_CP_INDEX_ERROR = 1102;
constexpr int IDC_CP_INDEX_ADJ = 1099;
constexpr int IDC_CP_CYCLE_AMOUNT = 1114;
constexpr int IDC_CP_CYCLE_COUNT = 1117;
constexpr int IDC_CP_STATUS = 2125;
constexpr int IDC_CP_TOL_ENCODER = 2108;
constexpr int IDC_CP_TOL_INDEX = 1164;
constexpr int IDC_CP_TOL_HALL = 1167;
constexpr int IDC_CP_TOL_WIDTH = 1168;
constexpr int IDC_CP_CUSTOM_HALL = 3033;
constexpr int IDC_CP_SINCOS = 3114;
constexpr int IDC_CP_APPLY = 1189;
constexpr int IDC_CP_HALL_SYNC_GROUP = 2630;
constexpr int IDC_CP_INDEX_SYNC_GROUP = 2631;
// This layout's own ids for the controls' labels and the other groups.
constexpr int IDC_CP_HALL_TABLE_GROUP = 4100;
// The template adds the hall state to this value, so state 5 has its label at 4106. The values up
// to 4108 have to stay free for that.
constexpr int IDC_CP_HALL_LABEL0 = 4101;  // to 4108
constexpr int IDC_CP_MASK_LABEL = 4110;
constexpr int IDC_CP_POLARITY_LABEL = 4111;
constexpr int IDC_CP_COUNTS_LABEL = 4112;
constexpr int IDC_CP_ROTATION_LABEL = 4113;
constexpr int IDC_CP_PHASE_ZERO_LABEL = 4114;
constexpr int IDC_CP_WIRING_LABEL = 4115;
constexpr int IDC_CP_HALL_SYNC1_LABEL = 4116;
constexpr int IDC_CP_HALL_SYNC2_LABEL = 4117;
constexpr int IDC_CP_HALL_ERROR_LABEL = 4118;
constexpr int IDC_CP_HALL_ADJ_LABEL = 4119;
constexpr int IDC_CP_INDEX_SYNC1_LABEL = 4120;
constexpr int IDC_CP_INDEX_SYNC2_LABEL = 4121;
constexpr int IDC_CP_INDEX_ERROR_LABEL = 4122;
constexpr int IDC_CP_INDEX_ADJ_LABEL = 4123;

// The universal encoder pane: the has-encoder box captioned by the encoder
// type, then one row per setting (label, control, unit).
constexpr UINT IDD_UNIVERSAL_ENCODER_PANE = 842;
constexpr int IDC_UE_HAS_ENCODER = 3348;
// The list shares its place with the check box and is hidden at first.
constexpr int IDC_UE_TYPE = 3611;
constexpr int IDC_UE_POLARITY = 3614;
constexpr int IDC_UE_SERIAL = 3612;
constexpr int IDC_UE_ABS_RANGE = 3613;
constexpr int IDC_UE_RESOLUTION = 3596;
constexpr int IDC_UE_RESOLUTION_UNIT = 3683;
constexpr int IDC_UE_INTERPOLATION = 3615;
constexpr int IDC_UE_INDEX = 3597;
// This layout's own ids for the rows' labels and units.
constexpr int IDC_UE_POLARITY_LABEL = 4201;
constexpr int IDC_UE_SERIAL_LABEL = 4202;
constexpr int IDC_UE_ABS_RANGE_LABEL = 4203;
constexpr int IDC_UE_ABS_RANGE_UNIT = 4204;
constexpr int IDC_UE_RESOLUTION_LABEL = 4205;
constexpr int IDC_UE_INTERPOLATION_LABEL = 4206;

// The EnDat 2.2 pane.
constexpr UINT IDD_ENDAT_PANE = 1071;
// The check box and the polarity list have the same numbers as in the universal encoder pane, but
// 3615 and 3597 mean something else there, so the two panes cannot share their handling blindly.
constexpr int IDC_ED_ABSOLUTE = 3348;
constexpr int IDC_ED_POLARITY = 3614;
constexpr int IDC_ED_SINGLE_TURN = 3906;
constexpr int IDC_ED_MULTI_TURN = 3907;
constexpr int IDC_ED_WORKING_SINGLE = 3615;
constexpr int IDC_ED_WORKING_MULTI = 3597;
constexpr int IDC_ED_TOTAL = 3694;
// The line count and its unit cover the single-turn edit and its unit, so only one pair may be
// visible at a time.
constexpr int IDC_ED_LINE_COUNT = 3908;
constexpr int IDC_ED_LINE_UNIT = 3915;
constexpr int IDC_ED_DIVIDER = 3616;
// This layout's own ids for the rotary layout's labels and units.
constexpr int IDC_ED_RESOLUTION_LABEL = 4301;
constexpr int IDC_ED_SINGLE_LABEL = 4302;
constexpr int IDC_ED_SINGLE_UNIT = 4303;
constexpr int IDC_ED_MULTI_LABEL = 4304;
constexpr int IDC_ED_MULTI_UNIT = 4305;
constexpr int IDC_ED_WORKING_LABEL = 4306;
constexpr int IDC_ED_WORKING_SINGLE_LABEL = 4307;
constexpr int IDC_ED_WORKING_SINGLE_UNIT = 4308;
constexpr int IDC_ED_WORKING_MULTI_LABEL = 4309;
constexpr int IDC_ED_WORKING_MULTI_UNIT = 4310;

// The motor selection menu and its commands.
constexpr UINT IDR_MOTOR_MENU = 841;
// The command ids are not contiguous, as 32958 is not used here, and the linear induction motor
// comes before the rotary one. A motor type therefore cannot be computed by subtracting the first
// id.
constexpr UINT ID_MOTOR_BRUSH = 32955;
constexpr UINT ID_MOTOR_BRUSHLESS = 32956;
constexpr UINT ID_MOTOR_LINEAR_BRUSHLESS = 32957;
constexpr UINT ID_MOTOR_LINEAR_AC_INDUCTION = 32959;
constexpr UINT ID_MOTOR_AC_INDUCTION = 32960;
// The menu button's image.
constexpr UINT IDI_MOTOR_SELECT = 855;

// The permanent-magnet motor pane: labels, edits and units of its nine rows.
constexpr UINT IDD_MOTOR_PM_PANE = 843;
// Peak, speed and temperature have the same label and edit ids in the induction pane, but 3625
// labels the poles here and the rated current there.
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
// Names ending in UNIT are fixed texts and those ending in UNITS are lists to choose from, in this
// pane and in the induction pane.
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
// This is the check box at the top of the pane, not a frame or a button.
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
// The list starts disabled, unlike the other unit lists of the pane.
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
// The temperature edit has the same id in both motor panes, but its unit list does not (1047
// against 3682).
constexpr int IDC_ACI_TEMPERATURE_UNITS = 3682;
constexpr int IDC_ACI_POWER_LABEL = 3660;
constexpr int IDC_ACI_POWER = 1355;
constexpr int IDC_ACI_POWER_UNITS = 3681;
constexpr int IDC_ACI_PHASE_LABEL = 3661;
constexpr int IDC_ACI_PHASE_PARAMETERS = 3680;
// Marks the rectangle for the sub-pane and shows no text of its own.
constexpr int IDC_ACI_SUB_PANE_PLACE = 3840;

// The sub-pane for the circuit values. None of the control ids of the two sub-panes occurs in the
// pane around them, so they stay distinct even when both are searched.
constexpr UINT IDD_MOTOR_ACI_EC_PANE = 1056;
constexpr int IDC_ACI_R1 = 3677;
constexpr int IDC_ACI_R2 = 3678;
constexpr int IDC_ACI_X1 = 3679;
constexpr int IDC_ACI_X2 = 3654;
constexpr int IDC_ACI_XM = 3655;

// The sub-pane for stator values, power factor and efficiency, of the same height as the other
// one.
constexpr UINT IDD_MOTOR_ACI_POWER_PANE = 1055;
constexpr int IDC_ACI_STATOR_RESISTANCE = 3690;
constexpr int IDC_ACI_STATOR_INDUCTANCE = 3691;
constexpr int IDC_ACI_POWER_FACTOR = 3693;
constexpr int IDC_ACI_EFFICIENCY = 3694;

// These return references to constants that live for the whole run; the caller neither frees nor
// copies them.
const DlgTemplate& MotorDataViewTemplate();
const DlgTemplate& MotorBrakingPaneTemplate();
const DlgTemplate& MotorACInductionPaneTemplate();
const DlgTemplate& MotorPMPaneTemplate();
const MenuTemplate& MotorMenuTemplate();

// Adds the set unconditionally, so it is meant for a table that does not hold it yet.
void RegisterMotorResources();
// Registers them unless the view's template is there already.
void EnsureMotorResources();

}  // namespace kv_resources
