/*
 * Shows the drive address of a channel editor in an edit box and hands it back when the box loses
 * the focus. The editor decides which value stands: the pane reads it again after applying the
 * text, corrects the box and posts a message to its parent if the value changed.
 */
#include "app/connection/ChannelPane.h"

#include "app/framework/editing/PrivateMessages.h"
#include "app/resources/ChannelResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CChannelPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_CHANNEL_ADDRESS, &CChannelPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_CHANNEL_ADDRESS, &CChannelPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_CHANNEL_ADDRESS, &CChannelPane::OnAddressKillFocus)
ON_BN_CLICKED(IDC_CHANNEL_DEFAULTS, &CChannelPane::OnRestoreDefaults)
END_MESSAGE_MAP()

CChannelPane::CChannelPane(UINT templateId, CWnd* parent)
    : CQVXEditPane(templateId, parent),
      m_templateId(static_cast<int>(templateId))
{
    EnsureChannelResources();
    static const int edits[] = {IDC_CHANNEL_ADDRESS};
    AddNumericEdits(edits, 1);
    static const int enabled[] = {IDC_CHANNEL_DEFAULTS};
    AddEnableControls(enabled, 1);
}

void CChannelPane::HideAndDisable(int controlId)
{
    if (CWnd* control = GetDlgItem(controlId)) {
        // Disabled as well as hidden, so that the control cannot be operated from the keyboard
        // while out of sight.
        control->EnableWindow(FALSE);
        control->ShowWindow(SW_HIDE);
    }
}

BOOL CChannelPane::OnInitDialog()
{
    CQVXEditPane::OnInitDialog();
    if (IsReadOnly())
        HideAndDisable(IDC_CHANNEL_DEFAULTS);
    ShowData();
    return TRUE;
}

void CChannelPane::ShowData()
{
    ShowFieldInt(0, IDC_CHANNEL_ADDRESS);
}

void CChannelPane::PostSettingChanged()
{
    // Posted rather than sent, so the parent handles it after the current focus handler has
    // returned.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CHANNEL_SETTING_CHANGED, 0, 0);
}

void CChannelPane::ReportComError(const qvx::com::_com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONEXCLAMATION);
}

void CChannelPane::OnAddressKillFocus()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr)
        return;
    try {
        int before = 0;
        const bool had = editor->GetInt(0, before);
        // Success is judged by comparing the editor's value before and after. With 5 held and 12
        // typed, acceptance gives 12 and a notification; a refusal leaves 5, which replaces the
        // typed text, and the parent hears nothing.
        ApplyIntEdit(0, IDC_CHANNEL_ADDRESS);
        int after = 0;
        const bool has = editor->GetInt(0, after);
        // The editor's value, also after a refusal; the balloon stays.
        if (has && GetDlgItemText(IDC_CHANNEL_ADDRESS) != std::to_string(after))
            SetDlgItemText(IDC_CHANNEL_ADDRESS, std::to_string(after));
        if (has != had || after != before)
            PostSettingChanged();
    } catch (const qvx::com::_com_error& error) {
        // Caught here so that a failed server call ends in a message box instead of leaving the
        // message handler as an exception.
        ReportComError(error);
    }
}

void CChannelPane::OnRestoreDefaults()
{
    if (QVXDataEditor* editor = GetEditor()) {
        editor->Revert();
        ShowData();
    }
}
