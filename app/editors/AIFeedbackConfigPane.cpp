/*
 * Connects the rotary and linear buttons and the unit combo of a dialog pane to the bound editor.
 * A user's choice goes to the editor first, and Refresh then reads everything back, because a new
 * type brings another quantity and with it another set of units.
 */
#include "app/editors/AIFeedbackConfigPane.h"

#include "app/resources/AnalogInputResources.h"

using namespace kv_resources;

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
    AIBaseConfigPane::Refresh();
    if (m_analog == nullptr)
        return;
    // Stays 0, shown as rotary, when the editor cannot tell the type.
    int type = 0;
    m_analog->GetEnum(AISigCnvEditor::kFeedbackType, type);
    m_choice = type != 0 ? 1 : 0;
    CheckRadioButton(IDC_AI_ROTARY, IDC_AI_LINEAR, m_choice != 0 ? IDC_AI_LINEAR : IDC_AI_ROTARY);
    FillEnumCombo(AISigCnvEditor::kScaledUnit, IDC_AI_SCALED_UNIT_COMBO, 0);
    SelectEnumInCombo(AISigCnvEditor::kScaledUnit, IDC_AI_SCALED_UNIT_COMBO);
}

void AIFeedbackConfigPane::Choose(int type)
{
    // Refresh keeps m_choice equal to the button shown, so a click on the chosen button changes
    // nothing in the editor.
    if (m_analog == nullptr || type == m_choice)
        return;
    m_analog->ChangeEnum(AISigCnvEditor::kFeedbackType, type);
    m_choice = type;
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
