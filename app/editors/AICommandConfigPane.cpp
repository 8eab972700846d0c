/*
 * Adds a dead band row to the scale and offset pane, applied when its edit loses the focus.
 */
#include "app/editors/AICommandConfigPane.h"

#include "app/resources/AnalogInputResources.h"

using namespace kv_resources;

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
    // The base call fills the inherited rows; dropping it would leave scale, offset and live
    // values stale.
    AIBaseConfigPane::Refresh();
    ShowField(AISigCnvEditor::kDeadband, "%6.5g", IDC_AI_DEADBAND_LABEL, IDC_AI_DEADBAND_EDIT, IDC_AI_DEADBAND_UNITS);
}

void AICommandConfigPane::OnDeadbandKillFocus()
{
    ApplyDoubleEdit(AISigCnvEditor::kDeadband, IDC_AI_DEADBAND_EDIT);
    // This redraws the inherited rows as well as the dead band.
    Refresh();
}
