/*
 * Edits the registration window of a move: start, end, offset and capture input. BindEditor
 * supplies the editor, and Refresh then lays out the controls and fills them. Leaving an edit
 * sends its number through the editor, shows the stored value again and brings the window status
 * into line with start and end. Changes travel to other panes through m_source, while changes made
 * elsewhere arrive in Update.
 */
#include "app/motion/RegWndwEditPane.h"

#include "app/motion/MoveEditPaneSupport.h"
#include "app/motion/MoveEditors.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"
#include "app/units/NumberText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

using namespace move_edit_pane_support;

BEGIN_MESSAGE_MAP(CRegWndwEditPane, CQVXSetupPane)
ON_EN_SETFOCUS(IDC_RW_START, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_RW_END, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_RW_OFFSET, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_RW_START, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_RW_END, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_RW_OFFSET, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_RW_START, &CRegWndwEditPane::OnKillFocusStart)
ON_EN_KILLFOCUS(IDC_RW_END, &CRegWndwEditPane::OnKillFocusEnd)
ON_EN_KILLFOCUS(IDC_RW_OFFSET, &CRegWndwEditPane::OnKillFocusOffset)
ON_CBN_SELCHANGE(IDC_RW_CAPTURE, &CRegWndwEditPane::OnCaptureChange)
END_MESSAGE_MAP()

CRegWndwEditPane::CRegWndwEditPane(CWnd* parent) : CQVXSetupPane(IDD_REG_WINDOW_EDIT, parent)
{
    RegisterMotionResources();
    static const int edits[] = {IDC_RW_END, IDC_RW_OFFSET, IDC_RW_START};
    AddNumericEdits(edits, 3);
    static const int enabled[] = {IDC_RW_CAPTURE};
    AddEnableControls(enabled, 1);
    // Both registrations are undone in the destructor, in reverse order, so that no registered
    // pointer outlives the pane.
    kv_ii::RegisterMoveSource(&m_source);
    kv_ii::RegisterMoveSubscriber(this);
}

CRegWndwEditPane::~CRegWndwEditPane()
{
    kv_ii::UnregisterMoveSubscriber(this);
    kv_ii::UnregisterMoveSource(&m_source);
}

int CRegWndwEditPane::GetTemplateId()
{
    return IDD_REG_WINDOW_EDIT;
}

void CRegWndwEditPane::OnInitPane()
{
    // Must be set before Refresh, which returns at once while the flag is false.
    m_initialised = true;
    HideAll();
    if (m_editor != nullptr) {
        Refresh();
    }
}

void CRegWndwEditPane::HideAll()
{
    Show(*this, IDC_RW_GROUP, false);
    for (const Row& row : kRegRows) {
        // The inputs are disabled as well as hidden.
        EnableControl(row.input, false);
        Show(*this, row.input, false);
        Show(*this, row.label, false);
        Show(*this, row.unit, false);
    }
}

void CRegWndwEditPane::Layout()
{
    // Starting from the hidden state means that the early return leaves an empty pane, for a
    // missing editor as well as for a move without a window status field.
    HideAll();
    if (m_editor == nullptr || !m_editor->IsFieldEnabled(kv_ii::kFieldWindowStatus)) {
        return;
    }
    Show(*this, IDC_RW_GROUP, true);
    for (const Row& row : kRegRows) {
        EnableControl(row.input, true);
        Show(*this, row.input, true);
        Show(*this, row.label, true);
        Show(*this, row.unit, true);
    }
    FillChoices(*this, *m_editor, kv_ii::kFieldCaptureInput, IDC_RW_CAPTURE);
}

void CRegWndwEditPane::ShowField(int field, int controlId)
{
    if (m_editor == nullptr) {
        return;
    }
    m_editor->SetSuspended(true);
    ShowNumber(*this, *m_editor, field, controlId);
    m_editor->SetSuspended(false);
}

