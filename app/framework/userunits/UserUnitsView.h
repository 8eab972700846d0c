#pragma once
// The "User Units" page: the torque (or force) and temperature units, the
// load kind, the feedback-to-load ratios of position and velocity with their
// units, and optional custom load units in a pane shown while "Custom Units"
// is ticked. Its editor writes the units to the drive; closing the page
// without applying reverts the edits.

#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class CCustomLoadUnitPane;
class UserUnitsEditor;

class CUserUnitsView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CUserUnitsView)

public:
    static constexpr UINT kHelpTopic = 723;

    CUserUnitsView();
    ~CUserUnitsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnCloseView() override;

    // The custom pane while "Custom Units" is ticked, else null.
    CCustomLoadUnitPane* GetCustomPane() const { return m_customPane; }
    UserUnitsEditor* GetUserUnitsEditor() const;

    // ---- message handlers ----
    void OnKillFocusPositionFeedback();
    void OnKillFocusVelocityFeedback();
    void OnKillFocusPositionLoad();
    void OnKillFocusVelocityLoad();
    void OnSelectTorque();
    void OnSelectTemperature();
    void OnSelectPositionFeedbackUnit();
    void OnSelectVelocityFeedbackUnit();
    void OnSelectLoadKind();
    void OnSelectPositionLoadUnit();
    void OnSelectVelocityLoadUnit();
    // "Custom Units": the flag follows the check box and the pane follows
    // the flag.
    void OnCustomUnits();

private:
    void ApplyAmount(int field, int controlId);
    void AfterLoadUnitChange();
    void RemoveCustomPane();

    CCustomLoadUnitPane* m_customPane = nullptr;
};
