/*
 * Shows the fields of one move as stacked rows and writes edits back through the bound move
 * editor. Layout picks and places the rows the editor enables, ShowData then fills them and sets
 * which ramps can be edited, and Refresh runs the two in that order. An edit is applied when its
 * control loses the focus, a direction as soon as it is chosen. The pane's own move source goes
 * with each change, so that Update can tell its own announcements from those of other sources.
 * Nothing is laid out or filled until OnInitPane has run.
 */
#include "app/motion/DynMoveEditPane.h"

#include "app/motion/MoveEditPaneSupport.h"
#include "app/motion/MoveEditors.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"
#include "app/units/NumberText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

using namespace move_edit_pane_support;

BEGIN_MESSAGE_MAP(CDynMoveEditPane, CQVXSetupPane)
ON_EN_SETFOCUS(IDC_DM_POSITION, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_DM_DISTANCE, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_DM_VELOCITY, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_DM_ACCEL, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_DM_DECEL, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_DM_DWELL, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_DM_POSITION, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_DM_DISTANCE, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_DM_VELOCITY, &CDynMoveEditPane::OnVelocityChange)
ON_EN_CHANGE(IDC_DM_ACCEL, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_DM_DECEL, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_DM_DWELL, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_DM_POSITION, &CDynMoveEditPane::OnKillFocusPosition)
ON_EN_KILLFOCUS(IDC_DM_DISTANCE, &CDynMoveEditPane::OnKillFocusDistance)
ON_EN_KILLFOCUS(IDC_DM_VELOCITY, &CDynMoveEditPane::OnKillFocusVelocity)
ON_EN_KILLFOCUS(IDC_DM_ACCEL, &CDynMoveEditPane::OnKillFocusAccel)
ON_EN_KILLFOCUS(IDC_DM_DECEL, &CDynMoveEditPane::OnKillFocusDecel)
ON_EN_KILLFOCUS(IDC_DM_JERK, &CDynMoveEditPane::OnKillFocusJerk)
ON_EN_KILLFOCUS(IDC_DM_DWELL, &CDynMoveEditPane::OnKillFocusDwell)
ON_CBN_SELCHANGE(IDC_DM_DIRECTION, &CDynMoveEditPane::OnDirectionChange)
END_MESSAGE_MAP()

CDynMoveEditPane::CDynMoveEditPane(CWnd* parent) : CQVXSetupPane(IDD_DYN_MOVE_EDIT, parent)
{
    RegisterMotionResources();
    static const int edits[] = {IDC_DM_POSITION, IDC_DM_DISTANCE, IDC_DM_VELOCITY,
                                IDC_DM_ACCEL,    IDC_DM_DECEL,    IDC_DM_DWELL};
    AddNumericEdits(edits, 6);
    AddEnableControls(edits, 6);
    // Both are registered by address, so the destructor has to take them back before the members
    // are destroyed.
    kv_ii::RegisterMoveSource(&m_source);
    kv_ii::RegisterMoveSubscriber(this);
}

CDynMoveEditPane::~CDynMoveEditPane()
{
    kv_ii::UnregisterMoveSubscriber(this);
    kv_ii::UnregisterMoveSource(&m_source);
}

int CDynMoveEditPane::GetTemplateId()
{
    return IDD_DYN_MOVE_EDIT;
}

void CDynMoveEditPane::OnInitPane()
{
    // These rectangles are read before Layout moves any control, because they are the origin from
    // which the rows are stacked. Read later, they could describe a row that had already been
    // moved.
    m_firstRow[0] = ClientRectOf(*this, kDynRows[0].label);
    m_firstRow[1] = ClientRectOf(*this, kDynRows[0].input);
    m_firstRow[2] = ClientRectOf(*this, kDynRows[0].unit);
    // Has to be set before Refresh, which returns at once while it is false. An editor bound
    // earlier was only stored, and gets its first layout below.
    m_initialised = true;
    HideRows();
    if (m_editor != nullptr) {
        Refresh();
    }
}

void CDynMoveEditPane::HideRows()
{
    Show(*this, IDC_DM_GROUP, false);
    for (const Row& row : kDynRows) {
        EnableControl(row.input, false);
        Show(*this, row.input, false);
        Show(*this, row.label, false);
        Show(*this, row.unit, false);
    }
}

