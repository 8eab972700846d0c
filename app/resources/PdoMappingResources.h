#pragma once
// The resources of the CANopen PDO mapping pages: dialog 585, the row images
// (590 a red cross, 591 a tick, 14 by 14), the bitmaps of the move-up,
// move-down and remove buttons (enabled and disabled) and the hover cursor
// 425. RegisterPdoMappingResources puts them into the resource table (once).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_CANOPEN_PDO_MAPPING = 585;

constexpr int IDC_PDO_TREE = 3320;
constexpr int IDC_PDO_LIST = 3321;
constexpr int IDC_PDO_EXPORT = 3319;
constexpr int IDC_PDO_LOAD_PRESET = 3316;
constexpr int IDC_PDO_MOVE_UP = 3317;
constexpr int IDC_PDO_MOVE_DOWN = 3318;
constexpr int IDC_PDO_REMOVE = 1141;
constexpr int IDC_PDO_CAPACITY = 3322;
constexpr int IDC_PDO_SETTINGS_GROUP = 3345;
constexpr int IDC_PDO_ENABLED = 3337;
constexpr int IDC_PDO_RTR_ALLOWED = 3336;
constexpr int IDC_PDO_COB_ID_LABEL = 1008;
constexpr int IDC_PDO_COB_ID = 3339;
constexpr int IDC_PDO_TYPE_LABEL = 3340;
constexpr int IDC_PDO_TYPE = 3341;
constexpr int IDC_PDO_PERIOD_LABEL = 3342;
constexpr int IDC_PDO_PERIOD = 3343;
constexpr int IDC_PDO_PERIOD_UNITS = 3344;

constexpr UINT IDB_PDO_DISABLED = 590;
constexpr UINT IDB_PDO_ENABLED = 591;
constexpr UINT IDB_MOVE_UP = 589;
constexpr UINT IDB_MOVE_UP_DISABLED = 593;
constexpr UINT IDB_MOVE_DOWN = 587;
constexpr UINT IDB_MOVE_DOWN_DISABLED = 592;
constexpr UINT IDB_REMOVE = 588;
constexpr UINT IDB_REMOVE_DISABLED = 594;
constexpr UINT IDC_HAND_CURSOR = 425;

const DlgTemplate& CanOpenPdoMappingTemplate();

void RegisterPdoMappingResources();

}  // namespace kv_resources
