#pragma once
// The resources of the event pages: the Basic Events view (854) and the
// Advanced Events view (853), each a group box around the event grid, the
// advanced grid's group expand marks, and the toolbars of the two fault log
// panes with their images and command prompts.

#include <QImage>

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_BASIC_EVENT_VIEW = 854;
constexpr UINT IDD_EVENT_CONFIG_VIEW = 853;
constexpr int IDC_EVENT_GROUP = 1003;
constexpr int IDC_EVENT_GRID = 1004;

// The expand marks: image 0 a collapsed group, image 1 an expanded one, 16
// pixels each, drawn on magenta (the transparent colour). The advanced view
// builds its image list from this strip itself: 1015 is also the opening
// screen's project icon, and the program's image table has one id space.
constexpr UINT IDB_EVENT_GROUP_MARKS = 1015;
QImage EventGroupMarkStrip();

// The fault log panes: toolbars 624 (activity) and 623 (counters), their
// normal (1037) and hot (1038) images, and the list of both panes.
constexpr UINT IDR_FAULT_LOG_ACTIVITY_BAR = 624;
constexpr UINT IDR_FAULT_LOG_COUNTER_BAR = 623;
constexpr UINT IDB_FAULT_LOG_BAR = 1037;
constexpr UINT IDB_FAULT_LOG_BAR_HOT = 1038;
constexpr int IDC_FAULT_LOG_LIST = 2839;
constexpr UINT ID_FAULT_ACTIVITY_REFRESH = 32895;
constexpr UINT ID_FAULT_ACTIVITY_EXPORT = 32839;
constexpr UINT ID_FAULT_COUNTER_REFRESH = 32893;
constexpr UINT ID_FAULT_COUNTER_EXPORT = 32894;

// Adds the templates, the toolbar images and the command prompts to the
// resource table (again: nothing new).
void RegisterEventResources();
// Registers them unless the basic view's template is there already.
void EnsureEventResources();

}  // namespace kv_resources