void CDynMoveEditPane::Layout()
{
    HideRows();
    if (m_editor == nullptr) {
        return;
    }
    int offset = 0;
    bool groupShown = false;
    for (const Row& row : kDynRows) {
        // A skipped row does not advance the offset, so the next enabled row takes its place and
        // no gap is left.
        if (!m_editor->IsFieldEnabled(row.field)) {
            continue;
        }
        if (!groupShown) {
            Show(*this, IDC_DM_GROUP, true);
            groupShown = true;
        }
        const int ids[3] = {row.label, row.input, row.unit};
        for (int i = 0; i < 3; ++i) {
            // An id of 0 means the row has no such control.
            CWnd* control = ids[i] != 0 ? GetDlgItem(ids[i]) : nullptr;
            if (control == nullptr) {
                continue;
            }
            CRect own = ClientRectOf(*this, ids[i]);
            // Left, top and height come from the first row, while the width stays the control's
            // own. The third enabled row thus sits at the first row's top plus 2 * kRowStep, and 1
            // lower still if the direction row is above it.
            control->MoveWindow(m_firstRow[i].left, m_firstRow[i].top + offset, own.Width(), m_firstRow[i].Height());
        }
        EnableControl(row.input, true);
        Show(*this, row.input, true);
        Show(*this, row.label, true);
        Show(*this, row.unit, true);
        if (row.field == kv_ii::kFieldDirection) {
            FillChoices(*this, *m_editor, kv_ii::kFieldDirection, IDC_DM_DIRECTION);
            offset += 1;
        }
        offset += kRowStep;
    }
}

void CDynMoveEditPane::ShowField(int field, int controlId)
{
    if (m_editor == nullptr) {
        return;
    }
    m_editor->SetSuspended(true);
    ShowNumber(*this, *m_editor, field, controlId);
    m_editor->SetSuspended(false);
}

void CDynMoveEditPane::ShowData()
{
    if (!m_initialised) {
        return;
    }
    // Unbinding the editor hides the whole pane, and binding another one brings it back.
    if (m_editor == nullptr) {
        ShowWindow(SW_HIDE);
        return;
    }
    ShowWindow(SW_SHOW);
    m_editor->SetSuspended(true);
    for (const Row& row : kDynRows) {
        // The direction is a choice in a combo box, not a number, and is selected separately
        // below.
        if (row.field != kv_ii::kFieldDirection) {
            ShowNumber(*this, *m_editor, row.field, row.input);
        }
    }
    double velocity = 0.0;
    // A velocity that cannot be read counts as zero, which leaves the ramps disabled.
    const bool moving = m_editor->GetDouble(kv_ii::kFieldVelocity, velocity) && velocity != 0.0;
    for (int id : {IDC_DM_ACCEL, IDC_DM_DECEL, IDC_DM_JERK}) {
        // Layout has enabled the inputs of the rows it showed, and this narrows that down. The
        // test for being shown keeps a ramp in a hidden row disabled even when the velocity is not
        // zero.
        EnableControl(id, moving && IsShown(*this, id));
    }
    if (m_editor->IsFieldEnabled(kv_ii::kFieldDirection)) {
        SelectChoice(*this, *m_editor, kv_ii::kFieldDirection, IDC_DM_DIRECTION);
    }
    m_editor->SetSuspended(false);
}

void CDynMoveEditPane::BindEditor(kv_ii::MoveEditor* editor)
{
    // Only the pointer is kept, so the owner has to bind null or another editor before it destroys
    // this one.
    m_editor = editor;
    Refresh();
}

void CDynMoveEditPane::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    m_positionText = position;
    m_velocityText = velocity;
    if (!m_initialised) {
        return;
    }
    SetDlgItemText(IDC_DM_POSITION_UNIT, position);
    SetDlgItemText(IDC_DM_DISTANCE_UNIT, position);
    SetDlgItemText(IDC_DM_VELOCITY_UNIT, velocity);
    // The ramp units are derived from the velocity text: "rpm" gives "rpm/s" here and "rpm/s/s"
    // for the jerk.
    SetDlgItemText(IDC_DM_ACCEL_UNIT, velocity + "/s");
    SetDlgItemText(IDC_DM_DECEL_UNIT, velocity + "/s");
    SetDlgItemText(IDC_DM_JERK_UNIT, velocity + "/s/s");
    ShowData();
}

