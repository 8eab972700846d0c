/*
 * Constructs two template-based dialogs and hands out one shared instance of the second.
 */
#include "app/connection/DriveResetDialog.h"

#include "app/resources/DriveInfoResources.h"

CDriveResetDialog::CDriveResetDialog() : CDialog(kv_resources::IDD_DRIVE_RESET, nullptr)
{
    kv_resources::EnsureDriveInfoResources();
}

COkToContinueDialog::COkToContinueDialog(CWnd* pParent) : CDialog(kv_resources::IDD_OK_TO_CONTINUE, pParent)
{
    kv_resources::EnsureDriveInfoResources();
}

COkToContinueDialog& OkToContinueDialog()
{
    // Has no parent, and lives until the program ends.
    static COkToContinueDialog dialog;
    return dialog;
}
