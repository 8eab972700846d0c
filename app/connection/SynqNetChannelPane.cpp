/*
 * Shows the controller of a motion-network channel: its number, local or remote, and the port and
 * address of a remote one. An edit is applied when its box loses the focus, and the box is then
 * filled again from the editor. m_controller holds the mode last shown (0 local, 1 remote), the
 * reverse of the editor's field 3, where 1 is local. ShowMode sets it and ShowRemoteField relies
 * on it, so ShowMode has to run first.
 */
#include "app/connection/SynqNetChannelPane.h"

#include "app/resources/ChannelResources.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CSynqNetChannelPane, CChannelPane)
ON_EN_SETFOCUS(IDC_CHANNEL_NUMBER, &CSynqNetChannelPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_CHANNEL_NUMBER, &CSynqNetChannelPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_CHANNEL_NUMBER, &CSynqNetChannelPane::OnNumberKillFocus)
ON_EN_SETFOCUS(IDC_CHANNEL_REMOTE_PORT, &CSynqNetChannelPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_CHANNEL_REMOTE_PORT, &CSynqNetChannelPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_CHANNEL_REMOTE_PORT, &CSynqNetChannelPane::OnPortKillFocus)
ON_EN_SETFOCUS(IDC_CHANNEL_REMOTE_ADDRESS, &CSynqNetChannelPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_CHANNEL_REMOTE_ADDRESS, &CSynqNetChannelPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_CHANNEL_REMOTE_ADDRESS, &CSynqNetChannelPane::OnAddressKillFocus)
ON_BN_CLICKED(IDC_CHANNEL_LOCAL, &CSynqNetChannelPane::OnControllerClicked)
ON_BN_CLICKED(IDC_CHANNEL_REMOTE, &CSynqNetChannelPane::OnControllerClicked)
END_MESSAGE_MAP()

CSynqNetChannelPane::CSynqNetChannelPane(CWnd* parent) : CChannelPane(IDD_SYNQNET_CHANNEL_PANE, parent)
{
    static const int edits[] = {IDC_CHANNEL_NUMBER, IDC_CHANNEL_REMOTE_PORT, IDC_CHANNEL_REMOTE_ADDRESS};
    // The count must match the array, as it does for the radio buttons below.
    AddNumericEdits(edits, 3);
    static const int enabled[] = {IDC_CHANNEL_LOCAL, IDC_CHANNEL_REMOTE};
    AddEnableControls(enabled, 2);
}

BOOL CSynqNetChannelPane::OnInitDialog()
{
    CChannelPane::OnInitDialog();
    if (IsReadOnly())
        SetControlsEnabled(false);
    ShowData();
    return TRUE;
}

void CSynqNetChannelPane::ShowData()
{
    CChannelPane::ShowData();
    // Comes before the two remote fields, which are blank or filled depending on the m_controller
    // set here.
    ShowMode();
    ShowFieldInt(4, IDC_CHANNEL_NUMBER);
    ShowRemoteField(5, IDC_CHANNEL_REMOTE_PORT);
    ShowRemoteField(6, IDC_CHANNEL_REMOTE_ADDRESS);
}

void CSynqNetChannelPane::ShowMode()
{
    // Local is the default when there is no editor or it gives no value.
    int local = 1;
    if (QVXDataEditor* editor = GetEditor())
        editor->GetInt(3, local);
    m_controller = local == 1 ? 0 : 1;
    // Needs the id of the remote button to be the local one plus 1: m_controller 1 checks
    // IDC_CHANNEL_LOCAL + 1.
    CheckRadioButton(IDC_CHANNEL_LOCAL, IDC_CHANNEL_REMOTE, IDC_CHANNEL_LOCAL + m_controller);
    EnableControl(IDC_CHANNEL_REMOTE_PORT, m_controller == 1);
    EnableControl(IDC_CHANNEL_REMOTE_ADDRESS, m_controller == 1);
}

void CSynqNetChannelPane::ShowRemoteField(int field, int controlId)
{
    // A local controller has neither port nor address.
    if (m_controller == 0) {
        // Blanks the box so that the -1 the editor holds for "none" is not shown.
        SetDlgItemText(controlId, "");
        EnableControl(controlId, false);
        return;
    }
    ShowFieldInt(field, controlId);
    EnableControl(controlId, true);
}

void CSynqNetChannelPane::OnNumberKillFocus()
{
    ApplyIntEdit(4, IDC_CHANNEL_NUMBER);
    // Shows what the editor now holds, which need not be what was typed.
    ShowFieldInt(4, IDC_CHANNEL_NUMBER);
}

void CSynqNetChannelPane::OnPortKillFocus()
{
    ApplyIntEdit(5, IDC_CHANNEL_REMOTE_PORT);
    ShowRemoteField(5, IDC_CHANNEL_REMOTE_PORT);
}

void CSynqNetChannelPane::OnAddressKillFocus()
{
    ApplyIntEdit(6, IDC_CHANNEL_REMOTE_ADDRESS);
    ShowRemoteField(6, IDC_CHANNEL_REMOTE_ADDRESS);
}

void CSynqNetChannelPane::OnControllerClicked()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr)
        return;
    const int before = m_controller;
    const int checked = GetCheckedRadioButton(IDC_CHANNEL_LOCAL, IDC_CHANNEL_REMOTE);
    const int now = checked == IDC_CHANNEL_REMOTE ? 1 : 0;
    // A click on the mode already chosen must stop here: in SynqNetChannelEditor, setting field 3
    // to remote again would put the port and address back to 0.
    if (now == before)
        return;
    // Turns the pane's sense round: 0 (local) is sent as 1, and 1 (remote) as 0.
    editor->ChangeInt(3, now == 0 ? 1 : 0);
    // Reads the mode back from the editor instead of storing `now`, so the buttons follow what the
    // editor accepted. The two boxes are then refilled, since the change of mode has replaced both
    // values.
    ShowMode();
    ShowRemoteField(5, IDC_CHANNEL_REMOTE_PORT);
    ShowRemoteField(6, IDC_CHANNEL_REMOTE_ADDRESS);
}