void CDynMoveEditPane::Refresh()
{
    if (!m_initialised) {
        return;
    }
    // Layout has to come first, since ShowData decides on the ramps by which rows are shown.
    Layout();
    ShowData();
}

void CDynMoveEditPane::Update(kv_ii::MoveSource* source, qvx_drive::Move* move)
{
    // The pane's own changes are skipped here, because ApplyEdit already shows the edited field
    // again.
    if (source == &m_source) {
        return;
    }
    // The announcement may concern a move that another pane edits, so only the bound editor's move
    // leads to a new display.
    if (m_editor != nullptr && move != nullptr && move == m_editor->GetMove()) {
        ShowData();
    }
}

bool CDynMoveEditPane::ApplyEdit(int field, int controlId, bool tracked)
{
    const bool changed = ApplyNumber(*this, m_editor, m_source, field, controlId, tracked);
    // Done whether or not the value was taken, so the control ends up showing what the editor
    // holds rather than the text as typed.
    ShowField(field, controlId);
    return changed;
}

void CDynMoveEditPane::OnKillFocusPosition()
{
    ApplyEdit(kv_ii::kFieldPosition, IDC_DM_POSITION, true);
}

void CDynMoveEditPane::OnKillFocusDistance()
{
    ApplyEdit(kv_ii::kFieldDistance, IDC_DM_DISTANCE, true);
}

void CDynMoveEditPane::OnKillFocusVelocity()
{
    if (!ApplyEdit(kv_ii::kFieldVelocity, IDC_DM_VELOCITY, true)) {
        return;
    }
    // The ramps may have become editable: show them and, where the tab
    // skipped them for the dwell, go to the acceleration instead.
    ShowData();
    double velocity = 0.0;
    // With the velocity still at zero the focus stays where it went, as the acceleration input is
    // disabled then.
    if (m_editor != nullptr && m_editor->GetDouble(kv_ii::kFieldVelocity, velocity) && velocity != 0.0 &&
        CWnd::GetFocus() == GetDlgItem(IDC_DM_DWELL)) {
        if (CWnd* accel = GetDlgItem(IDC_DM_ACCEL)) {
            accel->SetFocus();
        }
    }
}

void CDynMoveEditPane::OnVelocityChange()
{
    OnEditChange();
    // The ramps follow the velocity being typed, not only the applied one:
    // the click that leaves the velocity for a ramp lands on an enabled
    // input, instead of on a disabled one that the apply enables too late.
    CWnd* velocityEdit = GetDlgItem(IDC_DM_VELOCITY);
    // Text that the pane itself writes while the focus is elsewhere also arrives here. Only typing
    // in the velocity edit may switch the ramps.
    if (m_editor == nullptr || velocityEdit == nullptr || CWnd::GetFocus() != velocityEdit) {
        return;
    }
    std::string text = GetDlgItemText(IDC_DM_VELOCITY);
    TrimBlanks(text);
    double velocity = 0.0;
    // Empty text keeps the velocity at 0 and so disables the ramps, while text that does not parse
    // leaves them as they are. Clearing the edit and typing 5 disables them and then enables them
    // again.
    if (!text.empty() && !NumberFormatter::Instance().ParseNumber(0, text, velocity)) {
        return;
    }
    for (int id : {IDC_DM_ACCEL, IDC_DM_DECEL, IDC_DM_JERK}) {
        EnableControl(id, velocity != 0.0 && IsShown(*this, id));
    }
}

void CDynMoveEditPane::OnKillFocusAccel()
{
    ApplyEdit(kv_ii::kFieldAcceleration, IDC_DM_ACCEL, true);
}

void CDynMoveEditPane::OnKillFocusDecel()
{
    ApplyEdit(kv_ii::kFieldDeceleration, IDC_DM_DECEL, true);
}

void CDynMoveEditPane::OnKillFocusJerk()
{
    // Jerk is the one field applied with tracked false. It is also missing from the constructor's
    // edit list, and has no focus or change entry in the message map.
    ApplyEdit(kv_ii::kFieldJerk, IDC_DM_JERK, false);
}

void CDynMoveEditPane::OnKillFocusDwell()
{
    ApplyEdit(kv_ii::kFieldDwell, IDC_DM_DWELL, true);
}

void CDynMoveEditPane::OnDirectionChange()
{
    ApplyChoice(*this, m_editor, m_source, kv_ii::kFieldDirection, IDC_DM_DIRECTION);
}
