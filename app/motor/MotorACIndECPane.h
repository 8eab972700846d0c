#pragma once

// The equivalent-circuit sub-pane of the AC induction motor pane: R1, R2,
// X1, X2 and Xm of the motor, bound with the induction pane as owner.

#include <array>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "platform/ui/DialogEx.h"

class CMotorDataObject;

class CMotorACIndECPane : public CDialogEx {
public:
    CMotorACIndECPane(CMotorDataObject* motor, CWnd* parent);
    ~CMotorACIndECPane() override;
    static UINT TemplateId();
    BOOL OnInitDialog() override;
    CQVXMaskedEdit& Edit(int index) { return m_edits[index]; }

private:
    CMotorDataObject* m_motor;
    CWnd* m_parent;
    bool m_readOnly = false;
    std::array<CQVXMaskedEdit, 5> m_edits;
};
