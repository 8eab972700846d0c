/*
 * Assigns the numbers by which the move panes and their controls are created and found, and
 * declares the ways to reach the templates. A pane can be looked up by its IDD number once
 * RegisterMotionResources has run, while the three accessors return their template without that
 * step. Control ids are unique within this header, but the jog edit pane 845 uses some of the same
 * numbers, such as 1014 to 1022, so a control must be looked up in its own pane.
 */
#pragma once
// The resources of the move edit panes and the move calculation pane: the
// motion pane (846), the registration window pane (847), the calculation
// pane (132) and its three condition forms (666, 135, 136).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_MOVE_CALCS = 132;
constexpr UINT IDD_JOG_CONDITION = 135;
constexpr UINT IDD_REG_CONDITION = 136;
constexpr UINT IDD_ABS_INDEX_CONDITION = 666;
constexpr UINT IDD_DYN_MOVE_EDIT = 846;
constexpr UINT IDD_REG_WINDOW_EDIT = 847;

// Pane 846: the group and eight rows of label, input and unit label.
constexpr int IDC_DM_GROUP = 1032;
// The ids of a row can't be worked out from each other: this one has 1405, 2756 and 1007. Code
// that handles rows has to name each id.
constexpr int IDC_DM_POSITION_LABEL = 1405;
constexpr int IDC_DM_POSITION = 2756;
constexpr int IDC_DM_POSITION_UNIT = 1007;
constexpr int IDC_DM_DISTANCE_LABEL = 2734;
constexpr int IDC_DM_DISTANCE = 1009;
constexpr int IDC_DM_DISTANCE_UNIT = 1010;
// This row has no unit label, so code that walks the rows must allow for one with two controls.
constexpr int IDC_DM_DIRECTION_LABEL = 1047;
constexpr int IDC_DM_DIRECTION = 1048;
constexpr int IDC_DM_VELOCITY_LABEL = 1404;
constexpr int IDC_DM_VELOCITY = 2757;
constexpr int IDC_DM_VELOCITY_UNIT = 1013;
constexpr int IDC_DM_ACCEL_LABEL = 1014;
constexpr int IDC_DM_ACCEL = 1015;
constexpr int IDC_DM_ACCEL_UNIT = 1016;
constexpr int IDC_DM_DECEL_LABEL = 1017;
constexpr int IDC_DM_DECEL = 1018;
constexpr int IDC_DM_DECEL_UNIT = 1019;
constexpr int IDC_DM_JERK_LABEL = 1020;
constexpr int IDC_DM_JERK = 1021;
constexpr int IDC_DM_JERK_UNIT = 1022;
constexpr int IDC_DM_DWELL_LABEL = 1026;
constexpr int IDC_DM_DWELL = 1027;
constexpr int IDC_DM_DWELL_UNIT = 1028;

// Pane 847.
constexpr int IDC_RW_GROUP = 1044;
constexpr int IDC_RW_CAPTURE_LABEL = 1023;
constexpr int IDC_RW_CAPTURE = 1030;
constexpr int IDC_RW_OFFSET_LABEL = 1024;
constexpr int IDC_RW_OFFSET = 1025;
constexpr int IDC_RW_OFFSET_UNIT = 1029;
constexpr int IDC_RW_END_LABEL = 1036;
constexpr int IDC_RW_END = 1037;
constexpr int IDC_RW_END_UNIT = 1038;
constexpr int IDC_RW_START_LABEL = 1033;
constexpr int IDC_RW_START = 1034;
constexpr int IDC_RW_START_UNIT = 1035;

// Pane 132.
constexpr int IDC_MC_PLOT = 1074;
constexpr int IDC_MC_DETAILS_GROUP = 1093;
constexpr int IDC_MC_DETAILS = 1094;
constexpr int IDC_MC_PARAMETERS_GROUP = 1092;
// A hidden text whose rectangle marks where one of the three condition forms goes.
constexpr int IDC_MC_FORM_PLACE = 1101;
constexpr int IDC_MC_MAX_VELOCITY_LABEL = 1080;
constexpr int IDC_MC_MAX_VELOCITY = 1081;
constexpr int IDC_MC_MAX_VELOCITY_UNIT = 1070;

// Forms 666, 135 and 136.
constexpr int IDC_CF_START_POSITION = 1083;
constexpr int IDC_CF_START_POSITION_LABEL = 1084;
constexpr int IDC_CF_START_POSITION_UNIT = 1085;
constexpr int IDC_CF_PLOT_TIME = 1086;
constexpr int IDC_CF_PLOT_TIME_LABEL = 1087;
constexpr int IDC_CF_PLOT_TIME_UNIT = 1088;
constexpr int IDC_CF_CAPTURE_DISTANCE_LABEL = 1089;
constexpr int IDC_CF_CAPTURE_DISTANCE = 1090;
constexpr int IDC_CF_CAPTURE_DISTANCE_UNIT = 1091;

// The accessors return references to constant data that the caller must not free.
const DlgTemplate& DynMoveEditTemplate();
const DlgTemplate& RegWindowEditTemplate();
const DlgTemplate& MoveCalcsTemplate();

// Adds the six templates to the resource table (once).
void RegisterMotionResources();

}  // namespace kv_resources
