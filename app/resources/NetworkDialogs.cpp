// Dialogs 1020 (network settings view), 860 (IP pane), 862 (fieldbus pane),
// 861 (CANopen mode pane) and 1021 (node-guard pane).

#include "app/resources/NetworkResources.h"

namespace kv_resources {

namespace {

// Describes the network settings view and the four panes that go with it, and registers all five
// templates together. The view has no visible controls of its own: its three hidden labels reserve
// a rectangle for each pane. Pane sizes and these rectangles therefore have to be changed
// together.
constexpr DlgControl kViewControls[] = {
    dlg::LTEXT("", IDC_NETWORK_PANE_PLACE, 6, 6, 160, 60, NOT_WS_VISIBLE),
    dlg::LTEXT("", IDC_CAN_MODE_PANE_PLACE, 6, 68, 160, 91, NOT_WS_VISIBLE),
    dlg::LTEXT("", IDC_NODE_GUARD_PANE_PLACE, 6, 161, 160, 63, NOT_WS_VISIBLE),
};
// The placeholders end at 6 + 160 = 166 across and 161 + 63 = 224 down, which leaves margins of 7
// and 9 units.
constexpr DlgTemplate kView{IDD_NETWORK_CONFIG_VIEW, "", 0, 0, 173, 233, WS_CHILD, "MS Shell Dlg", 8, kViewControls};

// The group, network and address controls carry the same ids as in the fieldbus pane, so one
// lookup serves both; the two IP controls exist only here.
constexpr DlgControl kIpPaneControls[] = {
    dlg::GROUPBOX("Connection", IDC_CONNECTION_GROUP, 2, 2, 156, 56),
    dlg::LTEXT("Network:", IDC_NETWORK_LABEL, 10, 14, 50, 8),
    dlg::LTEXT("TCP/IP", IDC_NETWORK_NAME, 64, 14, 90, 8),
    dlg::LTEXT("Station Alias:", IDC_ADDRESS_LABEL, 10, 28, 52, 8),
    dlg::EDITTEXT(IDC_ADDRESS_EDIT, 64, 26, 40, 12),
    dlg::LTEXT("IP:", IDC_IP_LABEL, 10, 42, 50, 8),
    dlg::CONTROL("", IDC_IP_ADDRESS, CtlKind::IPAddress, WS_TABSTOP, 64, 40, 80, 12),
};
constexpr DlgTemplate kIpPane{IDD_IP_CONFIG_PANE, "", 0, 0, 160, 60, WS_CHILD, "MS Shell Dlg", 8, kIpPaneControls};

// As in Win32 templates, the combo box height of 80 covers the opened list, so it may exceed the
// pane's 60 units.
constexpr DlgControl kFieldbusPaneControls[] = {
    dlg::GROUPBOX("Connection", IDC_CONNECTION_GROUP, 2, 2, 156, 56),
    dlg::LTEXT("Network:", IDC_NETWORK_LABEL, 10, 14, 50, 8),
    dlg::LTEXT("TCP/IP", IDC_NETWORK_NAME, 64, 14, 90, 8),
    dlg::LTEXT("Address:", IDC_ADDRESS_LABEL, 10, 28, 52, 8),
    dlg::EDITTEXT(IDC_ADDRESS_EDIT, 64, 26, 40, 12),
    dlg::LTEXT("Baud Rate:", IDC_RATE_LABEL, 10, 42, 50, 8),
    dlg::COMBOBOX(IDC_RATE_COMBO, 64, 40, 50, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("kbit/s", IDC_RATE_UNITS, 118, 42, 30, 8),
};
// Same 160 by 60 size as the IP pane, so either fits the first placeholder.
constexpr DlgTemplate kFieldbusPane{IDD_FIELDBUS_CONFIG_PANE, "", 0, 0, 160, 60, WS_CHILD, "MS Shell Dlg", 8,
                                    kFieldbusPaneControls};

// The two spaces after the line break indent the note's second line past the asterisk; its height
// of 18 leaves room for both lines.
constexpr DlgControl kModePaneControls[] = {
    dlg::GROUPBOX("Initial Mode of Operation (6060)", IDC_MODE_GROUP, 2, 2, 156, 50),
    dlg::COMBOBOX(IDC_MODE_COMBO, 10, 14, 110, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("*Mode changes will be applied upon drive\n  reset.", IDC_MODE_NOTE, 10, 31, 144, 18),
    dlg::GROUPBOX("Cyclic Mode Period", IDC_PERIOD_GROUP, 2, 56, 156, 32),
    dlg::EDITTEXT(IDC_PERIOD_EDIT, 10, 69, 50, 12),
    dlg::LTEXT("msec", IDC_PERIOD_UNITS, 64, 71, 30, 8),
};
constexpr DlgTemplate kModePane{IDD_CAN_MODE_CONFIG_PANE, "", 0, 0, 160, 91, WS_CHILD, "MS Shell Dlg", 8,
                                kModePaneControls};

constexpr DlgControl kNodeGuardControls[] = {
    dlg::GROUPBOX("Node Guard Settings", IDC_NODE_GUARD_GROUP, 2, 2, 156, 48),
    dlg::LTEXT("Guard Time:", IDC_GUARD_TIME_LABEL, 10, 16, 60, 8),
    dlg::EDITTEXT(IDC_GUARD_TIME_EDIT, 74, 14, 40, 12),
    dlg::LTEXT("msec", IDC_GUARD_TIME_UNITS, 118, 16, 30, 8),
    dlg::LTEXT("Life Time Factor:", IDC_LIFETIME_LABEL, 10, 32, 60, 8),
    dlg::EDITTEXT(IDC_LIFETIME_EDIT, 74, 30, 40, 12),
};
// At 53 units high, this pane leaves 10 of its placeholder's 63 unused.
constexpr DlgTemplate kNodeGuardPane{IDD_CAN_CONFIG_PANE, "", 0, 0, 160, 53, WS_CHILD, "MS Shell Dlg", 8,
                                     kNodeGuardControls};

}  // namespace

void RegisterNetworkResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kView);
    table.AddDialog(kIpPane);
    table.AddDialog(kFieldbusPane);
    table.AddDialog(kModePane);
    table.AddDialog(kNodeGuardPane);
}

void EnsureNetworkResources()
{
    // The view's id stands for all five templates, which holds as long as they are registered
    // together. If the view were added alone, the four panes would be skipped here.
    if (CResourceTable::Instance().FindDialog(IDD_NETWORK_CONFIG_VIEW) == nullptr) {
        RegisterNetworkResources();
    }
}

}  // namespace kv_resources
