/*
 * Ties one loop's combo box, edits and sliders to a CurrentLoopEditor, and holds the polling and
 * Apply steps that the views share. Exchange binds the controls, FillMethods selects a method, and
 * ChangeMethod creates its editor and the slider tables, so they are called in that order. After
 * that, values go to the editor by SetValue and come back through ShowField, which also notes the
 * slider position that ApplySlider compares with. Without an editor the group shows and applies
 * nothing.
 */
#include "app/loops/CurrentLoopGroup.h"

#include <map>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/loops/CurrentLoopEditorFactory.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/units/NumberText.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/Wnd.h"

namespace {

// Shared by ShowField and GainText, so that rounding and text use the same number of digits.
constexpr int kSignificantDigits = 5;
// With the usual 500 steps, 25 pages cross the whole slider.
constexpr int kPageSize = 20;

}  // namespace

CurrentLoopGroup::CurrentLoopGroup(int loop, const Ids& ids) : m_loop(loop), m_ids(ids) {}

CurrentLoopGroup::~CurrentLoopGroup() = default;

void CurrentLoopGroup::Exchange(CDataExchange* pDX)
{
    DDX_Control(pDX, m_ids.method, m_method);
    DDX_Control(pDX, m_ids.gainSlider, m_gainSlider);
    DDX_Control(pDX, m_ids.lagSlider, m_lagSlider);
}

void CurrentLoopGroup::FillMethods(int method)
{
    if (m_method.GetSafeHwnd() == nullptr) {
        return;
    }
    std::map<int, std::string> methods;
    FillTuningMethods(methods);
    m_method.ResetContent();
    for (const auto& [value, text] : methods) {
        const int index = m_method.AddString(text);
        // The method travels as item data, so SelectedMethod does not depend on where the box
        // placed the item. If no entry equals the requested method, nothing is selected.
        m_method.SetItemData(index, static_cast<DWORD_PTR>(value));
        if (value == method) {
            m_method.SetCurSel(index);
        }
    }
}

int CurrentLoopGroup::SelectedMethod()
{
    if (m_method.GetSafeHwnd() == nullptr) {
        return -1;
    }
    const int index = m_method.GetCurSel();
    return index < 0 ? -1 : static_cast<int>(m_method.GetItemData(index));
}

void CurrentLoopGroup::ChangeMethod(CWnd& view, std::unique_ptr<qvx_drive::CurrentLoopSettings>& saved, int count)
{
    // The old editor is destroyed before the new one is created, so the two never exist together.
    // With no selection the method is -1, the factory returns null and the group stays without an
    // editor.
    m_editor.reset();
    m_editor = CreateCurrentLoopEditor(m_loop, SelectedMethod());
    if (m_editor == nullptr) {
        return;
    }
    if (saved == nullptr) {
        m_editor->ReloadFromDrive();
        // If the editor has no drive values, the snapshot stays null and the next method change
        // tries again.
        if (const qvx_drive::CurrentLoopSettings* driveValues = m_editor->GetDriveValues()) {
            saved = std::make_unique<qvx_drive::CurrentLoopSettings>();
            saved->CopyFrom(*driveValues);
        }
    }
    const std::string label = m_editor->GetFieldLabel(CurrentLoopEditor::kLagField);
    view.SetDlgItemText(m_ids.lagLabel, label);
    if (CWnd* caption = view.GetDlgItem(m_ids.lagLabel)) {
        caption->ShowWindow(label.empty() ? SW_HIDE : SW_SHOW);
    }
    for (int field = 0; field < 2; ++field) {
        CQVXNumSlider& slider = Slider(field);
        if (slider.GetSafeHwnd() != nullptr) {
            slider.SetRange(0, count, FALSE);
            slider.SetTicFreq(count / 10);
            slider.SetPageSize(kPageSize);
            slider.SetLineSize(1);
        }
        // Built with the same count as the slider's range, so that each slider position has its
        // place in the table. This must come before ShowFields, which looks positions up in it.
        m_editor->BuildSliderTable(field, m_tables[field], count);
    }
    ShowFields(view);
}

void CurrentLoopGroup::ShowField(CWnd& view, int field)
{
    if (m_editor == nullptr || (field != 0 && field != 1)) {
        return;
    }
    // Rounded once for both uses, so edit and slider show the same number: 12.34567 appears as
    // 12.346 and the slider takes the position for 12.346.
    const double value = RoundToSignificant(m_editor->GetDisplayValue(field), kSignificantDigits);
    view.SetDlgItemText(EditOf(field), GainText(value));
    m_shownPosition[field] = m_tables[field].PositionOf(value);
    if (Slider(field).GetSafeHwnd() != nullptr) {
        Slider(field).SetPos(m_shownPosition[field]);
    }
}

void CurrentLoopGroup::ShowFields(CWnd& view)
{
    ShowField(view, 0);
    ShowField(view, 1);
}

int CurrentLoopGroup::FieldOfEdit(int controlId) const
{
    if (controlId == m_ids.gainEdit) {
        return 0;
    }
    return controlId == m_ids.lagEdit ? 1 : -1;
}

int CurrentLoopGroup::FieldOfSlider(int controlId) const
{
    if (controlId == m_ids.gainSlider) {
        return 0;
    }
    return controlId == m_ids.lagSlider ? 1 : -1;
}

bool CurrentLoopGroup::ApplySlider(int field)
{
    if (m_editor == nullptr || (field != 0 && field != 1) || Slider(field).GetSafeHwnd() == nullptr) {
        return false;
    }
    const int position = Slider(field).GetPos();
    // A held value can lie between two slider positions. Applying an unmoved slider would replace
    // it with the table's value for that position.
    if (position == m_shownPosition[field]) {
        return false;
    }
    m_editor->SetValue(field, m_tables[field].ValueAt(position));
    return true;
}

std::string GainText(double value)
{
    return std::string(TrimBlanks(std::string_view(FormatGeneral(value, kSignificantDigits))));
}

void ReportLoopComError(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

void PollCurrentLoopGroups(CWnd& view, std::initializer_list<CurrentLoopGroup*> groups, bool& pollFailed,
                           const std::function<void()>& rememberFocusedText)
{
    // An exception ends the round for the remaining groups too, and pollFailed is cleared only
    // when every group got through.
    try {
        for (CurrentLoopGroup* group : groups) {
            if (CurrentLoopEditor* editor = group->Editor()) {
                editor->ReloadFromDrive();
                group->ShowFields(view);
                rememberFocusedText();
                editor->RequestDriveRead();
            }
        }
        pollFailed = false;
    } catch (const _com_error& error) {
        if (!pollFailed) {
            // Set before the box opens, so a tick that fails while the box is still up does not
            // open another.
            pollFailed = true;
            ReportLoopComError(error);
        }
    }
}

void KeepDriveValues(CQVXFormView& view, bool& driveChanged)
{
    if (!view.IsModified()) {
        return;
    }
    if (driveChanged) {
        // Must be cleared before CloseFrame, because the views' OnCloseView writes the old
        // settings back while the flag is set.
        driveChanged = false;
        if (IEditingServices* services = GetEditingServices()) {
            services->SetProjectModified();
        }
    }
    view.SetApplyState(false, 0);
    view.CloseFrame();
}
