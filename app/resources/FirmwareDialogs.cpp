// Dialog 180 ("Firmware Download").

#include "app/resources/FirmwareResources.h"

#include "app/resources/DriveInfoResources.h"

namespace kv_resources {

namespace {

// The order of the entries is also the order in which Tab moves through the controls, so a new
// control belongs where the user should reach it. LBS_NOTIFY makes the list report selection
// changes and double clicks to the dialog. Download is the default button, so Enter starts it, and
// IDCANCEL makes Esc act like Cancel.
constexpr DlgControl kBurnFirmwareControls[] = {
    dlg::LTEXT("Current Information:", IDC_STATIC, 7, 7, 120, 8),
    dlg::EDITTEXT(IDC_FIRMWARE_INFORMATION, 7, 17, 462, 26, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL),
    dlg::LTEXT("Select Firmware:", IDC_STATIC, 7, 49, 120, 8),
    dlg::LISTBOX(IDC_FIRMWARE_LIST, 7, 59, 390, 92, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
    dlg::PUSHBUTTON("Browse Folder ...", IDC_FIRMWARE_BROWSE_FOLDER, 404, 59, 65, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Browse File ...", IDC_FIRMWARE_BROWSE_FILE, 404, 78, 65, 14, WS_TABSTOP),
    dlg::CONTROL("", IDC_FIRMWARE_PROGRESS, CtlKind::Progress, 0, 7, 157, 462, 10),
    dlg::EDITTEXT(IDC_FIRMWARE_STATUS, 7, 171, 462, 56, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL),
    dlg::AUTOCHECKBOX("Close the dialog box when download completes", IDC_FIRMWARE_CLOSE_ON_COMPLETION, 7, 237, 250, 10,
                      WS_TABSTOP),
    dlg::DEFPUSHBUTTON("Download", IDC_FIRMWARE_DOWNLOAD, 350, 234, 55, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 414, 234, 55, 14, WS_TABSTOP),
};

// The right-hand controls end at 469 (404 + 65 and 414 + 55), which leaves a margin of 7 units in
// the width of 476.
constexpr DlgTemplate kBurnFirmware{IDD_BURN_FIRMWARE,
                                    "Firmware Download",
                                    0,
                                    0,
                                    476,
                                    258,
                                    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                    "MS Shell Dlg",
                                    8,
                                    kBurnFirmwareControls};

}  // namespace

const DlgTemplate& BurnFirmwareTemplate()
{
    return kBurnFirmware;
}

// A caller needs just this one call before it opens the dialog, because the resources of the
// follow-up question come along with it.
void RegisterFirmwareResources()
{
    CResourceTable::Instance().AddDialog(kBurnFirmware);
    // The download asks its reset question in dialog 545.
    RegisterDriveInfoResources();
}

}  // namespace kv_resources
