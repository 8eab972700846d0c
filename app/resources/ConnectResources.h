#pragma once
// The resources of the connect dialog (1065): the interface list, the
// "Settings" group with the placeholder that receives the channel pane, the
// access-level list and the two buttons.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_CONNECT = 1065;
constexpr int IDC_CONNECT_INTERFACE = 3898;
constexpr int IDC_CONNECT_SETTINGS_GROUP = 2574;
constexpr int IDC_CONNECT_CHANNEL_PLACE = 3897;
constexpr int IDC_CONNECT_ACCESS = 3125;

// Adds the template to the resource table once.
void EnsureConnectResources();

}  // namespace kv_resources
