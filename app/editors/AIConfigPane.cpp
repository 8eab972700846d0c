/*
 * Shows an analog input's fields as rows of label, value and unit, taking captions, units and
 * numbers from the editor. ShowField does the work for this pane and the derived ones, whose
 * Refresh methods call it for their rows; this pane's own rows are the two live readings.
 * SetEditor has to come first, since without an editor the rows are hidden.
 */
#include "app/editors/AIConfigPane.h"

#include <cstdio>
#include <string>

#include "app/framework/editing/EditingServices.h"
#include "app/resources/AnalogInputResources.h"
#include "app/units/NumberText.h"

using namespace kv_resources;

namespace {
namespace ai_config_pane {

// What the label of a field reads: "Offset:", and for the dead band
// "Deadband: " with the plus-minus sign (Windows-1252).
std::string LabelText(int field, const std::string& label)
{
    return label + (field == AISigCnvEditor::kDeadband ? ": \xB1" : ":");
}

// Takes the width padding and needless zeros off the printed number: with %8.6g, 2.5 prints as
// five blanks and 2.5, and ends as plain 2.5.
std::string ValueText(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    TrimTrailingZeros(text);
    TrimExponentZeros(text);
    return text;
}

// With no editing services there is nobody to deny access, so editing is allowed.
bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

}  // namespace ai_config_pane
}  // namespace

BEGIN_MESSAGE_MAP(AIConfigPane, CQVXEditPane)
END_MESSAGE_MAP()

AIConfigPane::AIConfigPane(UINT templateId, CWnd* parent) : CQVXEditPane(templateId, parent), m_templateId(templateId)
{
    EnsureAnalogInputResources();
}

void AIConfigPane::SetEditor(AISigCnvEditor* editor, bool editable)
{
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
    // A template may lack a control, so each window pointer is tested before use.
    CWnd* label = GetDlgItem(labelId);
    CWnd* value = GetDlgItem(valueId);
    CWnd* unit = unitId != 0 ? GetDlgItem(unitId) : nullptr;
    const bool live = field == AISigCnvEditor::kInput || field == AISigCnvEditor::kScaled;
    bool shown = m_analog != nullptr && m_analog->IsFieldEnabled(field);
    // Live readings need a connected drive; the other fields can be shown without one.
    if (shown && live)
        shown = m_analog->IsDriveConnected();
    if (!shown) {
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
        label->SetWindowText(ai_config_pane::LabelText(field, text));
        label->ShowWindow(SW_SHOW);
    }
    double number = 0.0;
    if (value) {
        // The condition runs first and fills number, so ValueText gets the fresh value; a failed
        // read leaves the box empty.
        value->SetWindowText(m_analog->GetDouble(field, number) ? ai_config_pane::ValueText(format, number)
                                                                : std::string());
        value->ShowWindow(SW_SHOW);
        value->EnableWindow(!live && m_editable && ai_config_pane::HasExclusiveAccess());
    }
    if (unit) {
        m_analog->GetFieldUnits(field, text);
        unit->SetWindowText(text);
        unit->ShowWindow(SW_SHOW);
    }
}
