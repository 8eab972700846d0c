#pragma once
// The resources of the firmware download dialog (180). RegisterFirmwareResources
// puts them into the resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_BURN_FIRMWARE = 180;
constexpr int IDC_FIRMWARE_INFORMATION = 3025;
constexpr int IDC_FIRMWARE_LIST = 2680;
constexpr int IDC_FIRMWARE_BROWSE_FOLDER = 1203;
constexpr int IDC_FIRMWARE_BROWSE_FILE = 1212;
constexpr int IDC_FIRMWARE_PROGRESS = 1206;
constexpr int IDC_FIRMWARE_STATUS = 1835;
constexpr int IDC_FIRMWARE_CLOSE_ON_COMPLETION = 3026;
constexpr int IDC_FIRMWARE_DOWNLOAD = 1204;

const DlgTemplate& BurnFirmwareTemplate();

void RegisterFirmwareResources();

}  // namespace kv_resources
