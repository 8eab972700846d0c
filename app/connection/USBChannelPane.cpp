/*
 * Runs the search button of the USB page and keeps the device combo in step with the address.
 * OnSearch lets the editor scan, refills the combo from field 2 and selects the first device;
 * editing the address empties the combo again and sets field 2 to 0. Failed server calls during a
 * search are caught here and handed to ReportComError.
 */
#include "app/connection/USBChannelPane.h"

#include "app/connection/USBChannelEditor.h"
#include "app/resources/ChannelResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/WaitCursor.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CUSBChannelPane, CSerialChannelPane)
ON_EN_CHANGE(IDC_CHANNEL_ADDRESS, &CUSBChannelPane::OnAddressChange)
ON_BN_CLICKED(IDC_CHANNEL_USB_SEARCH, &CUSBChannelPane::OnSearch)
END_MESSAGE_MAP()

CUSBChannelPane::CUSBChannelPane(CWnd* parent) : CSerialChannelPane(IDD_USB_CHANNEL_PANE, parent)
{
    static const int enabled[] = {IDC_CHANNEL_USB_SEARCH};
    AddEnableControls(enabled, 1);
}

BOOL CUSBChannelPane::OnInitDialog()
{
    CSerialChannelPane::OnInitDialog();
    auto* search = GetDlgItemAs<CButton>(IDC_CHANNEL_USB_SEARCH);
    if (IsReadOnly() && search != nullptr)
        search->EnableWindow(FALSE);
    // Outside this mode the editor holds the link at 230400, so a rate control would have nothing
    // to set.
    if (ChannelEditor::IsEngineeringMode()) {
        EnableControl(IDC_CHANNEL_RATE, true);
        for (int id : {IDC_CHANNEL_RATE, IDC_CHANNEL_RATE_LABEL}) {
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_SHOW);
        }
    }
    if (search != nullptr) {
        search->SetBitmap(CResourceTable::Instance().FindImage(IDB_USB_SEARCH));
        m_toolTip.Create(this);
        m_toolTip.AddTool(search, kSearchTip);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CUSBChannelPane::OnAddressChange()
{
    // Nothing is forgotten until the window exists and the number check passes.
    if (GetSafeHwnd() == nullptr || !CheckNumberEntered(IDC_CHANNEL_ADDRESS))
        return;
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_CHANNEL_PORT))
        combo->ResetContent();
    if (QVXDataEditor* editor = GetEditor())
        editor->ChangeEnum(2, 0);
}

void CUSBChannelPane::OnSearch()
{
    auto* editor = dynamic_cast<USBChannelEditor*>(GetEditor());
    if (editor == nullptr)
        return;
    try {
        // The wait cursor ends with the try block, before an error is reported.
        CWaitCursor wait;
        editor->ScanDevices();
        FillEnumCombo(2, IDC_CHANNEL_PORT, 0);
        auto* combo = GetDlgItemAs<CComboBox>(IDC_CHANNEL_PORT);
        if (combo != nullptr && combo->GetCount() > 0) {
            combo->SetCurSel(0);
            // Selecting from code sends no change notification, so the handler is called directly
            // to pass the choice on.
            OnPortSelChange();
        }
        ShowData();
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error);
    }
}
