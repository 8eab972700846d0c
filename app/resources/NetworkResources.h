#pragma once
// The resources of the network settings view: the view (1020) with its three
// hidden placeholders, the IP pane (860), the fieldbus pane (862), the CANopen
// mode pane (861) and the node-guard pane (1021).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

// The view and its placeholders: network pane, CANopen mode pane, node-guard pane.
constexpr UINT IDD_NETWORK_CONFIG_VIEW = 1020;
constexpr int IDC_NETWORK_PANE_PLACE = 3745;
constexpr int IDC_CAN_MODE_PANE_PLACE = 3746;
constexpr int IDC_NODE_GUARD_PANE_PLACE = 3755;

// The IP pane and the fieldbus pane share their controls' ids.
constexpr UINT IDD_IP_CONFIG_PANE = 860;
constexpr UINT IDD_FIELDBUS_CONFIG_PANE = 862;
constexpr int IDC_CONNECTION_GROUP = 3735;
constexpr int IDC_NETWORK_LABEL = 3747;
// The label beside "Network:" that shows the network's name.
constexpr int IDC_NETWORK_NAME = 3738;
constexpr int IDC_ADDRESS_LABEL = 376;
constexpr int IDC_ADDRESS_EDIT = 3739;
constexpr int IDC_IP_LABEL = 3910;
constexpr int IDC_IP_ADDRESS = 3356;
constexpr int IDC_RATE_LABEL = 3740;
constexpr int IDC_RATE_COMBO = 3741;
constexpr int IDC_RATE_UNITS = 3742;

// The CANopen mode pane.
constexpr UINT IDD_CAN_MODE_CONFIG_PANE = 861;
constexpr int IDC_MODE_GROUP = 3737;
constexpr int IDC_MODE_COMBO = 3743;
constexpr int IDC_MODE_NOTE = 3754;
constexpr int IDC_PERIOD_GROUP = 3736;
constexpr int IDC_PERIOD_EDIT = 3343;
constexpr int IDC_PERIOD_UNITS = 3744;

// The node-guard pane.
constexpr UINT IDD_CAN_CONFIG_PANE = 1021;
constexpr int IDC_NODE_GUARD_GROUP = 3748;
constexpr int IDC_GUARD_TIME_LABEL = 3749;
constexpr int IDC_GUARD_TIME_EDIT = 3750;
constexpr int IDC_GUARD_TIME_UNITS = 3751;
constexpr int IDC_LIFETIME_LABEL = 3752;
constexpr int IDC_LIFETIME_EDIT = 3753;

// Adds the five templates to the resource table (again: nothing new).
void RegisterNetworkResources();
// Registers them unless the view's template is there already.
void EnsureNetworkResources();

}  // namespace kv_resources
