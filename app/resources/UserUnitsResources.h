#pragma once
// The resources of the User Units page: the view (1045) and the custom
// load-unit pane shown inside it (1046).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_USER_UNITS = 1045;
constexpr UINT IDD_CUSTOM_LOAD_UNIT = 1046;

// View 1045.
constexpr int IDC_UU_POSITION_FEEDBACK_AMOUNT = 3770;
constexpr int IDC_UU_VELOCITY_FEEDBACK_AMOUNT = 3771;
constexpr int IDC_UU_POSITION_FEEDBACK_UNIT = 3772;
constexpr int IDC_UU_VELOCITY_FEEDBACK_UNIT = 3773;
constexpr int IDC_UU_LOAD_KIND = 3774;
constexpr int IDC_UU_POSITION_LOAD_AMOUNT = 3775;
constexpr int IDC_UU_VELOCITY_LOAD_AMOUNT = 3776;
constexpr int IDC_UU_POSITION_LOAD_UNIT = 3777;
constexpr int IDC_UU_VELOCITY_LOAD_UNIT = 3778;
constexpr int IDC_UU_CUSTOM_PLACE = 3787;
constexpr int IDC_UU_CUSTOM_UNITS = 3788;
constexpr int IDC_UU_TORQUE_UNIT = 3789;
constexpr int IDC_UU_TORQUE_LABEL = 3790;
constexpr int IDC_UU_TEMPERATURE_UNIT = 3791;

// Pane 1046.
constexpr int IDC_CU_POSITION_LOAD_AMOUNT = 3779;
constexpr int IDC_CU_VELOCITY_LOAD_AMOUNT = 3780;
constexpr int IDC_CU_POSITION_CUSTOM_AMOUNT = 3781;
constexpr int IDC_CU_VELOCITY_CUSTOM_AMOUNT = 3782;
constexpr int IDC_CU_POSITION_NAME = 3783;
constexpr int IDC_CU_VELOCITY_NAME = 3784;
constexpr int IDC_CU_POSITION_UNIT = 3785;
constexpr int IDC_CU_VELOCITY_UNIT = 3786;

const DlgTemplate& UserUnitsTemplate();
const DlgTemplate& CustomLoadUnitTemplate();

// Adds templates 1045 and 1046 to the resource table.
void RegisterUserUnitsResources();

}  // namespace kv_resources
