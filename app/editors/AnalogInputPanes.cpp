/*
 * Shows an analog input's settings in dialog panes and passes the user's entries back to an
 * AISigCnvEditor. ShowField does the common work: for one field it hides or fills a label, a value
 * control and a unit control. The Refresh of a derived pane calls that of its base and adds its
 * own controls, so the input and scaled readings come from the lowest level. Handlers for lost
 * focus, radio buttons and the unit list first change the editor and then call Refresh, so the
 * controls show what the editor holds. Without an editor the fields are hidden.
 */
#include "app/editors/AnalogInputPanes.h"

#include <cstdio>
#include <string>

#include "app/framework/editing/EditingServices.h"
#include "app/resources/AnalogInputResources.h"
#include "app/units/NumberText.h"

using namespace kv_resources;

namespace {

// What the label of a field reads: "Offset:", and for the dead band
// "Deadband: " with the plus-minus sign (Windows-1252).
std::string LabelText(int field, const std::string& label)
{
    return label + (field == AISigCnvEditor::kDeadband ? ": \xB1" : ":");
}

std::string ValueText(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    // The width in formats such as "%5.5g" pads short numbers on the left: 2.5 is printed as "
    // 2.5" and becomes "2.5".
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    TrimTrailingZeros(text);
    TrimExponentZeros(text);
    return text;
}

bool HasExclusiveAccess()
{
    // Without editing services nobody else can hold the access, so the answer is yes and the
    // fields stay editable.
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

}  // namespace

// ---- AIConfigPane ----

BEGIN_MESSAGE_MAP(AIConfigPane, CQVXEditPane)
END_MESSAGE_MAP()

AIConfigPane::AIConfigPane(UINT templateId, CWnd* parent) : CQVXEditPane(templateId, parent), m_templateId(templateId)
{
    EnsureAnalogInputResources();
}

void AIConfigPane::SetEditor(AISigCnvEditor* editor, bool editable)
{
    // Both members are set before the base class gets the editor, so whatever that call triggers
    // in this pane already sees the new editor.
    m_analog = editor;
    m_editable = editable;
    CQVXEditPane::SetEditor(editor);
}

void AIConfigPane::Refresh()
{
    ShowField(AISigCnvEditor::kInput, "%5.5g", IDC_AI_INPUT_LABEL, IDC_AI_INPUT_VALUE, IDC_AI_INPUT_UNITS);
    ShowField(AISigCnvEditor::kScaled, "%8.8g", IDC_AI_SCALED_LABEL, IDC_AI_SCALED_VALUE, IDC_AI_SCALED_UNITS);
}

void AIConfigPane::ShowField(int field, const char* format, int labelId, int valueId, int unitId)
{
    CWnd* label = GetDlgItem(labelId);
    CWnd* value = GetDlgItem(valueId);
    // A unit id of 0 stands for a field without a unit control.
    CWnd* unit = unitId != 0 ? GetDlgItem(unitId) : nullptr;
    // Input and scaled value are readings: they are shown only while the drive is connected and
    // are never enabled for typing.
    const bool live = field == AISigCnvEditor::kInput || field == AISigCnvEditor::kScaled;
    // From here on, shown implies that m_analog is not null; the code below the early return
    // relies on this.
    bool shown = m_analog != nullptr && m_analog->IsFieldEnabled(field);
    if (shown && live)
        shown = m_analog->IsDriveConnected();
    if (!shown) {
        // The controls are tested one by one, so a template may leave out a label, value or unit.
        if (label)
            label->ShowWindow(SW_HIDE);
        if (value) {
            value->ShowWindow(SW_HIDE);
            value->EnableWindow(FALSE);
        }
        if (unit)
            unit->ShowWindow(SW_HIDE);
        return;
    }
    std::string text;
    m_analog->GetFieldLabel(field, text);
    if (label) {
        label->SetWindowText(LabelText(field, text));
        label->ShowWindow(SW_SHOW);
    }
    double number = 0.0;
    if (value) {
        // A failed read gives an empty box, not a 0 that would look like a real value. Setting the
        // text of a single-line edit sends EN_CHANGE, so OnEditChange also runs while Refresh
        // fills the boxes.
        value->SetWindowText(m_analog->GetDouble(field, number) ? ValueText(format, number) : std::string());
        value->ShowWindow(SW_SHOW);
        // Set at every refresh, because exclusive access can change while the pane is open and the
        // hidden state has disabled the control.
        value->EnableWindow(!live && m_editable && HasExclusiveAccess());
    }
    if (unit) {
        m_analog->GetFieldUnits(field, text);
        unit->SetWindowText(text);
        unit->ShowWindow(SW_SHOW);
    }
}

// ---- AIBaseConfigPane ----

BEGIN_MESSAGE_MAP(AIBaseConfigPane, AIConfigPane)
ON_EN_SETFOCUS(IDC_AI_SCALE_EDIT, &AIBaseConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_AI_SCALE_EDIT, &AIBaseConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_AI_SCALE_EDIT, &AIBaseConfigPane::OnScaleKillFocus)
ON_EN_SETFOCUS(IDC_AI_OFFSET_EDIT, &AIBaseConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_AI_OFFSET_EDIT, &AIBaseConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_AI_OFFSET_EDIT, &AIBaseConfigPane::OnOffsetKillFocus)
END_MESSAGE_MAP()

AIBaseConfigPane::AIBaseConfigPane(UINT templateId, CWnd* parent) : AIConfigPane(templateId, parent)
{
    static const int edits[] = {IDC_AI_SCALE_EDIT, IDC_AI_OFFSET_EDIT};
    // The count has to match the array; raise it when an edit is added.
    AddNumericEdits(edits, 2);
}

BOOL AIBaseConfigPane::OnInitDialog()
{
    AIConfigPane::OnInitDialog();
    // The controls exist only once the dialog is being initialised; before that GetDlgItem finds
    // none and ShowField would fill nothing.
    Refresh();
    return TRUE;
}

void AIBaseConfigPane::Refresh()
{
    ShowField(AISigCnvEditor::kScale, "%8.6g", IDC_AI_SCALE_LABEL, IDC_AI_SCALE_EDIT, IDC_AI_SCALE_UNITS);
    ShowField(AISigCnvEditor::kOffset, "%6.4g", IDC_AI_OFFSET_LABEL, IDC_AI_OFFSET_EDIT, IDC_AI_OFFSET_UNITS);
    AIConfigPane::Refresh();
}

void AIBaseConfigPane::OnScaleKillFocus()
{
    ApplyDoubleEdit(AISigCnvEditor::kScale, IDC_AI_SCALE_EDIT);
    // Reading the value back replaces the typed text with the stored number in its display format.
    Refresh();
}

void AIBaseConfigPane::OnOffsetKillFocus()
{
    ApplyDoubleEdit(AISigCnvEditor::kOffset, IDC_AI_OFFSET_EDIT);
    Refresh();
}

// ---- the three panes ----

AISensorConfigPane::AISensorConfigPane(CWnd* parent) : AIBaseConfigPane(IDD_AI_SENSOR_PANE, parent) {}

// The second argument names the class whose map is searched next, which keeps the inherited scale
// and offset handlers working here.
BEGIN_MESSAGE_MAP(AIFeedbackConfigPane, AIBaseConfigPane)
ON_BN_CLICKED(IDC_AI_ROTARY, &AIFeedbackConfigPane::OnRotary)
ON_BN_CLICKED(IDC_AI_LINEAR, &AIFeedbackConfigPane::OnLinear)
ON_CBN_SELCHANGE(IDC_AI_SCALED_UNIT_COMBO, &AIFeedbackConfigPane::OnUnitSelected)
END_MESSAGE_MAP()

AIFeedbackConfigPane::AIFeedbackConfigPane(CWnd* parent) : AIBaseConfigPane(IDD_AI_FEEDBACK_PANE, parent)
{
    static const int controls[] = {IDC_AI_ROTARY, IDC_AI_LINEAR, IDC_AI_SCALED_UNIT_COMBO};
    AddEnableControls(controls, 3);
}

void AIFeedbackConfigPane::Refresh()
{
    // Comes before the null test, so that the inherited fields are hidden when there is no editor.
    AIBaseConfigPane::Refresh();
    if (m_analog == nullptr)
        return;
    int type = 0;
    m_analog->GetEnum(AISigCnvEditor::kFeedbackType, type);
    // Everything other than 0 counts as linear: a type of 2 would give a choice of 1.
    m_choice = type != 0 ? 1 : 0;
    // Clears the buttons in the id range from rotary to linear and checks one, so the two ids have
    // to stay in that order.
    CheckRadioButton(IDC_AI_ROTARY, IDC_AI_LINEAR, m_choice != 0 ? IDC_AI_LINEAR : IDC_AI_ROTARY);
    // The list is filled before the selection, which needs its entry to be present.
    FillEnumCombo(AISigCnvEditor::kScaledUnit, IDC_AI_SCALED_UNIT_COMBO, 0);
    SelectEnumInCombo(AISigCnvEditor::kScaledUnit, IDC_AI_SCALED_UNIT_COMBO);
}

void AIFeedbackConfigPane::Choose(int type)
{
    // A click on the button that is already chosen changes nothing in the editor.
    if (m_analog == nullptr || type == m_choice)
        return;
    m_analog->ChangeEnum(AISigCnvEditor::kFeedbackType, type);
    m_choice = type;
    // Refresh reads the type again and sets m_choice from it, so the buttons end up on the
    // editor's value.
    Refresh();
}

void AIFeedbackConfigPane::OnRotary()
{
    Choose(0);
}

void AIFeedbackConfigPane::OnLinear()
{
    Choose(1);
}

void AIFeedbackConfigPane::OnUnitSelected()
{
    ApplyComboSelection(AISigCnvEditor::kScaledUnit, IDC_AI_SCALED_UNIT_COMBO);
    Refresh();
}

BEGIN_MESSAGE_MAP(AICommandConfigPane, AIBaseConfigPane)
ON_EN_SETFOCUS(IDC_AI_DEADBAND_EDIT, &AICommandConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_AI_DEADBAND_EDIT, &AICommandConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_AI_DEADBAND_EDIT, &AICommandConfigPane::OnDeadbandKillFocus)
END_MESSAGE_MAP()

AICommandConfigPane::AICommandConfigPane(CWnd* parent) : AIBaseConfigPane(IDD_AI_COMMAND_PANE, parent)
{
    static const int edits[] = {IDC_AI_DEADBAND_EDIT};
    AddNumericEdits(edits, 1);
}

void AICommandConfigPane::Refresh()
{
    // Handles the fields shared with the other panes; the dead band is shown by this pane alone.
    AIBaseConfigPane::Refresh();
    ShowField(AISigCnvEditor::kDeadband, "%6.5g", IDC_AI_DEADBAND_LABEL, IDC_AI_DEADBAND_EDIT, IDC_AI_DEADBAND_UNITS);
}

void AICommandConfigPane::OnDeadbandKillFocus()
{
    ApplyDoubleEdit(AISigCnvEditor::kDeadband, IDC_AI_DEADBAND_EDIT);
    Refresh();
}
