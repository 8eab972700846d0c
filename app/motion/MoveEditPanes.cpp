/*
 * Implements two panes that edit one move through a bound MoveEditor: one for the motion values,
 * one for the registration window. A kill-focus or selection handler passes the input to the
 * editor, and an accepted change is announced through the pane's own m_source; the numeric
 * handlers then show the editor's value again. Update brings in changes announced by other
 * sources. An editor may be bound before the window exists, since drawing waits for m_initialised,
 * and Refresh lays out the rows before it fills them.
 */
#include "app/motion/MoveEditPanes.h"

#include "app/motion/MoveEditors.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"
#include "app/units/NumberText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {

// Rows are this many pixels apart; the direction row takes one more.
constexpr int kRowStep = 21;

struct Row {
    int field;
    int label;
    int input;
    int unit;  // 0 for none
};

// The order matters: Layout stacks the enabled rows in this sequence, and OnInitPane takes the
// geometry for all of them from the first entry.
constexpr Row kDynRows[] = {
    {kv_ii::kFieldPosition, IDC_DM_POSITION_LABEL, IDC_DM_POSITION, IDC_DM_POSITION_UNIT},
    {kv_ii::kFieldDistance, IDC_DM_DISTANCE_LABEL, IDC_DM_DISTANCE, IDC_DM_DISTANCE_UNIT},
    {kv_ii::kFieldDirection, IDC_DM_DIRECTION_LABEL, IDC_DM_DIRECTION, 0},
    {kv_ii::kFieldVelocity, IDC_DM_VELOCITY_LABEL, IDC_DM_VELOCITY, IDC_DM_VELOCITY_UNIT},
    {kv_ii::kFieldAcceleration, IDC_DM_ACCEL_LABEL, IDC_DM_ACCEL, IDC_DM_ACCEL_UNIT},
    {kv_ii::kFieldDeceleration, IDC_DM_DECEL_LABEL, IDC_DM_DECEL, IDC_DM_DECEL_UNIT},
    {kv_ii::kFieldJerk, IDC_DM_JERK_LABEL, IDC_DM_JERK, IDC_DM_JERK_UNIT},
    {kv_ii::kFieldDwell, IDC_DM_DWELL_LABEL, IDC_DM_DWELL, IDC_DM_DWELL_UNIT},
};

// The registration rows in the order they are shown.
constexpr Row kRegRows[] = {
    {kv_ii::kFieldWindowStart, IDC_RW_START_LABEL, IDC_RW_START, IDC_RW_START_UNIT},
    {kv_ii::kFieldWindowEnd, IDC_RW_END_LABEL, IDC_RW_END, IDC_RW_END_UNIT},
    {kv_ii::kFieldOffset, IDC_RW_OFFSET_LABEL, IDC_RW_OFFSET, IDC_RW_OFFSET_UNIT},
    {kv_ii::kFieldCaptureInput, IDC_RW_CAPTURE_LABEL, IDC_RW_CAPTURE, 0},
};

