// Dialog 1065: the connect dialog.

#include "app/resources/ConnectResources.h"

namespace kv_resources {

namespace {

// Lays out the connect dialog as compile-time tables and puts it into the shared resource table on
// demand. The controls feed the template, and EnsureConnectResources hands the template to the
// table.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The placeholder is the channel panes' size (148 by 111) inside the group.
constexpr DlgControl kConnectControls[] = {
    dlg::LTEXT("Interface: ", IDC_STATIC, 7, 9, 40, 8),
    dlg::COMBOBOX(IDC_CONNECT_INTERFACE, 50, 7, 123, 80, kList),
    dlg::GROUPBOX("Settings", IDC_CONNECT_SETTINGS_GROUP, 7, 25, 166, 130),
    dlg::LTEXT("Channel", IDC_CONNECT_CHANNEL_PLACE, 16, 37, 148, 111, NOT_WS_VISIBLE),
    dlg::LTEXT("Access Control:", IDC_STATIC, 7, 167, 55, 8),
    dlg::COMBOBOX_ITEMS(IDC_CONNECT_ACCESS, 65, 165, 108, 60, kList, "Read/Write\nRead-Only\nRestricted R/W"),
    dlg::DEFPUSHBUTTON("Connect", IDOK, 66, 189, 50, 14),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 123, 189, 50, 14),
};
constexpr DlgTemplate kConnect{
    IDD_CONNECT, "Connect To Drive", 0, 0, 180, 210, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Shell Dlg",
    8,           kConnectControls};

}  // namespace

void EnsureConnectResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // The table itself remembers whether the dialog is there, so no flag is kept here and repeated
    // calls add nothing more.
    if (table.FindDialog(IDD_CONNECT) == nullptr)
        table.AddDialog(kConnect);
}

}  // namespace kv_resources
