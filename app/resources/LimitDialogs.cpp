// Dialogs 156, 185, 187, 188, 189, 374, 574, 668 and 1064 (the limit, stop,
// power-up, temperature and thermistor pages and the shunt pane) and the
// arrow bitmap that points from a limit to what bounds it.

#include "app/resources/LimitResources.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace kv_resources {

namespace {
namespace limit_dialogs {

// Lays out nine child dialogs as compile-time tables and paints the arrow that two of them share.
// Each dialog is a pair: an array of controls, then a DlgTemplate that adds id, size, style and
// font and refers to the array. RegisterLimitResources hands the templates and the arrow to the
// single CResourceTable, and EnsureLimitResources guards that step so that repeated calls do it
// once. One of the two has to run before a dialog is looked up by its id.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// For the two maximum fields of the temperature page: the text can be selected and copied but not
// typed over.
constexpr DWORD kReadOnly = ES_AUTOHSCROLL | ES_READONLY;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Belongs on the first button of a radio group only. WS_GROUP opens a group that runs until the
// next control with WS_GROUP, and picking an automatic radio button clears the others in its
// group. On a second button it would split the choice, and both halves could be on at once.
constexpr DWORD kRadioGroup = WS_GROUP | WS_TABSTOP;
// The form # plus a decimal number names a resource by its numeric id. The number has to equal
// IDB_LIMIT_ARROW, 344, under which the arrow is registered.
constexpr const char* kArrow = "#344";
// Newlines separate the entries, and their order sets the list index: None is 0, Analog Input 1,
// Interface Input 2. The temperature and current pages share this text, so an inserted entry
// shifts the indexes on both.
constexpr const char* kSourceItems = "None\nAnalog Input\nInterface Input";

// ---- 156 ----
constexpr DlgControl kTemperatureControls[] = {
    dlg::GROUPBOX("Motor Over Temperature", IDC_STATIC, 7, 7, 177, 58),
    dlg::LTEXT("Action Active At:", IDC_TL_ACTIVE_LABEL, 12, 24, 62, 8),
    dlg::EDITTEXT(IDC_TL_ACTIVE, 76, 22, 30, 12, kEdit),
    dlg::LTEXT("\xB0"
               "C",
               IDC_TL_ACTIVE_UNIT, 108, 24, 12, 8),
    dlg::CONTROL(kArrow, IDC_TL_ACTIVE_ARROW, CtlKind::Picture, SS_BITMAP, 121, 24, 10, 8),
    dlg::EDITTEXT(IDC_TL_ACTIVE_MAX, 133, 22, 30, 12, kReadOnly),
    dlg::LTEXT("\xB0"
               "C",
               IDC_TL_ACTIVE_MAX_UNIT, 165, 24, 14, 8),
    dlg::LTEXT("Action Inactive At:", IDC_TL_INACTIVE_LABEL, 12, 44, 62, 8),
    dlg::EDITTEXT(IDC_TL_INACTIVE, 76, 42, 30, 12, kEdit),
    dlg::LTEXT("\xB0"
               "C",
               IDC_TL_INACTIVE_UNIT, 108, 44, 12, 8),
    dlg::CONTROL(kArrow, IDC_TL_INACTIVE_ARROW, CtlKind::Picture, SS_BITMAP, 121, 44, 10, 8),
    dlg::EDITTEXT(IDC_TL_INACTIVE_MAX, 133, 42, 30, 12, kReadOnly),
    dlg::LTEXT("\xB0"
               "C",
               IDC_TL_INACTIVE_MAX_UNIT, 165, 44, 14, 8),
    dlg::GROUPBOX("Temperature Input", IDC_STATIC, 7, 71, 177, 208),
    dlg::LTEXT("Source Type:", IDC_STATIC, 12, 86, 50, 8),
    dlg::COMBOBOX_ITEMS(IDC_TL_SOURCE, 66, 84, 110, 60, kList, kSourceItems),
    dlg::LTEXT("", IDC_TL_INPUT_PLACE, 10, 102, 171, 172),
};

// The degree sign and the C of the unit labels are separate literals because C is a hex digit:
// written together, the escape would swallow it and no longer fit a char. The empty label
// IDC_TL_INPUT_PLACE marks an area inside the lower group box, from 102 down to 274, while the box
// ends at 279.
constexpr DlgTemplate kTemperature{IDD_TEMPERATURE_LIMITS, "", 0, 0, 191, 286, WS_CHILD, "MS Shell Dlg", 8,
                                   kTemperatureControls};

// ---- 185 ----
constexpr DlgControl kCurrentControls[] = {
    dlg::GROUPBOX("Current Limits", IDC_STATIC, 7, 7, 177, 76),
    dlg::LTEXT("Peak Current:", IDC_STATIC, 12, 22, 70, 8),
    dlg::EDITTEXT(IDC_CUR_PEAK, 84, 20, 36, 12, kEdit),
    dlg::LTEXT("<=", IDC_STATIC, 123, 22, 10, 8),
    dlg::LTEXT("", IDC_CUR_PEAK_MAX, 135, 22, 24, 8),
    dlg::LTEXT("Adc", IDC_STATIC, 161, 22, 20, 8),
    dlg::LTEXT("Peak Current Time:", IDC_STATIC, 12, 38, 70, 8),
    dlg::EDITTEXT(IDC_CUR_PEAK_TIME, 84, 36, 36, 12, kEdit),
    dlg::LTEXT("<=", IDC_STATIC, 123, 38, 10, 8),
    dlg::LTEXT("", IDC_CUR_PEAK_TIME_MAX, 135, 38, 24, 8),
    dlg::LTEXT("s", IDC_STATIC, 161, 38, 20, 8),
    dlg::LTEXT("Continuous Current:", IDC_STATIC, 12, 54, 70, 8),
    dlg::EDITTEXT(IDC_CUR_CONTINUOUS, 84, 52, 36, 12, kEdit),
    dlg::LTEXT("<=", IDC_STATIC, 123, 54, 10, 8),
    dlg::LTEXT("", IDC_CUR_CONTINUOUS_MAX, 135, 54, 24, 8),
    dlg::LTEXT("Adc", IDC_CUR_CONTINUOUS_UNIT, 161, 54, 20, 8),
    dlg::LTEXT("Foldback Time:", IDC_STATIC, 12, 70, 70, 8),
    dlg::EDITTEXT(IDC_CUR_FOLDBACK, 84, 68, 36, 12, kEdit),
    dlg::LTEXT("<=", IDC_STATIC, 123, 70, 10, 8),
    dlg::LTEXT("", IDC_CUR_FOLDBACK_MAX, 135, 70, 24, 8),
    dlg::LTEXT("s", IDC_STATIC, 161, 70, 20, 8),
    dlg::GROUPBOX("Current Limiting Algorithm", IDC_STATIC, 7, 88, 177, 38),
    dlg::AUTORADIOBUTTON("Time-Based Limiting", IDC_CUR_TIME_BASED, 14, 100, 160, 10, kRadioGroup),
    dlg::AUTORADIOBUTTON("RMS Charge-Based Limiting", IDC_CUR_CHARGE_BASED, 14, 112, 160, 10, WS_DISABLED),
    dlg::LTEXT("Scaling Source:", IDC_STATIC, 12, 136, 54, 8),
    dlg::COMBOBOX_ITEMS(IDC_CUR_SOURCE, 68, 134, 110, 60, kList | WS_GROUP, kSourceItems),
    dlg::LTEXT("", IDC_CUR_INPUT_PLACE, 7, 152, 177, 178),
};

// WS_GROUP on the source list ends the radio group before it. The labels right of each <= are
// empty and need their maxima at run time. The source list and input area have the same ids as on
// the temperature page, 3602 and 3600, which works because ids are looked up within one dialog.
constexpr DlgTemplate kCurrent{IDD_CURRENT_LIMITS, "", 0, 0, 191, 336, WS_CHILD, "MS Shell Dlg", 8, kCurrentControls};

// ---- 187 ----
constexpr DlgControl kPositionControls[] = {
    dlg::GROUPBOX("Position Limits", IDC_STATIC, 7, 7, 341, 128),
    dlg::LTEXT("In-Home Position Window:", IDC_STATIC, 12, 22, 104, 8),
    dlg::EDITTEXT(IDC_POS_IN_HOME, 118, 20, 42, 12, kEdit),
    dlg::LTEXT("counts", IDC_POS_IN_HOME_UNIT, 162, 22, 26, 8),
    dlg::LTEXT("In-Position Window:", IDC_STATIC, 12, 40, 104, 8),
    dlg::EDITTEXT(IDC_POS_IN_POSITION, 118, 38, 42, 12, kEdit),
    dlg::LTEXT("counts", IDC_POS_IN_POSITION_UNIT, 162, 40, 26, 8),
    dlg::LTEXT("Position Following Error Window:", IDC_STATIC, 12, 58, 104, 8),
    dlg::EDITTEXT(IDC_POS_FOLLOWING_ERROR, 118, 56, 42, 12, kEdit),
    dlg::LTEXT("counts", IDC_POS_FOLLOWING_ERROR_UNIT, 162, 58, 26, 8),
    dlg::LTEXT("for", IDC_STATIC, 14, 76, 12, 8, NOT_WS_VISIBLE),
    dlg::EDITTEXT(IDC_POS_IN_HOME_TIME, 28, 74, 40, 12, kEdit | NOT_WS_VISIBLE),
    dlg::LTEXT("milliseconds", IDC_STATIC, 70, 76, 45, 8, NOT_WS_VISIBLE),
    dlg::LTEXT("for", IDC_STATIC, 14, 92, 12, 8, NOT_WS_VISIBLE),
    dlg::EDITTEXT(IDC_POS_IN_POSITION_TIME, 28, 90, 40, 12, kEdit | NOT_WS_VISIBLE),
    dlg::LTEXT("milliseconds", IDC_STATIC, 70, 92, 45, 8, NOT_WS_VISIBLE),
    dlg::LTEXT("for", IDC_STATIC, 14, 108, 12, 8, NOT_WS_VISIBLE),
    dlg::EDITTEXT(IDC_POS_FOLLOWING_ERROR_TIME, 28, 106, 40, 12, kEdit | NOT_WS_VISIBLE),
    dlg::LTEXT("milliseconds", IDC_STATIC, 70, 108, 45, 8, NOT_WS_VISIBLE),
    dlg::LTEXT("Max Measured Position Limit:", IDC_STATIC, 192, 22, 96, 8),
    dlg::EDITTEXT(IDC_POS_MAX_MEASURED, 290, 20, 32, 12, kEdit),
    dlg::LTEXT("counts", IDC_POS_MAX_MEASURED_UNIT, 324, 22, 22, 8),
    dlg::LTEXT("Min Measured Position Limit:", IDC_STATIC, 192, 40, 96, 8),
    dlg::EDITTEXT(IDC_POS_MIN_MEASURED, 290, 38, 32, 12, kEdit),
    dlg::LTEXT("counts", IDC_POS_MIN_MEASURED_UNIT, 324, 40, 22, 8),
    dlg::LTEXT("Max Target Position Limit:", IDC_STATIC, 192, 58, 96, 8),
    dlg::EDITTEXT(IDC_POS_MAX_TARGET, 290, 56, 32, 12, kEdit),
    dlg::LTEXT("counts", IDC_POS_MAX_TARGET_UNIT, 324, 58, 22, 8),
    dlg::LTEXT("Min Target Position Limit:", IDC_STATIC, 192, 76, 96, 8),
    dlg::EDITTEXT(IDC_POS_MIN_TARGET, 290, 74, 32, 12, kEdit),
    dlg::LTEXT("counts", IDC_POS_MIN_TARGET_UNIT, 324, 76, 22, 8),
    dlg::AUTOCHECKBOX("Disable  Position Limits", IDC_POS_DISABLE, 192, 98, 120, 10, WS_TABSTOP),
};

// The three hidden time edits have ids, but the words around them carry IDC_STATIC, so showing an
// edit by its id does not bring up its words. The counts labels have ids of their own, so their
// text can be changed to another unit.
constexpr DlgTemplate kPosition{IDD_POSITION_LIMITS, "", 0, 0, 355, 142, WS_CHILD, "MS Shell Dlg", 8,
                                kPositionControls};

// ---- 668 ----
constexpr DlgControl kStopControls[] = {
    dlg::GROUPBOX("Stop Deceleration Limit", IDC_STATIC, 7, 7, 236, 63),
    dlg::LTEXT("Position Mode:", IDC_STATIC, 14, 24, 60, 8),
    dlg::EDITTEXT(IDC_STOP_POSITION_MODE, 76, 22, 60, 12, kEdit),
    dlg::LTEXT("", IDC_STOP_POSITION_MODE_UNIT, 140, 24, 98, 8),
    dlg::LTEXT("Velocity Mode:", IDC_STATIC, 14, 44, 60, 8),
    dlg::EDITTEXT(IDC_STOP_VELOCITY_MODE, 76, 42, 60, 12, kEdit),
    dlg::LTEXT("", IDC_STOP_VELOCITY_MODE_UNIT, 140, 44, 98, 8),
};

// The unit labels start empty. Their 98 units of width end at 238, just inside the group box,
// which ends at 243.
constexpr DlgTemplate kStop{IDD_STOP_LIMITS, "", 0, 0, 250, 77, WS_CHILD, "MS Shell Dlg", 8, kStopControls};

// ---- 188 ----
constexpr DlgControl kVelocityControls[] = {
    dlg::GROUPBOX("Velocity Limits", IDC_STATIC, 7, 7, 292, 111),
    dlg::LTEXT("Motor Over Speed:", IDC_STATIC, 14, 22, 90, 8),
    dlg::EDITTEXT(IDC_VEL_OVER_SPEED, 106, 20, 60, 12, kEdit),
    dlg::LTEXT("Counts/Sec", IDC_VEL_FIRST_UNIT, 170, 22, 56, 8),
    dlg::LTEXT("Zero Velocity Window:", IDC_STATIC, 14, 38, 90, 8),
    dlg::EDITTEXT(IDC_VEL_ZERO_WINDOW, 106, 36, 60, 12, kEdit),
    dlg::LTEXT("Counts/Sec", IDC_VEL_FIRST_UNIT + 1, 170, 38, 56, 8),
    dlg::LTEXT("At Velocity Window:", IDC_STATIC, 14, 54, 90, 8),
    dlg::EDITTEXT(IDC_VEL_AT_WINDOW, 106, 52, 60, 12, kEdit),
    dlg::LTEXT("Counts/Sec", IDC_VEL_FIRST_UNIT + 2, 170, 54, 56, 8),
    dlg::LTEXT("Velocity Following Error:", IDC_STATIC, 14, 70, 90, 8),
    dlg::EDITTEXT(IDC_VEL_FOLLOWING_ERROR, 106, 68, 60, 12, kEdit),
    dlg::LTEXT("Counts/Sec", IDC_VEL_FIRST_UNIT + 3, 170, 70, 56, 8),
    dlg::LTEXT("Positive Velocity Limit:", IDC_STATIC, 14, 86, 90, 8),
    dlg::EDITTEXT(IDC_VEL_POSITIVE, 106, 84, 60, 12, kEdit),
    dlg::LTEXT("Counts/Sec", IDC_VEL_FIRST_UNIT + 4, 170, 86, 56, 8),
    dlg::CONTROL(kArrow, IDC_VEL_POSITIVE_ARROW, CtlKind::Picture, SS_BITMAP, 228, 86, 10, 8),
    dlg::LTEXT("Motor Over Speed", IDC_STATIC, 240, 86, 58, 8),
    dlg::LTEXT("Negative Velocity Limit:", IDC_STATIC, 14, 102, 90, 8),
    dlg::EDITTEXT(IDC_VEL_NEGATIVE, 106, 100, 60, 12, kEdit),
    dlg::LTEXT("Counts/Sec", IDC_VEL_FIRST_UNIT + 5, 170, 102, 56, 8),
    dlg::CONTROL(kArrow, IDC_VEL_NEGATIVE_ARROW, CtlKind::Picture, SS_BITMAP, 228, 102, 10, 8),
    dlg::LTEXT("Motor Over Speed", IDC_STATIC, 240, 102, 58, 8),
};

// The unit labels take consecutive ids in row order, so a row's unit can be reached by index:
// Velocity Following Error is row 3, counted from 0, hence 2509 + 3 = 2512. A row added or moved
// needs the offsets renumbered.
constexpr DlgTemplate kVelocity{IDD_VELOCITY_LIMITS, "", 0, 0, 303, 125, WS_CHILD, "MS Shell Dlg", 8,
                                kVelocityControls};

// ---- 189 ----
constexpr DlgControl kVoltageControls[] = {
    dlg::GROUPBOX("Voltage Limits", IDC_STATIC, 7, 7, 251, 60),
    dlg::LTEXT("Under Voltage", IDC_STATIC, 56, 18, 50, 8),
    dlg::LTEXT("Over Voltage", IDC_STATIC, 126, 18, 50, 8),
    dlg::RTEXT("", IDC_VOLT_BOARD_MIN, 12, 32, 24, 8),
    dlg::LTEXT("V <=", IDC_STATIC, 38, 32, 18, 8),
    dlg::EDITTEXT(IDC_VOLT_UNDER, 56, 30, 40, 12, kEdit),
    dlg::LTEXT("V <", IDC_STATIC, 100, 32, 16, 8),
    dlg::EDITTEXT(IDC_VOLT_OVER, 126, 30, 40, 12, kEdit),
    dlg::LTEXT("V <=", IDC_STATIC, 170, 32, 18, 8),
    dlg::LTEXT("", IDC_VOLT_BOARD_MAX, 190, 32, 20, 8),
    dlg::LTEXT("V", IDC_STATIC, 211, 32, 10, 8),
    dlg::LTEXT("Nominal DC Bus Voltage:", IDC_STATIC, 12, 50, 90, 8),
    dlg::EDITTEXT(IDC_VOLT_NOMINAL, 104, 48, 40, 12, kEdit),
    dlg::LTEXT("VDC", IDC_STATIC, 148, 50, 20, 8),
    dlg::LTEXT("", IDC_VOLT_SHUNT_PLACE, 7, 74, 251, 100, NOT_WS_VISIBLE),
};

// The row at height 32 reads as one chain: board minimum <= under voltage < over voltage <= board
// maximum. The hidden label reserves 251 by 100 units, room for the 250 by 100 pane in kShunt. Its
// id, 3882, is also that of the Use External Shunt box in that pane, so each has to be looked up
// in its own dialog.
constexpr DlgTemplate kVoltage{IDD_VOLTAGE_LIMITS, "", 0, 0, 265, 190, WS_CHILD, "MS Shell Dlg", 8, kVoltageControls};

// ---- 374 ----
constexpr DlgControl kStartupControls[] = {
    dlg::GROUPBOX("Step 1 - Bridge Status", IDC_STATIC, 7, 7, 192, 38),
    dlg::AUTORADIOBUTTON("Software Enable", IDC_SU_SOFTWARE_ENABLE, 14, 19, 150, 10, kRadioGroup),
    dlg::AUTORADIOBUTTON("Software Disable", IDC_SU_SOFTWARE_DISABLE, 14, 31, 150, 10),
    dlg::GROUPBOX("Step 2 - Configuration Select", IDC_STATIC, 7, 50, 192, 38),
    dlg::AUTORADIOBUTTON("Configuration 0", IDC_SU_CONFIGURATION_0, 14, 62, 150, 10, kRadioGroup),
    dlg::AUTORADIOBUTTON("Configuration 1", IDC_SU_CONFIGURATION_1, 14, 74, 150, 10),
    dlg::GROUPBOX("Step 3 - Phase Detect", IDC_STATIC, 7, 93, 192, 50),
    dlg::AUTORADIOBUTTON("No Phase Detect", IDC_SU_NO_PHASE_DETECT, 14, 105, 170, 10, kRadioGroup),
    dlg::AUTORADIOBUTTON("Immediately", IDC_SU_PHASE_DETECT_NOW, 14, 117, 170, 10),
    dlg::AUTORADIOBUTTON("On First Enable Following Power-up", IDC_SU_PHASE_DETECT_FIRST_ENABLE, 14, 129, 170, 10),
    dlg::GROUPBOX("Step 4 - Set Position", IDC_STATIC, 7, 148, 192, 44),
    dlg::AUTOCHECKBOX("Set Position", IDC_SU_SET_POSITION, 14, 160, 150, 10, kRadioGroup),
    dlg::LTEXT("Setpoint:", IDC_STATIC, 24, 176, 34, 8),
    dlg::LTEXT("", IDC_SU_SETPOINT, 60, 176, 60, 8),
    dlg::LTEXT("", IDC_SU_SETPOINT_UNIT, 124, 176, 70, 8),
    dlg::GROUPBOX("Step 5 - Motion Engine", IDC_STATIC, 7, 197, 192, 38),
    dlg::AUTORADIOBUTTON("Disable", IDC_SU_MOTION_DISABLE, 14, 209, 150, 10, kRadioGroup),
    dlg::AUTORADIOBUTTON("Enable", IDC_SU_MOTION_ENABLE, 14, 221, 150, 10),
    dlg::LTEXT("Mode:", IDC_SU_MODE_LABEL, 14, 244, 30, 8, NOT_WS_VISIBLE | WS_GROUP),
    dlg::LTEXT("", IDC_SU_MODE, 46, 244, 100, 8, NOT_WS_VISIBLE),
};

// The first button of each step carries WS_GROUP, so a choice in one step does not clear that of
// another. The Set Position check box has it too, which closes the three phase detect buttons, and
// the hidden Mode label closes the Motion Engine pair.
constexpr DlgTemplate kStartup{IDD_STARTUP, "", 0, 0, 206, 293, WS_CHILD, "MS Shell Dlg", 8, kStartupControls};

// ---- 574 ----
constexpr DlgControl kThermistorControls[] = {
    dlg::LTEXT("Sensor Type:", IDC_STATIC, 7, 9, 100, 8),
    dlg::COMBOBOX(IDC_TH_SENSOR_TYPE, 110, 7, 96, 60, kList),
    dlg::LTEXT("Event Action Active Level: ", IDC_STATIC, 7, 29, 100, 8),
    dlg::EDITTEXT(IDC_TH_ACTIVE_LEVEL, 110, 27, 60, 12, kEdit),
    dlg::LTEXT("Ohm", IDC_STATIC, 174, 29, 30, 8),
    dlg::LTEXT("Event Action Inactive Level:", IDC_STATIC, 7, 49, 100, 8),
    dlg::EDITTEXT(IDC_TH_INACTIVE_LEVEL, 110, 47, 60, 12, kEdit),
    dlg::LTEXT("Ohm", IDC_STATIC, 174, 49, 30, 8),
    dlg::LTEXT("Event Action Active When:", IDC_STATIC, 7, 69, 100, 8),
    dlg::COMBOBOX(IDC_TH_ACTIVE_WHEN, 110, 67, 96, 40, kList),
};

// Both lists are created empty, unlike those that use kSourceItems, so their entries have to be
// added before one can be selected. A list's height includes the part that drops down, which is
// why the first may overlap the rows below it.
constexpr DlgTemplate kThermistor{IDD_THERMISTOR_LIMITS, "", 0, 0, 213, 99, WS_CHILD, "MS Shell Dlg", 8,
                                  kThermistorControls};

// ---- 1064 ----
constexpr DlgControl kShuntControls[] = {
    dlg::GROUPBOX("Shunt Regulator", IDC_STATIC, 0, 0, 250, 100),
    dlg::LTEXT("Turn-on Voltage:", IDC_STATIC, 7, 14, 60, 8),
    dlg::EDITTEXT(IDC_SH_THRESHOLD, 70, 12, 40, 12, kEdit),
    dlg::LTEXT("V", IDC_STATIC, 114, 14, 10, 8),
    dlg::GROUPBOX("", IDC_STATIC, 7, 30, 116, 64),
    dlg::AUTOCHECKBOX("Use Internal Shunt", IDC_SH_USE_INTERNAL, 13, 29, 80, 10, WS_TABSTOP),
    dlg::LTEXT("Power (W):", 2380, 13, 46, 64, 8),
    dlg::LTEXT("", IDC_SH_INTERNAL_POWER, 80, 46, 36, 8),
    dlg::LTEXT("", 3862, 78, 44, 40, 12, SS_SUNKEN),
    dlg::LTEXT("Resistance (Ohms):", 2379, 13, 62, 64, 8),
    dlg::LTEXT("", IDC_SH_INTERNAL_RESISTANCE, 80, 62, 36, 8),
    dlg::LTEXT("", 3864, 78, 60, 40, 12, SS_SUNKEN),
    dlg::LTEXT("Inductance (\xB5H):", 2378, 13, 78, 64, 8),
    dlg::LTEXT("0", IDC_SH_INTERNAL_INDUCTANCE, 80, 78, 36, 8),
    dlg::LTEXT("", 3865, 78, 76, 40, 12, SS_SUNKEN),
    dlg::GROUPBOX("", IDC_STATIC, 127, 30, 116, 64),
    dlg::AUTOCHECKBOX("Use External Shunt", IDC_SH_USE_EXTERNAL, 133, 29, 80, 10, WS_TABSTOP),
    dlg::LTEXT("Power (W):", IDC_STATIC, 133, 46, 64, 8),
    dlg::EDITTEXT(IDC_SH_EXTERNAL_POWER, 198, 44, 40, 12, kEdit),
    dlg::LTEXT("Resistance (Ohms):", IDC_STATIC, 133, 62, 64, 8),
    dlg::EDITTEXT(IDC_SH_EXTERNAL_RESISTANCE, 198, 60, 40, 12, kEdit),
    dlg::LTEXT("Inductance (\xB5H):", IDC_STATIC, 133, 78, 64, 8),
    dlg::EDITTEXT(IDC_SH_EXTERNAL_INDUCTANCE, 198, 76, 40, 12, kEdit),
};

// Each check box lies over the top border of an untitled group box and serves as its title. An
// internal value is a label inside a sunken empty one, 2 units larger on every side: 36 by 8 at
// 80, 46 within 40 by 12 at 78, 44. The bare numbers and the three internal value ids are the nine
// in kShuntInternalGroup, and both places have to agree.
constexpr DlgTemplate kShunt{IDD_SHUNT_PANE, "", 0, 0, 250, 100, WS_CHILD, "MS Shell Dlg", 8, kShuntControls};

// An arrow pointing right on white, which the bitmap control blends into
// the face colour.
QImage ArrowBitmap()
{
    // RGB32 has no usable alpha, so white has to stand for the background.
    QImage image(16, 12, QImage::Format_RGB32);
    // A new QImage has uninitialized pixels; without the fill, whatever the shapes leave uncovered
    // would be garbage.
    image.fill(Qt::white);
    QPainter p(&image);
    // Keeps each pixel either white or blue; smoothed edges would add tints that no longer count
    // as background white.
    p.setRenderHint(QPainter::Antialiasing, false);
    // With no outline the shapes cover just their own area; a pen would widen the 8 by 2 shaft to
    // 9 by 3.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    // Fills columns 1 to 8 and rows 5 and 6, so the middle of the shaft lies at height 6, level
    // with the tip of the head.
    p.drawRect(1, 5, 8, 2);
    // The base of the head stands at x = 9, where the shaft ends (1 + 8), and runs from 1 to 11,
    // symmetric about the tip.
    p.drawPolygon(QPolygon({QPoint(9, 1), QPoint(15, 6), QPoint(9, 11)}));
    return image;
}

}  // namespace limit_dialogs
}  // namespace

// Keeps no record of having run, so each call paints the arrow and adds everything again. The
// templates have static storage and stay valid for the rest of the run.
void RegisterLimitResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // The list holds addresses so that no template is copied on the way. A new dialog has to be
    // added here as well, or it never reaches the table.
    for (const DlgTemplate* dialog : {&limit_dialogs::kTemperature, &limit_dialogs::kCurrent, &limit_dialogs::kPosition,
                                      &limit_dialogs::kStop, &limit_dialogs::kVelocity, &limit_dialogs::kVoltage,
                                      &limit_dialogs::kStartup, &limit_dialogs::kThermistor, &limit_dialogs::kShunt})
        table.AddDialog(*dialog);
    table.AddImage(IDB_LIMIT_ARROW, limit_dialogs::ArrowBitmap());
}

// The first call registers and later ones return at once, so any number of pages may call it. A
// direct call of RegisterLimitResources does not count as the first.
void EnsureLimitResources()
{
    // A local static is initialized once, and other threads wait while that runs. The value itself
    // is unused; the lambda is there for its side effect. If registering throws, the next call
    // tries again.
    static const bool registered = [] {
        RegisterLimitResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