// Id 0 is accepted because rows without a unit carry it, which lets callers loop over the tables
// without a test.
void Show(CWnd& pane, int id, bool show)
{
    if (id == 0) {
        return;
    }
    if (CWnd* control = pane.GetDlgItem(id)) {
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

// IsWindowVisible also looks at the parents, so a control counts as not shown while its pane is
// hidden.
bool IsShown(CWnd& pane, int id)
{
    CWnd* control = pane.GetDlgItem(id);
    return control != nullptr && control->IsWindowVisible();
}

CRect ClientRectOf(CWnd& pane, int id)
{
    CRect rect;
    if (CWnd* control = pane.GetDlgItem(id)) {
        control->GetWindowRect(&rect);
        pane.ScreenToClient(&rect);
    }
    return rect;
}

// One numeric field read from the editor, passed back through the change
// path (the setter normalises it) and shown with three decimals; a refused
// value leaves the input empty.
void ShowNumber(CWnd& pane, kv_ii::MoveEditor& editor, int field, int controlId)
{
    double value = 0.0;
    std::string text;
    // The second read fetches what the setter made of the value, so the text matches the stored
    // number and not the one first read.
    if (editor.GetDouble(field, value) && editor.ChangeDouble(field, value) && editor.GetDouble(field, value)) {
        NumberFormatter::Instance().FormatByKind(0, value, text);
    }
    // A refusal during display is taken and dropped, so merely showing a move does not report an
    // input error.
    std::string ignored;
    editor.TakeError(ignored);
    pane.SetDlgItemText(controlId, text);
}

// Selects the combo item whose data is the field's value (none when absent
// or refused).
void SelectChoice(CWnd& pane, kv_ii::MoveEditor& editor, int field, int controlId)
{
    CComboBox* combo = pane.GetDlgItemAs<CComboBox>(controlId);
    if (combo == nullptr) {
        return;
    }
    int value = 0;
    int selection = -1;
    if (editor.GetEnum(field, value) && editor.ChangeEnum(field, value)) {
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (static_cast<int>(combo->GetItemData(i)) == value) {
                selection = i;
                break;
            }
        }
    }
    // An index of -1 clears the combo, so a value that matches no item does not leave the previous
    // move's choice on display.
    combo->SetCurSel(selection);
}

void FillChoices(CWnd& pane, kv_ii::MoveEditor& editor, int field, int controlId)
{
    CComboBox* combo = pane.GetDlgItemAs<CComboBox>(controlId);
    // Layout calls this on every refresh, so a combo that already has items is left alone;
    // otherwise the choices would be appended again each time.
    if (combo == nullptr || combo->GetCount() > 0) {
        return;
    }
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(field, entries);
    for (const QVXDataEditor::EnumEntry& entry : entries) {
        // The data goes to the index AddString returned, because a sorted combo may insert the
        // item somewhere other than the end.
        const int index = combo->AddString(entry.text);
        combo->SetItemData(index, static_cast<DWORD_PTR>(entry.value));
    }
}

// The kill-focus step of a numeric edit: an empty text means 0, only a
// changed value is set, a refusal shows the editor's text in the input-error
// balloon, an acceptance is announced.
bool ApplyNumber(CQVXSetupPane& pane, kv_ii::MoveEditor* editor, kv_ii::MoveSource& source, int field, int controlId,
                 bool tracked)
{
    if (editor == nullptr) {
        return false;
    }
    std::string text = pane.GetDlgItemText(controlId);
    TrimBlanks(text);
    double value = 0.0;
    if (!text.empty()) {
        // Tracked inputs must first pass the pane's own entry check. Either early return leaves
        // the move untouched, and the calling ApplyEdit then puts the editor's value back in the
        // input.
        if (tracked && !pane.CheckNumberEntered(controlId)) {
            return false;
        }
        if (!NumberFormatter::Instance().ParseNumber(0, text, value)) {
            return false;
        }
    }
    double current = 0.0;
    // If the field cannot be read there is nothing to compare with, so the change is attempted. If
    // it holds 5 and 5 is entered again, the function returns false and announces nothing.
    const bool known = editor->GetDouble(field, current);
    if (known && value == current) {
        return false;
    }
    if (!editor->ChangeDouble(field, value)) {
        std::string error;
        editor->TakeError(error);
        if (tracked) {
            pane.ShowInputError(controlId, error);
        } else {
            pane.ShowBalloon(controlId, "Input Error", error);
        }
        return false;
    }
    // Announcing comes after the editor has accepted the value, so subscribers read the new state.
    // This is the only path that returns true.
    source.SetMove(editor->GetMove());
    return true;
}

// A combo's selection: nothing when it is the field's value, else the
// change (announced) or "Invalid selection".
void ApplyChoice(CWnd& pane, kv_ii::MoveEditor* editor, kv_ii::MoveSource& source, int field, int controlId)
{
    CComboBox* combo = pane.GetDlgItemAs<CComboBox>(controlId);
    // A negative selection means no item is chosen, and there would be no item data to read.
    if (editor == nullptr || combo == nullptr || combo->GetCurSel() < 0) {
        return;
    }
    const int chosen = static_cast<int>(combo->GetItemData(combo->GetCurSel()));
    int current = 0;
    if (editor->GetEnum(field, current) && current == chosen) {
        return;
    }
    if (editor->ChangeEnum(field, chosen)) {
        source.SetMove(editor->GetMove());
        return;
    }
    AfxMessageBox("Invalid selection", MB_OK);
    combo->SetFocus();
}

}  // namespace

// ---- CDynMoveEditPane ----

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
    // The jerk input is not in this list. It also has no set-focus or change entry in the message
    // map, and OnKillFocusJerk applies it as untracked; tracking it would mean changing all three.
    AddNumericEdits(edits, 6);
    AddEnableControls(edits, 6);
    // The registrations pass the addresses of this pane and its member, so the destructor has to
    // withdraw both.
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
    // These rectangles must be taken before the first Layout, which moves the controls. Later
    // layouts measure from them and not from current positions, so repeated refreshes do not
    // drift.
    m_firstRow[0] = ClientRectOf(*this, kDynRows[0].label);
    m_firstRow[1] = ClientRectOf(*this, kDynRows[0].input);
    m_firstRow[2] = ClientRectOf(*this, kDynRows[0].unit);
    m_initialised = true;
    HideRows();
    // An editor bound before this point was only stored, because Refresh returns early until
    // m_initialised is set; its data is shown now.
    if (m_editor != nullptr) {
        Refresh();
    }
}

