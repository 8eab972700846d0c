/*
 * Connects two controls, a numeric drive address and an IP address, to a ConnectionEditor that
 * holds the values. Setup takes the captions from the editor, hides what the network does not use
 * and then fills the controls. A control is committed when it loses the focus, and the pane is
 * then refilled from the editor, so it shows what was stored rather than what was typed. A COM
 * error during a commit ends in an error box.
 */
#include "app/connection/IPConfigPane.h"

#include <string>

#include "app/connection/ConnectionEditor.h"
#include "app/connection/NetworkComErrorReport.h"
#include "app/resources/NetworkResources.h"
#include "platform/ui/IPAddressCtrl.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CIPConfigPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_ADDRESS_EDIT, &CIPConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_ADDRESS_EDIT, &CIPConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_ADDRESS_EDIT, &CIPConfigPane::OnAddressKillFocus)
ON_EN_SETFOCUS(IDC_IP_ADDRESS, &CIPConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_IP_ADDRESS, &CIPConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_IP_ADDRESS, &CIPConfigPane::OnIpAddressKillFocus)
END_MESSAGE_MAP()

namespace {

constexpr int kEthernetKind = 3;
constexpr int kModbusKind = 7;

void HideAndDisable(CWnd* control)
{
    if (control != nullptr) {
        control->ShowWindow(SW_HIDE);
        control->EnableWindow(FALSE);
    }
}

}  // namespace

CIPConfigPane::CIPConfigPane(CWnd* parent) : CQVXEditPane(IDD_IP_CONFIG_PANE, parent)
{
    EnsureNetworkResources();
    static const int edits[] = {IDC_ADDRESS_EDIT};
    AddNumericEdits(edits, 1);
    static const int others[] = {IDC_IP_ADDRESS};
    AddEnableControls(others, 1);
}

int CIPConfigPane::GetTemplateId()
{
    return IDD_IP_CONFIG_PANE;
}

// Null when the pane has no editor or one of another type, so callers test the result before using
// it.
ConnectionEditor* CIPConfigPane::Editor() const
{
    return dynamic_cast<ConnectionEditor*>(GetEditor());
}

void CIPConfigPane::OnInitPane()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    std::string text;
    editor->GetFieldLabel(ConnectionEditor::kKindField, text);
    SetDlgItemText(IDC_NETWORK_NAME, text);
    editor->GetFieldLabel(ConnectionEditor::kAddressField, text);
    SetDlgItemText(IDC_ADDRESS_LABEL, text + ":");
    // The caption goes together with its control, otherwise a label would stand beside an empty
    // place.
    if (!editor->IsFieldEnabled(ConnectionEditor::kAddressField)) {
        HideAndDisable(GetDlgItem(IDC_ADDRESS_EDIT));
        HideAndDisable(GetDlgItem(IDC_ADDRESS_LABEL));
    }
    if (!editor->IsFieldEnabled(ConnectionEditor::kIpAddressField)) {
        HideAndDisable(GetDlgItem(IDC_IP_ADDRESS));
        HideAndDisable(GetDlgItem(IDC_IP_LABEL));
    }
    ShowData();
}

// An address that cannot be read leaves its edit empty, while an unreadable IP address leaves the
// control on the last known value, 0 at the start.
void CIPConfigPane::ShowData()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    int value = 0;
    SetDlgItemText(IDC_ADDRESS_EDIT,
                   editor->GetInt(ConnectionEditor::kAddressField, value) ? std::to_string(value) : std::string());
    if (editor->GetInt(ConnectionEditor::kIpAddressField, value)) {
        m_ipAddress = static_cast<std::uint32_t>(value);
    }
    if (auto* address = GetDlgItemAs<CIPAddressCtrl>(IDC_IP_ADDRESS)) {
        address->SetAddress(static_cast<DWORD>(m_ipAddress));
    }
}

bool CIPConfigPane::IsControlEnabled(int controlId)
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return true;
    }
    if (controlId == IDC_IP_ADDRESS) {
        const int kind = editor->GetKind();
        return kind == kEthernetKind || kind == kModbusKind;
    }
    if (controlId == IDC_ADDRESS_EDIT) {
        return editor->IsFieldEnabled(ConnectionEditor::kAddressField);
    }
    return true;
}

void CIPConfigPane::OnAddressKillFocus()
{
    // When the commit throws, ShowData is skipped and the typed text stays in the edit.
    try {
        ApplyIntEdit(ConnectionEditor::kAddressField, IDC_ADDRESS_EDIT);
        ShowData();
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}

void CIPConfigPane::OnIpAddressKillFocus()
{
    ConnectionEditor* editor = Editor();
    auto* address = GetDlgItemAs<CIPAddressCtrl>(IDC_IP_ADDRESS);
    if (editor == nullptr || address == nullptr) {
        return;
    }
    try {
        DWORD entered = 0;
        address->GetAddress(entered);
        m_ipAddress = entered;
        int current = 0;
        if (!editor->GetInt(ConnectionEditor::kIpAddressField, current) ||
            static_cast<DWORD>(static_cast<unsigned>(current)) != entered) {
            editor->ChangeInt(ConnectionEditor::kIpAddressField, static_cast<int>(entered));
            ShowData();
        }
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}
