#pragma once

// The motor pane of the Motor page for the permanent-magnet types ("Brush",
// "Brushless", "Linear Brushless"): the currents, speed, poles or pole
// pitch, resistance, inductance, Ke, Kt and maximum temperature of the motor
// data object, each edit bound straight to its field, with the unit of each
// quantity that has a choice. A unit choice changes only the unit text.

#include <array>
#include <string>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "platform/ui/DialogEx.h"

class CComboBox;
class CMotorDataObject;

class CMotorPMPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    // The pane of `motor` (not owned) on the Motor page `parent`; the view
    // creates its window with the pane's template.
    CMotorPMPane(CMotorDataObject* motor, CWnd* parent);
    ~CMotorPMPane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    // The rotary pole count goes into the motor.
    void Apply();
    // Tells the view whether changes are pending (WM_APP+9).
    void NotifyChanged(bool pending);

    int GetPoleCount() const { return m_poleCount; }
    CQVXMaskedEdit& Edit(int controlId);

    // Selects the entry whose text is `text`; without one the first entry,
    // leaving the text as it is.
    static void SelectComboText(CComboBox* combo, const std::string& text);

protected:
    void OnSpeedUnits();
    void OnTemperatureUnits();
    void OnPolePitchUnits();
    void OnBackEmfUnits();
    void OnTorqueUnits();

private:
    void InitControls();
    void FillUnitCombos();
    void UpdateFieldVisibility();
    // UpdateData, the combo's text into the field, changes pending.
    void TakeComboText(int comboId, std::string& field);

    CWnd* m_parent;
    CMotorDataObject* m_motor;
    int m_poleCount = 0;
    bool m_readOnly = false;
    std::array<CQVXMaskedEdit, 9> m_edits;
};
