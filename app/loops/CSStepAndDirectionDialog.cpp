/*
 * Edits the input and the scaling of a step and direction command source through the editor that
 * the base pane supplies. Refresh first puts the configuration and its source in order, then
 * reloads the editor and shows both fields. Leaving an edit hands its text to the editor and shows
 * the field again, while Apply runs the editor's own Apply for both fields together.
 */
#include "app/loops/CSStepAndDirectionDialog.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/resources/CommandSourceResources.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CCSStepAndDirectionDialog, CCSPulseSourcePane)
ON_EN_KILLFOCUS(IDC_CS_STEP_INPUT, &CCSStepAndDirectionDialog::OnKillFocusStep)
ON_EN_KILLFOCUS(IDC_CS_STEP_SCALING, &CCSStepAndDirectionDialog::OnKillFocusScaling)
END_MESSAGE_MAP()

CCSStepAndDirectionDialog::CCSStepAndDirectionDialog(CWnd* parent)
    : CCSPulseSourcePane((EnsureCommandSourceResources(), kTemplateId), parent, qvx_drive::kSourceStepAndDirection)
{
    static const int numeric[] = {IDC_CS_STEP_INPUT, IDC_CS_STEP_SCALING};
    AddNumericEdits(numeric, 2);
}

BOOL CCSStepAndDirectionDialog::OnInitDialog()
{
    CCSPulseSourcePane::OnInitDialog();
    // A failed set-up is reported but does not keep the pane from opening; Refresh tests for a
    // missing editor before it reloads.
    try {
        SetUpEditor<StepAndDirDeviceEditor>();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    Refresh();
    return TRUE;
}

void CCSStepAndDirectionDialog::ShowFields()
{
    ShowFieldInt(StepAndDirDeviceEditor::kInput, IDC_CS_STEP_INPUT);
    ShowFieldDouble(StepAndDirDeviceEditor::kOutput, 3, "%0.8g", IDC_CS_STEP_SCALING);
}

void CCSStepAndDirectionDialog::Refresh()
{
    try {
        if (m_commandConfiguration != nullptr) {
            m_commandConfiguration->SetDeadbandEnabled(false);
            m_commandConfiguration->SetGearingEnabled(true);
        }
        // The source is assigned only when it is of another kind, so a repeated refresh does not
        // assign it again. This comes before the reload so that the editor loads with the right
        // source in place.
        if (!CommandSourceIs(m_sourceKind))
            SetCommandSource(m_sourceKind);
        if (Editor() != nullptr) {
            Editor()->Reload();
            std::string units;
            Editor()->GetFieldUnits(StepAndDirDeviceEditor::kOutput, units);
            SetDlgItemText(IDC_CS_STEP_UNITS, units);
        }
        ShowFields();
        UpdateData(FALSE);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSStepAndDirectionDialog::OnKillFocusStep()
{
    try {
        ApplyIntEdit(StepAndDirDeviceEditor::kInput, IDC_CS_STEP_INPUT);
        // Shown again so that the edit follows the editor's value instead of keeping the typed
        // text.
        ShowFieldInt(StepAndDirDeviceEditor::kInput, IDC_CS_STEP_INPUT);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSStepAndDirectionDialog::OnKillFocusScaling()
{
    try {
        ApplyDoubleEdit(StepAndDirDeviceEditor::kOutput, IDC_CS_STEP_SCALING);
        ShowFieldDouble(StepAndDirDeviceEditor::kOutput, 3, "%0.8g", IDC_CS_STEP_SCALING);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

bool CCSStepAndDirectionDialog::Apply()
{
    try {
        // Without an editor there is nothing to write, which counts as success. The fields are
        // shown again even when the editor returns false; a COM error is reported and gives false.
        const bool applied = Editor() == nullptr || Editor()->Apply();
        ShowFields();
        return applied;
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
        return false;
    }
}

void CCSStepAndDirectionDialog::ClearSource()
{
    if (m_commandConfiguration == nullptr)
        return;
    m_commandConfiguration->SetGearingEnabled(false);
    m_commandConfiguration->SetSource(qvx_drive::kSlotCommandInput,
                                      qvx_drive::ControlSource(qvx_drive::kSourceNone, 0));
}
