/*
 * Shows and edits one switch's pattern through a PLSPatternEditor that the pane makes in
 * OnInitPane. Each Show method reads one field from the editor, writes it to its control and
 * enables the control with its labels as the editor says; ShowData runs them together. The
 * handlers work in the opposite direction, committing one control and then repeating the Show
 * steps for the fields to be refreshed with it. The active level is the exception: it passes
 * through m_level and the dialog data exchange, so its buttons change only when UpdateData runs.
 */
#include "app/config/PLSPatternPane.h"

#include "app/editors/PLSPatternEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/resources/LimitSwitchResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

// Up to eight significant digits, padded on the left to twelve characters: 1.5 is formatted as
// nine spaces and then 1.5.
constexpr const char* kEdgeFormat = "%12.8g";
constexpr int kEdgeDigits = 8;
constexpr const char* kPulseFormat = "%4.8g";
constexpr int kPulseDigits = 4;

}  // namespace

BEGIN_MESSAGE_MAP(PLSPatternPane, CQVXEditPane)
ON_BN_CLICKED(IDC_PAT_ENABLE, &PLSPatternPane::OnEnable)
ON_BN_CLICKED(IDC_PAT_ACTIVE_HIGH, &PLSPatternPane::OnLevel)
ON_BN_CLICKED(IDC_PAT_ACTIVE_LOW, &PLSPatternPane::OnLevel)
ON_CBN_SELCHANGE(IDC_PAT_DIRECTION, &PLSPatternPane::OnDirection)
ON_CBN_SELCHANGE(IDC_PAT_TYPE, &PLSPatternPane::OnType)
ON_EN_SETFOCUS(IDC_PAT_LOWER, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PAT_UPPER, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PAT_PULSE, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PAT_REPEATS, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PAT_DELTA, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_PAT_LOWER, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_PAT_UPPER, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_PAT_PULSE, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_PAT_REPEATS, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_PAT_DELTA, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_PAT_LOWER, &PLSPatternPane::OnKillFocusLower)
ON_EN_KILLFOCUS(IDC_PAT_UPPER, &PLSPatternPane::OnKillFocusUpper)
ON_EN_KILLFOCUS(IDC_PAT_PULSE, &PLSPatternPane::OnKillFocusPulse)
ON_EN_KILLFOCUS(IDC_PAT_REPEATS, &PLSPatternPane::OnKillFocusRepeats)
ON_BN_CLICKED(IDC_PAT_INFINITE, &PLSPatternPane::OnInfinite)
ON_EN_KILLFOCUS(IDC_PAT_DELTA, &PLSPatternPane::OnKillFocusDelta)
END_MESSAGE_MAP()

PLSPatternPane::PLSPatternPane(int switchIndex, CWnd* parent)
    : CQVXEditPane(IDD_PLS_PATTERN, parent),
      m_index(switchIndex == 1 ? 1 : 0)
{
    static const int edits[] = {IDC_PAT_LOWER, IDC_PAT_UPPER, IDC_PAT_PULSE, IDC_PAT_REPEATS, IDC_PAT_DELTA};
    AddNumericEdits(edits, 5);
    // The five edit boxes are registered as numeric edits above and left out of this list. The
    // count passed below must match the entries, here 5 + 5 + 5 + 3 = 18.
    static const int enables[] = {
        IDC_PAT_ENABLE,      IDC_PAT_LEVEL_LABEL, IDC_PAT_ACTIVE_LOW,  IDC_PAT_ACTIVE_HIGH, IDC_PAT_DIRECTION_LABEL,
        IDC_PAT_DIRECTION,   IDC_PAT_TYPE_LABEL,  IDC_PAT_TYPE,        IDC_PAT_LOWER_LABEL, IDC_PAT_LOWER_UNIT,
        IDC_PAT_UPPER_LABEL, IDC_PAT_UPPER_UNIT,  IDC_PAT_PULSE_LABEL, IDC_PAT_PULSE_UNIT,  IDC_PAT_REPEATS_LABEL,
        IDC_PAT_INFINITE,    IDC_PAT_DELTA_LABEL, IDC_PAT_DELTA_UNIT};
    AddEnableControls(enables, 18);
}

