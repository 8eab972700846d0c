#pragma once
// The resources of the sequence step panes: one template per step editor
// (138 to 145, 809, 810, 1053, 1054, 1061, 1063) and the time-out sub-pane
// of the wait steps (1062).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_WAIT_TIME_STEP = 138;
constexpr UINT IDD_WAIT_INPUT_STEP = 139;
constexpr UINT IDD_CTRL_LOGIC_BIT_STEP = 140;
constexpr UINT IDD_CTRL_OUTPUT_STEP = 141;
constexpr UINT IDD_SEQ_START_STEP = 142;
constexpr UINT IDD_ACTION_STEP = 143;
constexpr UINT IDD_STEP_LABEL_STEP = 144;
constexpr UINT IDD_STEP_JUMP_STEP = 145;
constexpr UINT IDD_WAIT_USER_BIT_STEP = 809;
constexpr UINT IDD_WAIT_EVENT_STEP = 810;
constexpr UINT IDD_WAIT_VALUE_STEP = 1053;
constexpr UINT IDD_TEST_INPUT_STEP = 1054;
constexpr UINT IDD_TEST_LOGIC_BIT_STEP = 1061;
constexpr UINT IDD_WAIT_TIMEOUT = 1062;
constexpr UINT IDD_TEST_EVENT_STEP = 1063;

// Every step template.
constexpr int IDC_STEP_GROUP = 1031;
constexpr int IDC_STEP_COMMENT_LABEL = 1039;
constexpr int IDC_STEP_COMMENT = 1040;

// Set/Clear of an output (141) and of a logic bit (140).
constexpr int IDC_CTRL_OUTPUT = 1126;
constexpr int IDC_CTRL_OUTPUT_SET = 1127;
constexpr int IDC_CTRL_OUTPUT_CLEAR = 1128;
constexpr int IDC_CTRL_LOGIC_BIT = 3878;
constexpr int IDC_CTRL_LOGIC_BIT_SET = 3879;
constexpr int IDC_CTRL_LOGIC_BIT_CLEAR = 3880;

// The target combo of the start (142), jump (145), If/Then and time-out
// panes; the label edit (144).
constexpr int IDC_STEP_TARGET = 1132;
constexpr int IDC_STEP_LABEL = 1131;

// If/Then: the outcome combo and the bits with their radio pairs.
constexpr int IDC_TEST_OUTCOME = 3550;
constexpr int IDC_STEP_EVENT = 3547;
constexpr int IDC_TEST_EVENT_SET = 3876;
constexpr int IDC_TEST_EVENT_CLEAR = 3877;
constexpr int IDC_STEP_INPUT = 1120;
constexpr int IDC_STEP_INPUT_SET = 1117;
constexpr int IDC_STEP_INPUT_CLEAR = 1118;
constexpr int IDC_STEP_BIT = 1122;
constexpr int IDC_STEP_BIT_SET = 1123;
constexpr int IDC_STEP_BIT_CLEAR = 1124;

// Waits: the time-out placeholder, the value pane's controls, the time.
constexpr int IDC_WAIT_TIMEOUT_PLACE = 3875;
constexpr int IDC_WAIT_VALUE_SOURCE = 3835;
constexpr int IDC_WAIT_VALUE_COMPARE = 3836;
constexpr int IDC_WAIT_VALUE = 3596;
constexpr int IDC_WAIT_VALUE_UNITS = 3837;
constexpr int IDC_WAIT_TIME = 1041;

// The time-out sub-pane (1062).
constexpr int IDC_TIMEOUT_GROUP = 1032;
constexpr int IDC_TIMEOUT_USED = 3874;
constexpr int IDC_TIMEOUT_DURATION = 1115;
constexpr int IDC_TIMEOUT_ACTION = 3550;
constexpr int IDC_TIMEOUT_TARGET_LABEL = 1134;
constexpr int IDC_TIMEOUT_TARGET = 1132;

void RegisterStepResources();

}  // namespace kv_resources
