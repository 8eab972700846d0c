/*
 * Asks for one of three answers through a radio group bound to m_choice, and closes with IDOK only
 * after the selection was read back.
 */
#include "app/connection/DataInconsistanceDialog.h"

#include "app/resources/ConnectionTimeResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

CDataInconsistanceDialog::CDataInconsistanceDialog(CWnd* parent) : CDialog(IDD_DATA_INCONSISTENCY, parent)
{
    EnsureConnectionTimeResources();
}

void CDataInconsistanceDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The id names the group's first button; m_choice is the zero-based position of the checked
    // one.
    DDX_Radio(pDX, IDC_INCONSISTENCY_DISCONNECT, m_choice);
}

BOOL CDataInconsistanceDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_downloadDisabled != 0) {
        if (CWnd* download = GetDlgItem(IDC_INCONSISTENCY_DOWNLOAD))
            download->EnableWindow(FALSE);
    }
    return TRUE;
}

void CDataInconsistanceDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}