int PLSPatternPane::GetTemplateId()
{
    return IDD_PLS_PATTERN;
}

PLSPatternEditor* PLSPatternPane::GetPatternEditor() const
{
    // Null until OnInitPane has adopted the editor; the Show methods and handlers that use the
    // result check for this.
    return dynamic_cast<PLSPatternEditor*>(GetEditor());
}

void PLSPatternPane::OnInitPane()
{
    IEditingServices* services = GetEditingServices();
    auto* editor = new PLSPatternEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                        services != nullptr ? services->GetTransferManager() : nullptr);
    // The switch index and the unit translation are set before Open, so the editor knows its
    // switch from the start. The index is 0 or 1, since the constructor turns other values into 0.
    editor->SetSwitchIndex(m_index);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(GetParent());
    // Must precede the combo and Show calls below, which reach the editor through the pane.
    AdoptEditor(editor);
    FillEnumCombo(PLSPatternEditor::kTrigger, IDC_PAT_DIRECTION, 0);
    FillEnumCombo(PLSPatternEditor::kWidth, IDC_PAT_TYPE, 0);
    ShowData();
}

void PLSPatternPane::DoDataExchange(CDataExchange* pDX)
{
    CQVXEditPane::DoDataExchange(pDX);
    // The exchange numbers the radio group from the button given here, so m_level 0 means active
    // high and 1 the next button of the group.
    DDX_Radio(pDX, IDC_PAT_ACTIVE_HIGH, m_level);
}

void PLSPatternPane::EnableWith(int field, std::initializer_list<int> controls)
{
    PLSPatternEditor* editor = GetPatternEditor();
    // One field decides for the whole group, so an edit box is greyed together with its label and
    // unit. With no editor the group is disabled.
    const bool enabled = editor != nullptr && editor->IsFieldEnabled(field);
    for (int id : controls)
        EnableControl(id, enabled);
}

void PLSPatternPane::ShowUnit(int field, int controlId)
{
    std::string units;
    if (PLSPatternEditor* editor = GetPatternEditor())
        editor->GetFieldUnits(field, units);
    SetDlgItemText(controlId, units);
}

void PLSPatternPane::ShowEnable()
{
    // Stays 0 without an editor, which leaves the box unchecked as well as disabled.
    int on = 0;
    if (PLSPatternEditor* editor = GetPatternEditor())
        editor->GetEnum(PLSPatternEditor::kEnable, on);
    CheckDlgButton(IDC_PAT_ENABLE, on != 0 ? BST_CHECKED : BST_UNCHECKED);
    EnableWith(PLSPatternEditor::kEnable, {IDC_PAT_ENABLE});
}

void PLSPatternPane::ShowLevel()
{
    // Only the member is set here. The radio buttons follow at the UpdateData(FALSE) that ends
    // ShowData, so a call to this method alone would not move them.
    if (PLSPatternEditor* editor = GetPatternEditor())
        editor->GetInt(PLSPatternEditor::kLevel, m_level);
    EnableWith(PLSPatternEditor::kLevel, {IDC_PAT_LEVEL_LABEL, IDC_PAT_ACTIVE_LOW, IDC_PAT_ACTIVE_HIGH});
}

void PLSPatternPane::ShowDirection()
{
    SelectEnumInCombo(PLSPatternEditor::kTrigger, IDC_PAT_DIRECTION);
    EnableWith(PLSPatternEditor::kTrigger, {IDC_PAT_DIRECTION_LABEL, IDC_PAT_DIRECTION});
}

void PLSPatternPane::ShowType()
{
    SelectEnumInCombo(PLSPatternEditor::kWidth, IDC_PAT_TYPE);
    EnableWith(PLSPatternEditor::kWidth, {IDC_PAT_TYPE_LABEL, IDC_PAT_TYPE});
}

