/*
 * Shows a modal dialog while an encoder wiring check runs and takes it down once the run has
 * stopped. RunWiringCheck hands the check two callbacks: one opens the dialog on the run's stop
 * token and answers what DoModal returned, the other shows an error text. The dialog looks at the
 * token only on its timer ticks, so it can stay open for up to one period after the stop.
 */
#include "app/config/WiringCheckDialog.h"

#include "app/resources/WiringCheckResources.h"
#include "platform/ui/MessageBoxService.h"

namespace qvx_config {

BEGIN_MESSAGE_MAP(CWiringCheckDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CWiringCheckDialog::CWiringCheckDialog(const qvx_drive::AutoCommStopToken& runFlag, CWnd* parent)
    : CDialog(kv_resources::IDD_WIRING_CHECK, parent),
      m_runFlag(runFlag)
{
    kv_resources::EnsureWiringCheckResources();
}

BOOL CWiringCheckDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_timer == 0)
        m_timer = SetTimer(kTimerId, kTimerPeriod);
    return TRUE;
}

void CWiringCheckDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (!m_runFlag.Stopped())
        return;
    // Killed before EndDialog, so that no later tick ends the dialog a second time.
    if (m_timer != 0)
        KillTimer(m_timer);
    m_timer = 0;
    EndDialog(0);
}

int RunWiringCheck(CEncoderWiringCheckSE_SS& check, EncoderWiringCheckData& data, const WiringCheckContext& context,
                   CWnd* parent, const std::function<void()>& markModified)
{
    return check.Run(
        data, context,
        [parent](const qvx_drive::AutoCommStopToken& flag) {
            CWiringCheckDialog dialog(flag, parent);
            return static_cast<int>(dialog.DoModal());
        },
        [](const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONERROR); }, markModified);
}

}  // namespace qvx_config
