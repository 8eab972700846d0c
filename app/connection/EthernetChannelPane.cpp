/*
 * Shows the drive's IPv4 address in an address control and hands changes to the pane's data editor
 * as field 2. ShowData copies the value from editor to control and OnIpKillFocus takes it back,
 * with m_ipAddress holding the last known value between the two.
 */
#include "app/connection/EthernetChannelPane.h"

#include "app/resources/ChannelResources.h"
#include "platform/ui/IPAddressCtrl.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CEthernetChannelPane, CChannelPane)
ON_EN_SETFOCUS(IDC_CHANNEL_IP_ADDRESS, &CEthernetChannelPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_CHANNEL_IP_ADDRESS, &CEthernetChannelPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_CHANNEL_IP_ADDRESS, &CEthernetChannelPane::OnIpKillFocus)
END_MESSAGE_MAP()

CEthernetChannelPane::CEthernetChannelPane(CWnd* parent) : CChannelPane(IDD_ETHERNET_CHANNEL_PANE, parent)
{
    static const int edits[] = {IDC_CHANNEL_IP_ADDRESS};
    AddNumericEdits(edits, 1);
}

BOOL CEthernetChannelPane::OnInitDialog()
{
    // The base class goes first, so that the controls are there to be disabled and filled.
    CChannelPane::OnInitDialog();
    if (IsReadOnly()) {
        for (int id : {IDC_CHANNEL_IP_ADDRESS, IDC_CHANNEL_DEFAULTS}) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(FALSE);
        }
    }
    ShowData();
    return TRUE;
}

void CEthernetChannelPane::ShowData()
{
    CChannelPane::ShowData();
    int value = 0;
    // Without an editor, or when it cannot supply the field, the last known address stays and is
    // shown again. The field travels as int: 0xC0A86401 is negative on the way and the cast back
    // restores the same 32 bits.
    if (QVXDataEditor* editor = GetEditor(); editor != nullptr && editor->GetInt(2, value))
        m_ipAddress = static_cast<std::uint32_t>(value);
    if (auto* address = GetDlgItemAs<CIPAddressCtrl>(IDC_CHANNEL_IP_ADDRESS))
        address->SetAddress(static_cast<DWORD>(m_ipAddress));
}

void CEthernetChannelPane::OnIpKillFocus()
{
    auto* address = GetDlgItemAs<CIPAddressCtrl>(IDC_CHANNEL_IP_ADDRESS);
    QVXDataEditor* editor = GetEditor();
    if (address == nullptr || editor == nullptr)
        return;
    // Leaving the control without a change must not count as an edit, so the editor and the change
    // notice are reached only when the value differs.
    const std::uint32_t before = m_ipAddress;
    DWORD read = 0;
    address->GetAddress(read);
    m_ipAddress = static_cast<std::uint32_t>(read);
    if (m_ipAddress == before)
        return;
    editor->ChangeInt(2, static_cast<int>(m_ipAddress));
    PostSettingChanged();
}
