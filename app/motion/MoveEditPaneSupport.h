#pragma once

// The helpers the move edit panes share.

#include "app/motion/MoveEditors.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"
#include "app/units/NumberText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"

namespace move_edit_pane_support {

using namespace kv_resources;

// Rows are this many pixels apart; the direction row takes one more.
constexpr int kRowStep = 21;

struct Row {
    int field;
    int label;
    int input;
    int unit;  // 0 for none
};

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

inline void Show(CWnd& pane, int id, bool show)
{
    if (id == 0) {
        return;
    }
    if (CWnd* control = pane.GetDlgItem(id)) {
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

inline bool IsShown(CWnd& pane, int id)
{
    CWnd* control = pane.GetDlgItem(id);
    return control != nullptr && control->IsWindowVisible();
}

inline CRect ClientRectOf(CWnd& pane, int id)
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
inline void ShowNumber(CWnd& pane, kv_ii::MoveEditor& editor, int field, int controlId)
{
    double value = 0.0;
    std::string text;
    if (editor.GetDouble(field, value) && editor.ChangeDouble(field, value) && editor.GetDouble(field, value)) {
        NumberFormatter::Instance().FormatByKind(0, value, text);
    }
    std::string ignored;
    editor.TakeError(ignored);
    pane.SetDlgItemText(controlId, text);
}

// Selects the combo item whose data is the field's value (none when absent
// or refused).
inline void SelectChoice(CWnd& pane, kv_ii::MoveEditor& editor, int field, int controlId)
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
    combo->SetCurSel(selection);
}

inline void FillChoices(CWnd& pane, kv_ii::MoveEditor& editor, int field, int controlId)
{
    CComboBox* combo = pane.GetDlgItemAs<CComboBox>(controlId);
    if (combo == nullptr || combo->GetCount() > 0) {
        return;
    }
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(field, entries);
    for (const QVXDataEditor::EnumEntry& entry : entries) {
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
        if (tracked && !pane.CheckNumberEntered(controlId)) {
            return false;
        }
        if (!NumberFormatter::Instance().ParseNumber(0, text, value)) {
            return false;
        }
    }
    double current = 0.0;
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
    source.SetMove(editor->GetMove());
    return true;
}

// A combo's selection: nothing when it is the field's value, else the
// change (announced) or "Invalid selection".
inline void ApplyChoice(CWnd& pane, kv_ii::MoveEditor* editor, kv_ii::MoveSource& source, int field, int controlId)
{
    CComboBox* combo = pane.GetDlgItemAs<CComboBox>(controlId);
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

}  // namespace move_edit_pane_support