void PLSPatternPane::ShowLowerEdge()
{
    ShowFieldDouble(PLSPatternEditor::kLowerEdge, kEdgeDigits, kEdgeFormat, IDC_PAT_LOWER);
    ShowUnit(PLSPatternEditor::kLowerEdge, IDC_PAT_LOWER_UNIT);
    EnableWith(PLSPatternEditor::kLowerEdge, {IDC_PAT_LOWER_LABEL, IDC_PAT_LOWER, IDC_PAT_LOWER_UNIT});
}

void PLSPatternPane::ShowUpperEdge()
{
    ShowFieldDouble(PLSPatternEditor::kUpperEdge, kEdgeDigits, kEdgeFormat, IDC_PAT_UPPER);
    ShowUnit(PLSPatternEditor::kUpperEdge, IDC_PAT_UPPER_UNIT);
    EnableWith(PLSPatternEditor::kUpperEdge, {IDC_PAT_UPPER_LABEL, IDC_PAT_UPPER, IDC_PAT_UPPER_UNIT});
}

void PLSPatternPane::ShowPulseTime()
{
    // Unlike the edges and the repeat delta, the pulse time does not take its unit text from the
    // editor; the label is only enabled or disabled.
    ShowFieldDouble(PLSPatternEditor::kPulseWidth, kPulseDigits, kPulseFormat, IDC_PAT_PULSE);
    EnableWith(PLSPatternEditor::kPulseWidth, {IDC_PAT_PULSE_LABEL, IDC_PAT_PULSE, IDC_PAT_PULSE_UNIT});
}

void PLSPatternPane::ShowRepeats()
{
    ShowFieldInt(PLSPatternEditor::kRepeats, IDC_PAT_REPEATS);
    EnableWith(PLSPatternEditor::kRepeats, {IDC_PAT_REPEATS_LABEL, IDC_PAT_REPEATS});
}

void PLSPatternPane::ShowInfinite()
{
    int on = 0;
    if (PLSPatternEditor* editor = GetPatternEditor())
        editor->GetEnum(PLSPatternEditor::kInfiniteRepeat, on);
    CheckDlgButton(IDC_PAT_INFINITE, on != 0 ? BST_CHECKED : BST_UNCHECKED);
    EnableWith(PLSPatternEditor::kInfiniteRepeat, {IDC_PAT_INFINITE});
}

void PLSPatternPane::ShowRepeatDelta()
{
    ShowFieldDouble(PLSPatternEditor::kRepeatDelta, kEdgeDigits, kEdgeFormat, IDC_PAT_DELTA);
    ShowUnit(PLSPatternEditor::kRepeatDelta, IDC_PAT_DELTA_UNIT);
    EnableWith(PLSPatternEditor::kRepeatDelta, {IDC_PAT_DELTA_LABEL, IDC_PAT_DELTA, IDC_PAT_DELTA_UNIT});
}

void PLSPatternPane::ShowData()
{
    ShowEnable();
    ShowLevel();
    ShowDirection();
    ShowType();
    ShowLowerEdge();
    ShowUpperEdge();
    ShowPulseTime();
    ShowRepeats();
    ShowInfinite();
    ShowRepeatDelta();
    // Comes after ShowLevel, which has put the editor's level into m_level; this call carries it
    // to the radio buttons.
    UpdateData(FALSE);
}

bool PLSPatternPane::Validate()
{
    PLSPatternEditor* editor = GetPatternEditor();
    if (editor == nullptr)
        return true;
    int on = 0;
    editor->GetEnum(PLSPatternEditor::kEnable, on);
    // The fields of a disabled switch are not checked, so values out of range there do not hold up
    // the page.
    if (on == 0)
        return true;
    bool valid = CheckFieldRange(PLSPatternEditor::kLowerEdge, IDC_PAT_LOWER);
    // The check stands left of && so that it runs even after an earlier failure. If the lower edge
    // fails and the upper passes, valid becomes true && false, which is false, and the repeat
    // delta is still checked.
    valid = CheckFieldRange(PLSPatternEditor::kUpperEdge, IDC_PAT_UPPER) && valid;
    valid = CheckFieldRange(PLSPatternEditor::kRepeatDelta, IDC_PAT_DELTA) && valid;
    // The editor's own check also stands first, so it runs whatever the range checks gave.
    return editor->Validate() && valid;
}

