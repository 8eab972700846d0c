#pragma once
// The resources of the drive information dialog (249), the drive reset
// question of the firmware download (545, with its banner 547) and the
// autocommutation prompt (342). RegisterDriveInfoResources puts them into the
// resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_DRIVE_INFO = 249;
constexpr int IDC_INFO_POWER_BOARD = 1704;
constexpr int IDC_INFO_POWER_VERSION = 1705;
constexpr int IDC_INFO_POWER_SERIAL = 1706;
constexpr int IDC_INFO_CONTROL_BOARD = 1709;
constexpr int IDC_INFO_CONTROL_VERSION = 1710;
constexpr int IDC_INFO_CONTROL_SERIAL = 1711;
constexpr int IDC_INFO_BOOTLOADER = 1714;
constexpr int IDC_INFO_MAIN = 1715;
constexpr int IDC_INFO_DRIVE_FIRMWARE = 1716;
constexpr int IDC_INFO_FPGA = 1717;
constexpr int IDC_INFO_PART_NUMBER = 1718;
constexpr int IDC_INFO_SEPARATOR = 3197;
constexpr int IDC_INFO_DETAILS = 3198;
constexpr int IDC_INFO_SERIAL = 3199;
constexpr int IDC_INFO_COPROCESSOR = 3291;
constexpr int IDC_INFO_MOTION_ENGINE = 3764;
// The fourteen labels: 3200 to 3211, 3292 and 3765.
constexpr int IDC_INFO_FIRST_LABEL = 3200;
constexpr int IDC_INFO_LAST_RANGE_LABEL = 3211;
constexpr int IDC_INFO_COPROCESSOR_LABEL = 3292;
constexpr int IDC_INFO_MOTION_ENGINE_LABEL = 3765;

constexpr UINT IDD_DRIVE_RESET = 545;
constexpr UINT IDB_DRIVE_RESET_BANNER = 547;
constexpr int IDC_DRIVE_RESET_BANNER = 547;

constexpr UINT IDD_OK_TO_CONTINUE = 342;

const DlgTemplate& DriveInfoTemplate();
const DlgTemplate& DriveResetTemplate();
const DlgTemplate& OkToContinueTemplate();

void RegisterDriveInfoResources();
// The same, once per process (the dialogs' constructors call it).
void EnsureDriveInfoResources();

}  // namespace kv_resources
