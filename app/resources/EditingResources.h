#pragma once
// The resources of the editing framework: the information pane (1019) that
// tells the user that a view writes to the drive at once.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_INFO_PANE = 1019;
constexpr int IDC_INFO_PANE_ICON = 3601;
constexpr int IDC_INFO_PANE_TEXT = 3602;

const DlgTemplate& InfoPaneTemplate();

// Adds template 1019 to the resource table (the icon, 816, is the program's
// warning image).
void RegisterEditingResources();

}  // namespace kv_resources
