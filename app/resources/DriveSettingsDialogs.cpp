// Dialog 856, the Drive Settings page.

#include "app/resources/DriveSettingsResources.h"

namespace kv_resources {

namespace {

// Describes the Drive Settings page as a constant table and registers it on the first call of
// EnsureDriveSettingsResources. The page is a child pane without a caption. Its two mode buttons
// form one radio group, opened by WS_GROUP on the first, and the protocol list has no items in the
// template.
constexpr DlgControl kDriveSettingsControls[] = {
    dlg::LTEXT("Name:", IDC_STATIC, 10, 12, 30, 8),
    dlg::EDITTEXT(IDC_DS_NAME, 45, 10, 170, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::AUTOCHECKBOX("Enable Second Gain Set", IDC_DS_SECOND_GAIN_SET, 10, 32, 150, 10, WS_TABSTOP),
    dlg::AUTOCHECKBOX("Enable Second Configuration", IDC_DS_SECOND_CONFIGURATION, 10, 48, 150, 10, WS_TABSTOP),
    dlg::GROUPBOX("Drive Operation", IDC_DS_OPERATION_GROUP, 7, 66, 213, 50),
    dlg::AUTORADIOBUTTON("Network Mode", IDC_DS_NETWORK_MODE, 15, 80, 190, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Stand-Alone Mode", IDC_DS_STAND_ALONE, 15, 96, 190, 10),
    dlg::GROUPBOX("Ethernet Protocol", IDC_DS_PROTOCOL_GROUP, 7, 122, 213, 40),
    dlg::COMBOBOX(IDC_DS_PROTOCOL, 15, 138, 120, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
};

constexpr DlgTemplate kDriveSettings{IDD_DRIVE_SETTINGS,    "", 0, 0, 227, 179, WS_CHILD, "MS Shell Dlg", 8,
                                     kDriveSettingsControls};

}  // namespace

const DlgTemplate& DriveSettingsTemplate()
{
    return kDriveSettings;
}

void RegisterDriveSettingsResources()
{
    CResourceTable::Instance().AddDialog(kDriveSettings);
}

void EnsureDriveSettingsResources()
{
    // The initializer runs on the first call only; later calls find the flag set and leave the
    // table untouched.
    static const bool registered = [] {
        RegisterDriveSettingsResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
