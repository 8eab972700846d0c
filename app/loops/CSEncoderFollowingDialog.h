#pragma once

// The encoder-following source of a command configuration: the auxiliary
// encoder or the virtual encoder as command source, with gearing between the
// input counts and the output counts.

#include "app/loops/CSPulseSourcePane.h"

class CCSEncoderFollowingDialog : public CCSPulseSourcePane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 551;

    explicit CCSEncoderFollowingDialog(CWnd* parent = nullptr);

    int GetTemplateId() override { return kTemplateId; }
    // 18 for the auxiliary encoder, else 28.
    void GetSourceCode(int& code);
    int GetSourceCode();
    // The editor's Apply (class 19), then the counts shown again.
    bool Apply() override;
    void Refresh() override;
    // Gearing disabled, then the command source emptied.
    void ClearSource() override;
    // The virtual encoder stays disabled while the editor offers one source.
    bool IsControlEnabled(int controlId) override;

    FollowingEditor* Editor() const { return static_cast<FollowingEditor*>(GetSourceEditor()); }
    // 0 auxiliary encoder, 1 virtual encoder.
    int GetRadio() const { return m_radio; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAuxiliaryEncoder();
    void OnVirtualEncoder();
    void OnKillFocusInputCounts();
    void OnKillFocusOutputCounts();

private:
    void ShowCounts();
    void SelectSource(int radio, int kind);
    bool OffersOneSource();

    int m_radio = 0;
};
