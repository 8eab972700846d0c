#pragma once

// What the three pulse-source panes (encoder following, PWM and direction,
// step and direction) share: the editor set-up on the pane's command
// configuration, the validation that asks the user about a digital I/O
// function on the source's signal, and the cancel of the editor's edits when
// the pane closes while its source is still the command source.

#include <memory>

#include "app/editors/FollowingEditor.h"
#include "app/editors/PWMDeviceEditor.h"
#include "app/editors/StepAndDirDeviceEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/CSConfigPane.h"

class CCSPulseSourcePane : public CCSConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    CCSPulseSourcePane(UINT templateId, CWnd* parent, int sourceKind);

    // The editor's validation; when it refuses, the digital I/O conflict
    // dialog for the device that serves the source decides (IDOK passes).
    bool Validate() override;
    // The editor's edits are dropped when the source is still the pane's.
    void OnClosePane() override;

    // The source kind the pane sets up (2 for encoder following, 9, 11).
    int GetSourceKind() const { return m_sourceKind; }
    StepAndDirDeviceEditor* GetSourceEditor() const { return m_sourceEditor; }

protected:
    // A new editor of the type on the application's adapter and transfer
    // manager, bound to the command configuration, reporting to the host and
    // owned by the pane, then opened. A previous editor is deleted first.
    template <class Editor>
    Editor* SetUpEditor()
    {
        DeleteEditor();
        IEditingServices* services = GetEditingServices();
        auto* editor = new Editor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                  services != nullptr ? services->GetTransferManager() : nullptr);
        InitEditor(editor);
        return editor;
    }
    void DeleteEditor();
    bool CommandSourceIs(int kind) const;
    // The configuration's command source := {kind, 0}.
    void SetCommandSource(int kind);

    int m_sourceKind;

private:
    void InitEditor(StepAndDirDeviceEditor* editor);

    StepAndDirDeviceEditor* m_sourceEditor = nullptr;
};
