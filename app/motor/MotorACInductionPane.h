#pragma once

// The motor pane of the Motor page for the induction types: currents,
// speeds, poles or pole pitch, base frequency, rated voltage, maximum
// temperature and power of the motor data object, and the choice of its
// phase description, shown in one of two sub-panes (equivalent circuit or
// name plate). A unit choice changes only the unit text.

#include <array>
#include <memory>
#include <string>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "platform/ui/DialogEx.h"

class CMotorDataObject;
class CMotorACIndECPane;
class CMotorACIndPowerPane;

class CMotorACInductionPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    CMotorACInductionPane(CMotorDataObject* motor, bool linear, CWnd* parent);
    ~CMotorACInductionPane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    // The rotary pole count goes into the motor.
    void Apply();
    void NotifyChanged(bool pending);

    void ShowEquivalentCircuitPane();
    void ShowPowerPane();
    void DestroySubPanes();

    CMotorACIndECPane* GetEquivalentCircuitPane() const { return m_ecPane.get(); }
    CMotorACIndPowerPane* GetPowerPane() const { return m_powerPane.get(); }
    int GetPoleCount() const { return m_poleCount; }
    CQVXMaskedEdit& Edit(int controlId);

protected:
    void OnPhaseParameters();
    void OnSpeedUnits();
    void OnPolePitchUnits();
    void OnTemperatureUnits();
    void OnPowerUnits();
    void OnRatedSpeedUnits();
    void OnRatedSpeedKillFocus();

private:
    void SetUpLabels();
    void BindFields();
    void FillCombos();
    void PlaceSubPane(CWnd* pane);

    CMotorDataObject* m_motor;
    bool m_linear;
    CWnd* m_parent;
    int m_poleCount = 0;
    std::unique_ptr<CMotorACIndECPane> m_ecPane;
    std::unique_ptr<CMotorACIndPowerPane> m_powerPane;
    bool m_readOnly = false;
    std::array<CQVXMaskedEdit, 10> m_edits;
};