void PLSPatternPane::OnEnable()
{
    PLSPatternEditor* editor = GetPatternEditor();
    if (editor == nullptr)
        return;
    const int checked = IsDlgButtonChecked(IDC_PAT_ENABLE) == BST_CHECKED ? 1 : 0;
    int on = 0;
    editor->GetEnum(PLSPatternEditor::kEnable, on);
    // Only a real difference is passed on, so the editor is not changed by a click that matches
    // its value.
    if (checked != on)
        editor->ChangeEnum(PLSPatternEditor::kEnable, checked);
    // The whole pane is shown again, because the other fields' enabled states come from the editor
    // too. The box itself also returns to the editor's value if the change was not taken.
    ShowData();
}

void PLSPatternPane::OnLevel()
{
    // Brings the clicked button into m_level first. Both radio buttons come here, and the
    // comparison below ignores a click on the one already chosen. If the editor cannot give its
    // level, nothing is changed.
    UpdateData(TRUE);
    PLSPatternEditor* editor = GetPatternEditor();
    int level = 0;
    if (editor != nullptr && editor->GetInt(PLSPatternEditor::kLevel, level) && level != m_level)
        editor->ChangeInt(PLSPatternEditor::kLevel, m_level);
}

void PLSPatternPane::OnDirection()
{
    ApplyComboSelection(PLSPatternEditor::kTrigger, IDC_PAT_DIRECTION);
    // The edges and the pulse time are read again with the direction, so their values and enabled
    // states match the editor after the change.
    ShowDirection();
    ShowLowerEdge();
    ShowUpperEdge();
    ShowPulseTime();
}

void PLSPatternPane::OnType()
{
    ApplyComboSelection(PLSPatternEditor::kWidth, IDC_PAT_TYPE);
    // Refreshes the same edge and pulse fields as a change of direction; repeats and repeat delta
    // are left as shown.
    ShowType();
    ShowLowerEdge();
    ShowUpperEdge();
    ShowPulseTime();
}

void PLSPatternPane::OnKillFocusLower()
{
    ApplyDoubleEdit(PLSPatternEditor::kLowerEdge, IDC_PAT_LOWER);
    // Shows what the editor now holds, which replaces an entry it did not take. The other edge and
    // the repeat delta are refreshed too, so that the three stay consistent on screen after either
    // edge is edited.
    ShowLowerEdge();
    ShowUpperEdge();
    ShowRepeatDelta();
}

void PLSPatternPane::OnKillFocusUpper()
{
    ApplyDoubleEdit(PLSPatternEditor::kUpperEdge, IDC_PAT_UPPER);
    ShowUpperEdge();
    ShowLowerEdge();
    ShowRepeatDelta();
}

void PLSPatternPane::OnKillFocusPulse()
{
    ApplyDoubleEdit(PLSPatternEditor::kPulseWidth, IDC_PAT_PULSE);
    ShowPulseTime();
}

void PLSPatternPane::OnKillFocusRepeats()
{
    ApplyIntEdit(PLSPatternEditor::kRepeats, IDC_PAT_REPEATS);
    // Read back as a whole number from the editor, in place of the text typed.
    ShowRepeats();
}

void PLSPatternPane::OnInfinite()
{
    PLSPatternEditor* editor = GetPatternEditor();
    if (editor == nullptr)
        return;
    const int checked = IsDlgButtonChecked(IDC_PAT_INFINITE) == BST_CHECKED ? 1 : 0;
    int on = 0;
    editor->GetEnum(PLSPatternEditor::kInfiniteRepeat, on);
    if (checked != on)
        editor->ChangeEnum(PLSPatternEditor::kInfiniteRepeat, checked);
    ShowInfinite();
    // The repeat count follows the infinite box, so its value and enabled state are read again
    // after the change.
    ShowRepeats();
}

void PLSPatternPane::OnKillFocusDelta()
{
    ApplyDoubleEdit(PLSPatternEditor::kRepeatDelta, IDC_PAT_DELTA);
    // Only this field is refreshed; committing the delta does not show the edges again, though
    // committing an edge does refresh the delta.
    ShowRepeatDelta();
}
