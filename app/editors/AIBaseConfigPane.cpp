/*
 * Shows and edits the scale and offset of an analog input, passing an entry to the editor when its
 * edit loses the focus.
 */
#include "app/editors/AIBaseConfigPane.h"

#include "app/resources/AnalogInputResources.h"

using namespace kv_resources;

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
    AddNumericEdits(edits, 2);
}

BOOL AIBaseConfigPane::OnInitDialog()
{
    AIConfigPane::OnInitDialog();
    // Refresh is virtual, so a derived pane's extra rows are filled here too.
    Refresh();
    return TRUE;
}

void AIBaseConfigPane::Refresh()
{
    // The formats give up to six significant digits for the scale and four for the offset.
    ShowField(AISigCnvEditor::kScale, "%8.6g", IDC_AI_SCALE_LABEL, IDC_AI_SCALE_EDIT, IDC_AI_SCALE_UNITS);
    ShowField(AISigCnvEditor::kOffset, "%6.4g", IDC_AI_OFFSET_LABEL, IDC_AI_OFFSET_EDIT, IDC_AI_OFFSET_UNITS);
    AIConfigPane::Refresh();
}

void AIBaseConfigPane::OnScaleKillFocus()
{
    // The refresh after the apply shows the value the editor now holds, so a refused entry does
    // not stay on screen.
    ApplyDoubleEdit(AISigCnvEditor::kScale, IDC_AI_SCALE_EDIT);
    Refresh();
}

void AIBaseConfigPane::OnOffsetKillFocus()
{
    ApplyDoubleEdit(AISigCnvEditor::kOffset, IDC_AI_OFFSET_EDIT);
    Refresh();
}
