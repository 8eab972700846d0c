#pragma once

// The set-up pane of the auxiliary encoder as a feedback or command source:
// its type, its resolution with the resolution unit, and whether its index
// input is used. It owns an AuxFeedbackDeviceEditor whose notices go to the
// pane's parent; the values stay in the edited model until the host applies
// (class 3) or the pane's ClearSource drops them.

#include "app/loops/CSConfigPane.h"

class AuxFeedbackDeviceEditor;

class CMotorAuxFeedbackPane : public CCSConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 485;

    explicit CMotorAuxFeedbackPane(CWnd* parent = nullptr);

    int GetTemplateId() override { return kTemplateId; }
    // Makes, opens and adopts the editor, fills the type and unit lists, and
    // shows the fields.
    void OnInitPane() override;
    void Refresh() override { ShowFields(); }
    // Position feedback slot empty, device flag 4 clear, the editor's edits
    // dropped.
    void ClearSource() override;

    void ShowFields();
    AuxFeedbackDeviceEditor* GetAuxEditor() const;

    // ---- message handlers ----
    void OnTypeSelected();
    void OnUnitSelected();
    void OnResolutionKillFocus();
    void OnIndexClicked();
};
