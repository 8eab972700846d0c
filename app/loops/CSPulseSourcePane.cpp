/*
 * Holds the editor of a pulse-source pane and ties its life and its edits to the command
 * configuration. A derived pane calls SetUpEditor, which deletes the old editor and opens a new
 * one; Validate and OnClosePane then work on that editor. Both accept a pane without an editor.
 */
#include "app/loops/CSPulseSourcePane.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/loops/PDIOConflictPrompt.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"

BEGIN_MESSAGE_MAP(CCSPulseSourcePane, CCSConfigPane)
END_MESSAGE_MAP()

CCSPulseSourcePane::CCSPulseSourcePane(UINT templateId, CWnd* parent, int sourceKind)
    : CCSConfigPane(templateId, parent),
      m_sourceKind(sourceKind)
{
}

void CCSPulseSourcePane::InitEditor(StepAndDirDeviceEditor* editor)
{
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    // Translation, configuration and window are all set before Open; without a configuration,
    // index 0 is used.
    editor->BindSource(m_commandConfiguration != nullptr ? m_commandConfiguration->GetIndex() : 0);
    editor->SetWindow(Host());
    AdoptEditor(editor);
    m_sourceEditor = editor;
    editor->Open();
}

void CCSPulseSourcePane::DeleteEditor()
{
    // The editor is deleted only while the pane still holds it as its current one; otherwise just
    // the pointer is dropped. The pane lets go of it before the deletion at the end of the method.
    std::unique_ptr<QVXDataEditor> previous(GetEditor() == m_sourceEditor ? m_sourceEditor : nullptr);
    if (previous)
        AdoptEditor(nullptr);
    m_sourceEditor = nullptr;
}

bool CCSPulseSourcePane::CommandSourceIs(int kind) const
{
    return m_commandConfiguration != nullptr &&
           m_commandConfiguration->SourceEquals(qvx_drive::kSlotCommandInput, qvx_drive::ControlSource(kind, 0));
}

void CCSPulseSourcePane::SetCommandSource(int kind)
{
    if (m_commandConfiguration != nullptr)
        m_commandConfiguration->SetSource(qvx_drive::kSlotCommandInput, qvx_drive::ControlSource(kind, 0));
}

bool CCSPulseSourcePane::Validate()
{
    try {
        if (m_sourceEditor == nullptr || m_sourceEditor->Validate())
            return true;
        qvx_drive::DriveModel* edited = loop_panes::Edited();
        if (edited == nullptr)
            return false;
        const int configuration = m_commandConfiguration != nullptr ? m_commandConfiguration->GetIndex() : 0;
        qvx_drive::Device* device = edited->GetPowerStage().GetDevices().FindDeviceForSource(
            qvx_drive::ControlSource(m_sourceKind, 0), configuration);
        return GetPDIOConflictPrompt().Run(this, *edited, device) == IDOK;
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
        return false;
    }
}

void CCSPulseSourcePane::OnClosePane()
{
    try {
        // Once another source has taken over, the editor is left alone.
        if (m_sourceEditor != nullptr && CommandSourceIs(m_sourceKind))
            m_sourceEditor->Cancel();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}
