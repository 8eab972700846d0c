#pragma once
// The Drive Status pane's toolbar (617, images 621 and 1039), its six state
// images (bitmaps 275, 281, 278, 286, 479, 480) and the prompts of its
// commands 1069 to 1095.

#include "platform/ui/FrameResources.h"
#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDR_STATUS_BAR = 617;
constexpr UINT IDB_STATUS_BAR = 621;
constexpr UINT IDB_STATUS_BAR_HOT = 1039;
constexpr UINT IDC_STATUS_TREE = 2867;
// The six state images, in image-list order.
constexpr UINT kStatusImageIds[] = {275, 281, 278, 286, 479, 480};

void RegisterStatusPaneResources();

}  // namespace kv_resources