// Inputs are disabled as well as hidden, so Layout starts from a clear state and turns on only the
// rows the move uses.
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

// Closes the gaps left by disabled fields by stacking the enabled rows from the first row's
// position. With distance, direction and velocity enabled, their offsets are 0, 21 and 43, since
// the direction row adds one extra pixel.
void CDynMoveEditPane::Layout()
{
    HideRows();
    if (m_editor == nullptr) {
        return;
    }
    int offset = 0;
    bool groupShown = false;
    for (const Row& row : kDynRows) {
        if (!m_editor->IsFieldEnabled(row.field)) {
            continue;
        }
        if (!groupShown) {
            Show(*this, IDC_DM_GROUP, true);
            groupShown = true;
        }
        const int ids[3] = {row.label, row.input, row.unit};
        for (int i = 0; i < 3; ++i) {
            CWnd* control = ids[i] != 0 ? GetDlgItem(ids[i]) : nullptr;
            if (control == nullptr) {
                continue;
            }
            // Only the width is the control's own; left, top and height come from the first row so
            // that the columns line up.
            CRect own = ClientRectOf(*this, ids[i]);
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
    // ShowNumber writes the value back through the editor, so the redisplay is bracketed by
    // suspension to set it apart from a user's change. Do not return between the two calls, or the
    // editor stays suspended.
    m_editor->SetSuspended(true);
    ShowNumber(*this, *m_editor, field, controlId);
    m_editor->SetSuspended(false);
}

void CDynMoveEditPane::ShowData()
{
    if (!m_initialised) {
        return;
    }
    if (m_editor == nullptr) {
        ShowWindow(SW_HIDE);
        return;
    }
    // The pane has to be visible before the ramp inputs are enabled below, because IsShown reports
    // false for children of a hidden window.
    ShowWindow(SW_SHOW);
    m_editor->SetSuspended(true);
    // Rows that are not shown are written too; a field the editor cannot supply gets an empty
    // text.
    for (const Row& row : kDynRows) {
        if (row.field != kv_ii::kFieldDirection) {
            ShowNumber(*this, *m_editor, row.field, row.input);
        }
    }
    double velocity = 0.0;
    // At zero velocity, or when it cannot be read, acceleration, deceleration and jerk are
    // disabled. The IsShown test keeps inputs that Layout left hidden from being enabled.
    const bool moving = m_editor->GetDouble(kv_ii::kFieldVelocity, velocity) && velocity != 0.0;
    for (int id : {IDC_DM_ACCEL, IDC_DM_DECEL, IDC_DM_JERK}) {
        EnableControl(id, moving && IsShown(*this, id));
    }
    if (m_editor->IsFieldEnabled(kv_ii::kFieldDirection)) {
        SelectChoice(*this, *m_editor, kv_ii::kFieldDirection, IDC_DM_DIRECTION);
    }
    m_editor->SetSuspended(false);
}

// The pane keeps the pointer and never deletes the editor, so the editor must stay alive while
// bound. Binding null hides the whole pane.
void CDynMoveEditPane::BindEditor(kv_ii::MoveEditor* editor)
{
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
    // The ramp units are built from the velocity label: "mm/s" gives "mm/s/s" here and "mm/s/s/s"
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
    // Layout goes first because it enables each shown input and fills the direction combo.
    // ShowData then disables the ramps at zero velocity and selects the direction among those
    // items.
    Layout();
    ShowData();
}

void CDynMoveEditPane::Update(kv_ii::MoveSource* source, qvx_drive::Move* move)
{
    // The pane's own announcements are skipped because its edit handlers already update the
    // display. For other sources the move is compared by address, so changes to a different move
    // are ignored.
    if (source == &m_source) {
        return;
    }
    if (m_editor != nullptr && move != nullptr && move == m_editor->GetMove()) {
        ShowData();
    }
}

bool CDynMoveEditPane::ApplyEdit(int field, int controlId, bool tracked)
{
    const bool changed = ApplyNumber(*this, m_editor, m_source, field, controlId, tracked);
    // Redisplays whether or not the change was accepted, so a normalised value appears and a
    // refused or unreadable entry gives way to the value the editor holds.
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
    // Only a nonzero velocity redirects the focus, since at zero ShowData has just left the
    // acceleration disabled.
    double velocity = 0.0;
    if (m_editor != nullptr && m_editor->GetDouble(kv_ii::kFieldVelocity, velocity) && velocity != 0.0 &&
        CWnd::GetFocus() == GetDlgItem(IDC_DM_DWELL)) {
        if (CWnd* accel = GetDlgItem(IDC_DM_ACCEL)) {
            accel->SetFocus();
        }
    }
}

void CDynMoveEditPane::OnVelocityChange()
{
    // The message map sends velocity changes here instead of to the base handler, so the base has
    // to be called explicitly.
    OnEditChange();
    // The ramps follow the velocity being typed, not only the applied one:
    // the click that leaves the velocity for a ramp lands on an enabled
    // input, instead of on a disabled one that the apply enables too late.
    CWnd* velocityEdit = GetDlgItem(IDC_DM_VELOCITY);
    // ShowNumber also triggers this handler when it sets the text. The focus test drops those
    // calls while another control has the focus.
    if (m_editor == nullptr || velocityEdit == nullptr || CWnd::GetFocus() != velocityEdit) {
        return;
    }
    std::string text = GetDlgItemText(IDC_DM_VELOCITY);
    TrimBlanks(text);
    double velocity = 0.0;
    // Empty text counts as 0, as it does in ApplyNumber, and disables the ramps. Text that does
    // not parse leaves them as they are. The editor itself is not changed until the focus leaves.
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
    // As an untracked input this skips the pane's entry check, and a refusal appears in a plain
    // balloon instead of through ShowInputError.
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

// ---- CRegWndwEditPane ----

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
    // The capture combo is the only input listed here; the three edits are registered as numeric
    // edits above.
    AddEnableControls(enabled, 1);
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
        EnableControl(row.input, false);
        Show(*this, row.input, false);
        Show(*this, row.label, false);
        Show(*this, row.unit, false);
    }
}

// Shows the registration rows all together or not at all, depending on whether the move has a
// window status field. The rows keep their template positions, so no geometry is saved for this
// pane.
void CRegWndwEditPane::Layout()
{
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
    m_editor->SetSuspended(true);
    ShowNumber(*this, *m_editor, kv_ii::kFieldWindowEnd, IDC_RW_END);
    ShowNumber(*this, *m_editor, kv_ii::kFieldWindowStart, IDC_RW_START);
    ShowNumber(*this, *m_editor, kv_ii::kFieldOffset, IDC_RW_OFFSET);
    // Runs once both bounds have passed through the setter, so it compares normalised values. It
    // can change the status and announce the move even when data is only being displayed.
    UpdateWindowStatus();
    SelectChoice(*this, *m_editor, kv_ii::kFieldCaptureInput, IDC_RW_CAPTURE);
    m_editor->SetSuspended(false);
}

// Derives the status from the bounds: equal ones such as 2 and 2 give 1, while 2 and 5 give 0. The
// comparison is exact. If any of the three fields cannot be read, the status stays as it is.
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
    // Without this test every display of the data would set the status and announce the move
    // again.
    if (wanted == status) {
        return;
    }
    if (m_editor->ChangeEnum(kv_ii::kFieldWindowStatus, wanted)) {
        m_source.SetMove(m_editor->GetMove());
    } else {
        AfxMessageBox("Invalid registration window status", MB_OK);
    }
}

