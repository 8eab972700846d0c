#pragma once

#include <array>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "app/motor/UpdatingMaskedEdit.h"
#include "platform/ui/DialogEx.h"

class CMotorFeedbackObject;
class CMotorFeedbackDigitalObject;

class CUniversalEncoderEnDat_2_2_Pane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    CUniversalEncoderEnDat_2_2_Pane(CMotorFeedbackObject* feedback, CWnd* parent);
    ~CUniversalEncoderEnDat_2_2_Pane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    // The rotary or linear layout, then the linear preset.
    void ShowLayout();
    // "Lines/mm" or "Lines/in" from the motor's pole pitch units.
    void UpdateLineUnits();
    // The linear preset.
    void Apply();
    // Source 0 the multiturn edit, 1 the singleturn edit, 2 the working
    // singleturn edit.
    void CheckResolution(int source);

    CQVXMaskedEdit& Edit(int id);

protected:
    void OnPolarityChanged();
    void OnDividerChanged();
    void OnMultiTurnChanged();
    void OnSingleTurnChanged();
    void OnWorkingChanged();

private:
    bool IsLinear() const;
    void NotifyParent(WPARAM pending);

    CMotorFeedbackDigitalObject* m_feedback;
    CWnd* m_parent;
    bool m_readOnly = false;
    bool m_started = false;
    CUpdatingMaskedEdit m_singleTurn;
    CUpdatingMaskedEdit m_multiTurn;
    CUpdatingMaskedEdit m_workingSingle;
    CQVXMaskedEdit m_lineCount;
};
