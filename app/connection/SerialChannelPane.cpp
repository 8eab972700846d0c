/*
 * Shows the port and rate of a channel in two combo boxes and passes the user's choices to the
 * pane's QVXDataEditor, where field 0 is the address, 1 the rate and 2 the port. ShowData copies
 * from the editor to the controls, and the change handlers copy the other way. The handlers turn
 * COM errors into a report, so none leaves the message map.
 */
#include "app/connection/SerialChannelPane.h"

#include <cstdlib>

#include "app/connection/ScanForAmpDialog.h"
#include "app/resources/ChannelResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CSerialChannelPane, CChannelPane)
ON_CBN_SELCHANGE(IDC_CHANNEL_PORT, &CSerialChannelPane::OnPortSelChange)
ON_CBN_SELCHANGE(IDC_CHANNEL_RATE, &CSerialChannelPane::OnRateSelChange)
ON_BN_CLICKED(IDC_CHANNEL_AUTO_DETECT, &CSerialChannelPane::OnAutoDetect)
END_MESSAGE_MAP()

CSerialChannelPane::CSerialChannelPane(UINT templateId, CWnd* parent) : CChannelPane(templateId, parent)
{
    // Static, so the array stays valid after the constructor has returned.
    static const int enabled[] = {IDC_CHANNEL_PORT};
    AddEnableControls(enabled, 1);
}

BOOL CSerialChannelPane::OnInitDialog()
{
    CChannelPane::OnInitDialog();
    if (IsReadOnly()) {
        if (CWnd* port = GetDlgItem(IDC_CHANNEL_PORT))
            port->EnableWindow(FALSE);
        HideAndDisable(IDC_CHANNEL_AUTO_DETECT);
    }
    // The lists are filled before ShowData, which can only select items that are already there.
    FillEnumCombo(2, IDC_CHANNEL_PORT, 0);
    FillEnumCombo(1, IDC_CHANNEL_RATE, 1);
    ShowData();
    return TRUE;
}

void CSerialChannelPane::ShowData()
{
    CChannelPane::ShowData();
    QVXDataEditor* editor = GetEditor();
    std::string port;
    auto* combo = GetDlgItemAs<CComboBox>(IDC_CHANNEL_PORT);
    // A port held as text is selected by name; an editor that gives no text for field 2 has its
    // enum value selected instead.
    if (editor != nullptr && combo != nullptr && editor->GetString(2, port))
        combo->SelectString(-1, port);
    else
        SelectEnumInCombo(2, IDC_CHANNEL_PORT);
    SelectEnumInCombo(1, IDC_CHANNEL_RATE);
}

void CSerialChannelPane::OnPortSelChange()
{
    QVXDataEditor* editor = GetEditor();
    auto* combo = GetDlgItemAs<CComboBox>(IDC_CHANNEL_PORT);
    if (editor == nullptr || combo == nullptr || combo->GetCurSel() < 0)
        return;
    try {
        // The name is tried first; an editor that refuses a string for field 2 gets the item's
        // data as its value.
        if (!editor->ChangeString(2, combo->GetLBText(combo->GetCurSel())))
            ApplyComboSelection(2, IDC_CHANNEL_PORT);
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error);
    }
}

void CSerialChannelPane::OnRateSelChange()
{
    try {
        ApplyComboSelection(1, IDC_CHANNEL_RATE);
        // Reached only when the selection was applied without a COM error.
        PostSettingChanged();
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error);
    }
}

void CSerialChannelPane::OnAutoDetect()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr)
        return;
    try {
        CScanForAmpDialog scan(this);
        if (scan.DoModal() != IDOK)
            return;
        // The editor is first touched here, so a cancelled search leaves the settings as they
        // were.
        editor->ChangeInt(0, static_cast<int>(std::strtol(scan.GetAddressText().c_str(), nullptr, 10)));
        editor->ChangeString(2, scan.GetPortText());
        // The rate goes in as its value, not as a table index: the text "19200" becomes 19200.
        editor->ChangeEnum(1, static_cast<int>(std::strtol(scan.GetBaudText().c_str(), nullptr, 10)));
        ShowData();
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error);
    }
}
