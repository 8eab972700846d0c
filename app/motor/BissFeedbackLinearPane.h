#pragma once

#include "app/framework/controls/QVXMaskedEdit.h"
#include "app/motor/UniversalEncoderPane.h"
#include "app/motor/UpdatingMaskedEdit.h"
#include "platform/ui/DialogEx.h"
#include "platform/ui/ToolTipCtrl.h"

class CMotorFeedbackObject;
class CMotorFeedbackDigitalObject;

class CBissFeedbackLinearPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    CBissFeedbackLinearPane(CMotorFeedbackObject* feedback, CWnd* parent);
    ~CBissFeedbackLinearPane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    // No turns, no multi-turn bits, right justification, and a single-turn
    // width equal to the data width.
    void Apply();

    // The data width edit (3915) or the resolution edit.
    CQVXMaskedEdit& Edit(int id);

    // ---- message handlers ----
    void OnPolarityChanged();
    void OnDividerChanged();
    void OnTextChanged();

private:
    void NotifyParent(WPARAM pending);

    CMotorFeedbackDigitalObject* m_feedback;
    CWnd* m_parent;
    bool m_readOnly = false;
    bool m_started = false;
    CUpdatingMaskedEdit m_lineCount;
    CUpdatingMaskedEdit m_dataWidth;
};
