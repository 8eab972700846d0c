#pragma once

// The name-plate sub-pane of the AC induction motor pane: stator resistance
// and inductance, power factor and efficiency of the motor, bound with the
// induction pane as owner.

#include <array>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "platform/ui/DialogEx.h"

class CMotorDataObject;

class CMotorACIndPowerPane : public CDialogEx {
public:
    CMotorACIndPowerPane(CMotorDataObject* motor, CWnd* parent);
    ~CMotorACIndPowerPane() override;
    static UINT TemplateId();
    BOOL OnInitDialog() override;
    CQVXMaskedEdit& Edit(int index) { return m_edits[index]; }

private:
    CMotorDataObject* m_motor;
    CWnd* m_parent;
    bool m_readOnly = false;
    std::array<CQVXMaskedEdit, 4> m_edits;
};
