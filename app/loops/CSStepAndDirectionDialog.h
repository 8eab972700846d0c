#pragma once

// The step and direction source of a command configuration: the gearing
// between the input steps and the command they scale to.

#include "app/loops/CSPulseSourcePane.h"

class CCSStepAndDirectionDialog : public CCSPulseSourcePane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 549;

    explicit CCSStepAndDirectionDialog(CWnd* parent = nullptr);

    int GetTemplateId() override { return kTemplateId; }
    // The editor's Apply (class 40), then both fields shown again.
    bool Apply() override;
    // Deadband off, gearing on, the source made step and direction; the
    // editor reloaded and its fields shown.
    void Refresh() override;
    // Gearing disabled, then the command source emptied.
    void ClearSource() override;

    StepAndDirDeviceEditor* Editor() const { return GetSourceEditor(); }

protected:
    BOOL OnInitDialog() override;
    void OnKillFocusStep();
    void OnKillFocusScaling();

private:
    void ShowFields();
};
