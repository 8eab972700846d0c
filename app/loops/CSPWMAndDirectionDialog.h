#pragma once

// The PWM and direction source of a command configuration: the input type,
// the scaling and offset, the two inversions, and the measured duty and the
// commanded value read from the drive every 500 ms while the drive was
// connected when the pane opened.

#include "app/loops/CSPulseSourcePane.h"

class CCSPWMAndDirectionDialog : public CCSPulseSourcePane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 550;
    static constexpr UINT_PTR kTimerId = 50;
    static constexpr UINT kTimerPeriod = 500;

    explicit CCSPWMAndDirectionDialog(CWnd* parent = nullptr);

    int GetTemplateId() override { return kTemplateId; }
    // When the command source is no longer PWM and direction, it becomes the
    // source again and the drive configuration (class 13) is written,
    // verified, first; a failure there fails the apply. Then the editor's
    // Apply (class 36).
    bool Apply() override;
    // A new editor, the source made PWM and direction, the controls shown.
    void Refresh() override;
    void OnClosePane() override;
    // The command source emptied.
    void ClearSource() override;

    PWMDeviceEditor* Editor() const { return static_cast<PWMDeviceEditor*>(GetSourceEditor()); }
    // 0 PWM and direction, 1 single input.
    int GetRadio() const { return m_radio; }
    bool IsTimerRunning() const { return m_timer != 0; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInputType();
    void OnInvertPwm();
    void OnInvertDirection();
    void OnKillFocusScaling();
    void OnKillFocusOffset();
    void OnTimer(UINT_PTR nIDEvent);

private:
    void MakeSourcePwm();
    void ShowLiveValues();
    void StopTimer();

    int m_radio = 0;
    int m_invertPwm = 0;
    int m_invertDirection = 0;
    UINT_PTR m_timer = 0;
    bool m_tickFailed = false;
};
