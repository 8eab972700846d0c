#pragma once
// The resources of the Drive Settings page (856). RegisterDriveSettingsResources
// puts them into the resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_DRIVE_SETTINGS = 856;
constexpr int IDC_DS_NAME = 1207;
constexpr int IDC_DS_SECOND_GAIN_SET = 3718;
constexpr int IDC_DS_SECOND_CONFIGURATION = 3719;
constexpr int IDC_DS_OPERATION_GROUP = 3769;
constexpr int IDC_DS_NETWORK_MODE = 3766;
constexpr int IDC_DS_STAND_ALONE = 3767;
constexpr int IDC_DS_PROTOCOL_GROUP = 3909;
constexpr int IDC_DS_PROTOCOL = 3908;

const DlgTemplate& DriveSettingsTemplate();

void RegisterDriveSettingsResources();
// The same, once per process (the view's constructor calls it).
void EnsureDriveSettingsResources();

}  // namespace kv_resources
