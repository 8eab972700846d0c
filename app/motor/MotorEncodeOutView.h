#pragma once

// The "Encoder Output" page: whether the drive's encoder output repeats the
// motor encoder or emulates one, the divide amount, and the emulated index
// pulse's position and period (entered, and as the device keeps them). A
// thin page over EmulatedEncoderEditor; the values stay in the edited model
// until the page applies them (class 14).

#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class EmulatedEncoderEditor;

class CMotorEncodeOutView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CMotorEncodeOutView)

public:
    static constexpr UINT kHelpTopic = 779;
    static constexpr UINT kHelpId = 712;

    CMotorEncodeOutView();
    ~CMotorEncodeOutView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsControlEnabled(int controlId) override;

    EmulatedEncoderEditor* GetEncoderEditor() const;
    int GetMode() const { return m_mode; }

    // ---- message handlers ----
    void OnModeClicked();
    void OnKillFocusIndexPosition();
    void OnKillFocusIndexPeriod();
    void OnDivideSelected();
    void OnMultipleIndicesClicked();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowPosition();
    void ShowPeriod();

    // 0 buffered encoder, 1 emulated encoder.
    int m_mode = 0;
};
