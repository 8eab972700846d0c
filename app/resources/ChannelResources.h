#pragma once
// The resources of the channel panes that the connect dialog places in its
// "Settings" group: serial (1066), Ethernet (1067), motion network (1068),
// CAN (1069) and USB (1070), all child dialogs of 148 by 111 units, the USB
// search button's image (1062) and the drive search dialog (199).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_SERIAL_CHANNEL_PANE = 1066;
constexpr UINT IDD_ETHERNET_CHANNEL_PANE = 1067;
constexpr UINT IDD_SYNQNET_CHANNEL_PANE = 1068;
constexpr UINT IDD_CAN_CHANNEL_PANE = 1069;
constexpr UINT IDD_USB_CHANNEL_PANE = 1070;
constexpr UINT IDB_USB_SEARCH = 1062;

// Shared by the panes.
constexpr int IDC_CHANNEL_ADDRESS_LABEL = 3013;
constexpr int IDC_CHANNEL_ADDRESS = 1182;
constexpr int IDC_CHANNEL_PORT_LABEL = 3012;
constexpr int IDC_CHANNEL_PORT = 3014;
constexpr int IDC_CHANNEL_RATE_LABEL = 3011;
constexpr int IDC_CHANNEL_RATE = 3015;
constexpr int IDC_CHANNEL_RATE_UNITS = 3020;
constexpr int IDC_CHANNEL_DEFAULTS = 3545;
constexpr int IDC_CHANNEL_AUTO_DETECT = 1195;
constexpr int IDC_CHANNEL_USB_SEARCH = 3902;
constexpr int IDC_CHANNEL_IP_LABEL = 3021;
constexpr int IDC_CHANNEL_IP_ADDRESS = 3123;
constexpr int IDC_CHANNEL_CONTROLLER_LABEL = 3010;
constexpr int IDC_CHANNEL_LOCAL = 3016;
constexpr int IDC_CHANNEL_REMOTE = 3017;
constexpr int IDC_CHANNEL_NUMBER_LABEL = 3009;
constexpr int IDC_CHANNEL_NUMBER = 3019;
constexpr int IDC_CHANNEL_REMOTE_PORT_LABEL = 3008;
constexpr int IDC_CHANNEL_REMOTE_PORT = 1035;
constexpr int IDC_CHANNEL_REMOTE_ADDRESS_LABEL = 3007;
constexpr int IDC_CHANNEL_REMOTE_ADDRESS = 2599;

// The drive search on the serial ports ("Scan for drive...", 257 by 143
// units).
constexpr UINT IDD_SCAN_FOR_AMP = 199;
constexpr int IDC_SCAN_PROGRESS = 1405;
constexpr int IDC_SCAN_START = 1406;
constexpr int IDC_SCAN_APPLY = 1419;
constexpr int IDC_SCAN_STATUS = 1420;
constexpr int IDC_SCAN_ADDRESS = 1421;
constexpr int IDC_SCAN_PORT = 1422;
constexpr int IDC_SCAN_RATE = 1423;
constexpr int IDC_SCAN_START_PORT = 1046;
constexpr int IDC_SCAN_END_PORT = 1050;

// Adds the templates and the image to the resource table once.
void EnsureChannelResources();

}  // namespace kv_resources