void CRegWndwEditPane::BindEditor(kv_ii::MoveEditor* editor)
{
    m_editor = editor;
    Refresh();
}

// The velocity label is ignored because the three unit labels here are all positions.
void CRegWndwEditPane::SetUnitTexts(const std::string& position, const std::string&)
{
    m_positionText = position;
    if (!m_initialised) {
        return;
    }
    SetDlgItemText(IDC_RW_OFFSET_UNIT, position);
    SetDlgItemText(IDC_RW_END_UNIT, position);
    SetDlgItemText(IDC_RW_START_UNIT, position);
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
    if (source == &m_source) {
        return;
    }
    // Matching by address limits the redraw to the bound move, whichever other source announced
    // it.
    if (m_editor != nullptr && move != nullptr && move == m_editor->GetMove()) {
        ShowData();
    }
}

void CRegWndwEditPane::ApplyEdit(int field, int controlId)
{
    ApplyNumber(*this, m_editor, m_source, field, controlId, true);
    ShowField(field, controlId);
    // An edited bound can change the status, so it is derived again after each edit. Setting the
    // end equal to the start may therefore announce the move twice, once for the bound and once
    // for the status.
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
    ApplyChoice(*this, m_editor, m_source, kv_ii::kFieldCaptureInput, IDC_RW_CAPTURE);
}
