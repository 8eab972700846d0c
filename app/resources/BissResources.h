#pragma once
// The BiSS encoder panes of the Motor page: rotary (1049), linear (1072), and
// the template choice of the rotary pane (1052).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_BISS_PANE = 1049;
constexpr UINT IDD_BISS_LINEAR_PANE = 1072;
constexpr UINT IDD_BISS_TEMPLATE = 1052;

constexpr int IDC_BISS_MANUFACTURER = 3819;
constexpr int IDC_BISS_POLARITY = 3614;
constexpr int IDC_BISS_TURNS = 3812;
constexpr int IDC_BISS_RESOLUTION = 3810;
constexpr int IDC_BISS_CHOOSE_TEMPLATE = 3545;
constexpr int IDC_BISS_ADVANCED = 3602;
constexpr int IDC_BISS_SINGLE_WIDTH = 3596;
constexpr int IDC_BISS_SINGLE_LEFT = 3827;
constexpr int IDC_BISS_SINGLE_RIGHT = 3828;
constexpr int IDC_BISS_MULTI_WIDTH = 3597;
constexpr int IDC_BISS_MULTI_LEFT = 3829;
constexpr int IDC_BISS_MULTI_RIGHT = 3830;
constexpr int IDC_BISS_WIDTH_LABEL = 3821;
constexpr int IDC_BISS_SINGLE_LABEL = 3824;
constexpr int IDC_BISS_MULTI_LABEL = 3825;
constexpr int IDC_BISS_JUSTIFICATION_LABEL = 3831;
constexpr int IDC_BISS_DIVIDER = 3616;

constexpr int IDC_BISS_ABSOLUTE = 3348;
constexpr int IDC_BISS_LINE_COUNT = 3917;
constexpr int IDC_BISS_LINE_UNIT = 3918;
constexpr int IDC_BISS_DATA_WIDTH = 3915;

constexpr int IDC_BISS_TEMPLATES = 3826;
constexpr int IDC_BISS_T_SINGLE_WIDTH = 3832;
constexpr int IDC_BISS_T_SINGLE_JUSTIFICATION = 3833;
constexpr int IDC_BISS_T_MULTI_WIDTH = 3834;
constexpr int IDC_BISS_T_MULTI_JUSTIFICATION = 3835;

// Adds the templates to the resource table unless they are there.
void EnsureBissResources();

}  // namespace kv_resources
