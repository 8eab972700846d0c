#pragma once
// The set-up panes of a command, feedback, limiter or temperature source:
// the analog input pane (548), the interface input pane (553), the message
// pane (554) and the resource conflict pane (555); the pulse sources' panes
// (549 to 551) and the host library's pane (556).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_CS_ANALOG_INPUT = 548;
constexpr int IDC_CS_ANALOG_LIST = 3172;
// Hidden: the embedded analog input configuration pane takes its place.
constexpr int IDC_CS_ANALOG_PLACE = 3769;

constexpr UINT IDD_CS_INTERFACE_INPUT = 553;
constexpr int IDC_CS_INTERFACE_LIST = 3174;
constexpr int IDC_CS_INTERFACE_REGISTER = 3173;
constexpr int IDC_CS_INTERFACE_SCALED = 3148;
constexpr int IDC_CS_INTERFACE_UNITS = 3188;

constexpr UINT IDD_CS_MESSAGE = 554;
constexpr int IDC_CS_MESSAGE_TEXT = 3184;

constexpr UINT IDD_CS_RESOURCE_CONFLICT = 555;
constexpr int IDC_CS_CONFLICT_LIST = 2680;

// The pulse sources' panes: step and direction (549), PWM and direction (550)
// and encoder following (551); the host library's pane (556).
constexpr UINT IDD_CS_STEP_AND_DIRECTION = 549;
constexpr int IDC_CS_STEP_INPUT = 3152;
constexpr int IDC_CS_STEP_SCALING = 3147;
constexpr int IDC_CS_STEP_UNITS = 3182;
constexpr int IDC_CS_RATIO_BAR = 3138;

constexpr UINT IDD_CS_PWM_AND_DIRECTION = 550;
constexpr int IDC_CS_PWM_AND_DIRECTION = 3156;
constexpr int IDC_CS_PWM_SINGLE_INPUT = 3157;
constexpr int IDC_CS_PWM_SCALING = 3158;
constexpr int IDC_CS_PWM_OFFSET = 3159;
constexpr int IDC_CS_PWM_INVERT_PWM = 3160;
constexpr int IDC_CS_PWM_INVERT_DIRECTION = 3161;
constexpr int IDC_CS_PWM_MEASURED = 3162;
constexpr int IDC_CS_PWM_COMMANDED = 3163;
constexpr int IDC_CS_PWM_COMMANDED_UNITS = 3185;
constexpr int IDC_CS_PWM_SCALING_UNITS = 3186;

constexpr UINT IDD_CS_ENCODER_FOLLOWING = 551;
constexpr int IDC_CS_FOLLOW_AUXILIARY = 3189;
constexpr int IDC_CS_FOLLOW_VIRTUAL = 3190;
constexpr int IDC_CS_FOLLOW_INPUT_COUNTS = 3164;
constexpr int IDC_CS_FOLLOW_OUTPUT_COUNTS = 3165;

constexpr UINT IDD_CS_ORVANE = 556;
constexpr int IDC_CS_ORVANE_LIST = 2680;

// The command source view (484) and its command limiter page (483).
constexpr UINT IDD_COMMAND_SOURCE_VIEW = 484;
constexpr int IDC_CSV_LOOP_CONFIGURATION = 3398;
constexpr int IDC_CSV_GAIN_SET_0 = 3558;
constexpr int IDC_CSV_GAIN_SET_1 = 3559;
constexpr int IDC_CSV_COMMAND_SOURCE = 3399;
constexpr int IDC_CSV_SETUP_GROUP = 3175;
constexpr int IDC_CSV_SETUP_PLACE = 3177;
constexpr int IDC_CSV_LIMITER_PLACE = 3176;

constexpr UINT IDD_COMMAND_LIMITER_PAGE = 483;
constexpr int IDC_CL_OFF = 3400;
constexpr int IDC_CL_LINEAR_RAMP = 3041;
constexpr int IDC_CL_ACCEL_DECEL = 3044;
constexpr int IDC_CL_LABEL_1 = 3293;
constexpr int IDC_CL_LABEL_2 = 3294;
constexpr int IDC_CL_LABEL_3 = 3295;
constexpr int IDC_CL_LABEL_4 = 3296;
constexpr int IDC_CL_EDIT_1 = 2413;
constexpr int IDC_CL_EDIT_2 = 2414;
constexpr int IDC_CL_EDIT_3 = 2415;
constexpr int IDC_CL_EDIT_4 = 2416;
constexpr int IDC_CL_UNIT_1 = 2423;
constexpr int IDC_CL_UNIT_2 = 2422;
constexpr int IDC_CL_UNIT_3 = 2420;
constexpr int IDC_CL_UNIT_4 = 2421;
constexpr int IDC_CL_POSITIVE_GROUP = 2437;
constexpr int IDC_CL_NEGATIVE_GROUP = 2438;

// Adds the templates to the resource table unless they are there.
void EnsureCommandSourceResources();

}  // namespace kv_resources
