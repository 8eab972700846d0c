#pragma once
// The set-up panes of a command, feedback, limiter or temperature source:
// the analog input pane (548), the interface input pane (553), the message
// pane (554) and the resource conflict pane (555).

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

// Adds the four templates to the resource table unless they are there.
void EnsureCommandSourceResources();

}  // namespace kv_resources
