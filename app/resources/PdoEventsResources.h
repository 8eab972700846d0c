#pragma once
// The resources of the TPDO events page: dialog 584 and its control ids.
// RegisterPdoEventsResources puts the dialog into the resource table (once).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_PDO_EVENTS = 584;

constexpr int IDC_EVENTS_TREE = 3325;
constexpr int IDC_EVENTS_TIMER_LIST = 3324;
constexpr int IDC_EVENTS_BIT_MONITOR_LIST = 3322;
constexpr int IDC_EVENTS_VALUE_LIST = 3323;
constexpr int IDC_EVENTS_CLEAR_ALL = 3329;
constexpr int IDC_EVENTS_SETTINGS_GROUP = 3330;
constexpr int IDC_EVENTS_ASSIGNED_LABEL = 3346;
constexpr int IDC_EVENTS_ASSIGNED = 3327;
constexpr int IDC_EVENTS_REMOVE = 3328;
constexpr int IDC_EVENTS_VALUE_LABEL = 3333;
constexpr int IDC_EVENTS_VALUE = 3334;
constexpr int IDC_EVENTS_VALUE_UNIT = 3335;
constexpr int IDC_EVENTS_OBJECT_LABEL = 3332;
constexpr int IDC_EVENTS_OBJECT = 3347;
constexpr int IDC_EVENTS_DIRECTION_LABEL = 3357;
constexpr int IDC_EVENTS_DIRECTION = 1066;

const DlgTemplate& PdoEventsTemplate();

void RegisterPdoEventsResources();

}  // namespace kv_resources
