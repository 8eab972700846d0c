#pragma once

// The modal "Wiring Check" dialog of the encoder wiring check: it tells the
// user that the motor moves and offers Cancel; a 5000 ms timer ends it with
// 0 once the run flag is set.

#include "app/config/EncoderWiringCheckSE_SS.h"
#include "platform/ui/Dialog.h"

namespace qvx_config {

class CWiringCheckDialog : public CDialog {
public:
    static constexpr UINT_PTR kTimerId = 310;
    static constexpr UINT kTimerPeriod = 5000;

    CWiringCheckDialog(const qvx_drive::AutoCommStopToken& runFlag, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent);

protected:
    DECLARE_MESSAGE_MAP()

private:
    const qvx_drive::AutoCommStopToken& m_runFlag;
    UINT_PTR m_timer = 0;
};

// One check behind this dialog (on `parent`, the program's main window);
// the error message goes to the program's message box, on this thread.
int RunWiringCheck(CEncoderWiringCheckSE_SS& check, EncoderWiringCheckData& data, const WiringCheckContext& context,
                   CWnd* parent, const std::function<void()>& markModified = {});

}  // namespace qvx_config
