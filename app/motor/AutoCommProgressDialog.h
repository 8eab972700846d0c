#pragma once

// The modal progress dialog of an auto-commutation run: a bar of the
// collected trace, Cancel, and a 500 ms timer that ends the dialog when the
// run has finished (IDOK), stopped without results (IDCANCEL) or lost the
// drive (3).

#include <functional>

#include "app/motor/AutoCommutation.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"

namespace qvx_motor {

class CAutoCommProgressDialog : public CDialog {
public:
    static constexpr UINT_PTR kTimerId = 10;
    static constexpr UINT kTimerPeriod = 500;
    static constexpr int kLostConnection = 3;

    // `progress` reads the run's progress; `connected` whether the drive is
    // still connected; `closeRunPrompts` ends the run's own open prompts.
    CAutoCommProgressDialog(std::function<double()> progress, std::function<bool()> connected,
                            std::function<void()> closeRunPrompts = {});

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent);

    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    std::function<double()> m_readProgress;
    std::function<bool()> m_connected;
    std::function<void()> m_closeRunPrompts;
    UINT_PTR m_timer = 0;
};

// One run behind this dialog (CAutoCommutation::Run with the dialog shown
// modally); `connected` tells whether the drive is still connected.
int RunWithProgressDialog(CAutoCommutation& run, const AutoCommWorkerContext& context, AutoCommutationData* results,
                          const std::function<bool()>& connected, const std::function<void()>& closeRunPrompts);

}  // namespace qvx_motor
