#include "app/connection/ScanForAmpDialog.h"

#include <utility>

#include "app/resources/ChannelResources.h"

using namespace kv_resources;

CScanForAmpDialog::CScanForAmpDialog(CWnd* parent) : CDialog(IDD_SCAN_FOR_AMP, parent)
{
    EnsureChannelResources();
}

void CScanForAmpDialog::SetResults(std::string address, std::string port, std::string rate)
{
    m_address = std::move(address);
    m_port = std::move(port);
    m_rate = std::move(rate);
    m_found = true;
    if (GetSafeHwnd() != nullptr) {
        SetDlgItemText(IDC_SCAN_ADDRESS, m_address);
        SetDlgItemText(IDC_SCAN_PORT, m_port);
        SetDlgItemText(IDC_SCAN_RATE, m_rate);
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(TRUE);
    }
}

BOOL CScanForAmpDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_found) {
        SetDlgItemText(IDC_SCAN_ADDRESS, "Automatic detection is not built yet.");
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(FALSE);
    }
    return TRUE;
}
