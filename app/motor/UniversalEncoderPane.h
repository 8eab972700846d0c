#pragma once

// The feedback panes of incremental, absolute and sine/cosine encoders
// (CUniversalEncoderPane) and of EnDat 2.2 encoders
// (CUniversalEncoderEnDat_2_2_Pane). Both edit the Motor page's feedback
// object as the user types and tell the page of every change; the page
// writes the object when it applies, after each pane's Apply.

#include <array>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "app/motor/UpdatingMaskedEdit.h"
#include "platform/ui/DialogEx.h"

class CMotorFeedbackObject;
class CMotorFeedbackDigitalObject;

class CUniversalEncoderPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    CUniversalEncoderPane(CMotorFeedbackObject* feedback, CWnd* parent);
    ~CUniversalEncoderPane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Layout, caption and commutation-cache encoder flag of a type code:
    // -1 no encoder, 0 incremental, 2 absolute, 3 sine/cosine.
    void SetEncoderType(int code);
    void SetHasEncoder(bool has);
    // Decimals of the resolution and its unit label.
    void UpdateResolutionFormat();
    // Zero counts without an encoder, then the feedback device.
    void Apply();
    // Shows the absolute-range error when the range is no whole multiple of
    // the resolution; returns whether the entries are valid.
    bool CheckAbsRange();

    int GetEncoderType() const { return m_type; }
    CQVXMaskedEdit& AbsRangeEdit() { return m_absRange; }
    CQVXMaskedEdit& ResolutionEdit() { return m_resolution; }
    // The process-wide invalid flag of the absolute range.
    static bool IsAbsRangeInvalid();

protected:
    void OnPolarityChanged();
    void OnSerialChanged();
    void OnInterpolationChanged();
    void OnIndexClicked();
    void OnHasEncoderClicked();
    void OnRangeChange();
    void OnRangeKillFocus();

private:
    void NotifyParent(WPARAM pending);
    void ShowRow(size_t row, bool show);
    void RestoreRows();
    void Report(const std::exception& error);

    CMotorFeedbackObject* m_feedback;
    CWnd* m_parent;
    bool m_readOnly = false;
    int m_type = -1;
    int m_savedOptionCode = 0;
    int m_rememberedType = 0;
    int m_hasEncoder = 0;
    int m_index = 0;
    bool m_started = false;
    // Each row's controls and their rectangles at dialog start.
    static constexpr size_t kRows = 6;
    std::array<std::array<CRect, 3>, kRows> m_rowRects{};
    CUpdatingMaskedEdit m_absRange;
    CUpdatingMaskedEdit m_resolution;
};