void CRegWndwEditPane::ShowData()
{
    if (!m_initialised || m_editor == nullptr || !m_editor->IsFieldEnabled(kv_ii::kFieldWindowStatus)) {
        return;
    }
    // The editor is suspended while the controls are written. No path may leave between the two
    // calls, or the editor would stay suspended; the early returns of UpdateWindowStatus only
    // leave that method.
    m_editor->SetSuspended(true);
    ShowNumber(*this, *m_editor, kv_ii::kFieldWindowEnd, IDC_RW_END);
    ShowNumber(*this, *m_editor, kv_ii::kFieldWindowStart, IDC_RW_START);
    ShowNumber(*this, *m_editor, kv_ii::kFieldOffset, IDC_RW_OFFSET);
    UpdateWindowStatus();
    SelectChoice(*this, *m_editor, kv_ii::kFieldCaptureInput, IDC_RW_CAPTURE);
    m_editor->SetSuspended(false);
}

// Derives the status from the two window limits: start 10 and end 10 want status 1, start 10 and
// end 20 want 0. ShowData calls this too, so merely showing a move can change its status.
void CRegWndwEditPane::UpdateWindowStatus()
{
    double start = 0.0;
    double end = 0.0;
    int status = 0;
    if (m_editor == nullptr || !m_editor->GetDouble(kv_ii::kFieldWindowStart, start) ||
        !m_editor->GetDouble(kv_ii::kFieldWindowEnd, end) || !m_editor->GetEnum(kv_ii::kFieldWindowStatus, status)) {
        return;
    }
    const int wanted = start == end ? 1 : 0;
    // Stopping here when the status already fits avoids a needless change and announcement.
    if (wanted == status) {
        return;
    }
    if (m_editor->ChangeEnum(kv_ii::kFieldWindowStatus, wanted)) {
        m_source.SetMove(m_editor->GetMove());
    } else {
        AfxMessageBox("Invalid registration window status", MB_OK);
    }
}

// The editor is borrowed, not owned. With null, Layout hides the controls and ShowData returns.
void CRegWndwEditPane::BindEditor(kv_ii::MoveEditor* editor)
{
    m_editor = editor;
    Refresh();
}

void CRegWndwEditPane::SetUnitTexts(const std::string& position, const std::string&)
{
    m_positionText = position;
    if (!m_initialised) {
        return;
    }
    SetDlgItemText(IDC_RW_OFFSET_UNIT, position);
    SetDlgItemText(IDC_RW_END_UNIT, position);
    SetDlgItemText(IDC_RW_START_UNIT, position);
    // The numbers are shown again along with the new labels.
    Refresh();
}

void CRegWndwEditPane::Refresh()
{
    if (!m_initialised) {
        return;
    }
    Layout();
    ShowData();
}

void CRegWndwEditPane::Update(kv_ii::MoveSource* source, qvx_drive::Move* move)
{
    // The pane's own changes are already on display, so they are not read back.
    if (source == &m_source) {
        return;
    }
    // Other moves are ignored: only the one behind the bound editor is shown here.
    if (m_editor != nullptr && move != nullptr && move == m_editor->GetMove()) {
        ShowData();
    }
}

void CRegWndwEditPane::ApplyEdit(int field, int controlId)
{
    // The order matters: the value is applied first, the edit then shows what was really stored,
    // and the status is worked out last from the stored limits.
    ApplyNumber(*this, m_editor, m_source, field, controlId, true);
    ShowField(field, controlId);
    UpdateWindowStatus();
}

void CRegWndwEditPane::OnKillFocusStart()
{
    ApplyEdit(kv_ii::kFieldWindowStart, IDC_RW_START);
}

void CRegWndwEditPane::OnKillFocusEnd()
{
    ApplyEdit(kv_ii::kFieldWindowEnd, IDC_RW_END);
}

void CRegWndwEditPane::OnKillFocusOffset()
{
    ApplyEdit(kv_ii::kFieldOffset, IDC_RW_OFFSET);
}

void CRegWndwEditPane::OnCaptureChange()
{
    // The capture input has no part in the window status, so no status update follows.
    ApplyChoice(*this, m_editor, m_source, kv_ii::kFieldCaptureInput, IDC_RW_CAPTURE);
}
