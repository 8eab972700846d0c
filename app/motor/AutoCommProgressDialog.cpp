/*
 * Shows a modal progress bar while an auto-commutation run works, and ends with a code that tells
 * how it went. RunWithProgressDialog passes the run a callback that opens the dialog; a timer then
 * polls the progress and the connection. The dialog returns IDOK when finished, IDCANCEL when
 * stopped and kLostConnection when the drive is gone.
 */
#include "app/motor/AutoCommProgressDialog.h"

#include "app/motor/AutoCommWorker.h"
#include "app/resources/AutoCommResources.h"
#include "platform/ui/DataExchange.h"

namespace qvx_motor {

BEGIN_MESSAGE_MAP(CAutoCommProgressDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CAutoCommProgressDialog::CAutoCommProgressDialog(std::function<double()> progress, std::function<bool()> connected,
                                                 std::function<void()> closeRunPrompts)
    : CDialog(kv_resources::IDD_AUTOCOMM_PROGRESS, nullptr),
      m_readProgress(std::move(progress)),
      m_connected(std::move(connected)),
      m_closeRunPrompts(std::move(closeRunPrompts))
{
    kv_resources::EnsureAutoCommResources();
}

void CAutoCommProgressDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kv_resources::IDC_AUTOCOMM_PROGRESS, m_progress);
}

BOOL CAutoCommProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    if (m_timer == 0)
        m_timer = SetTimer(kTimerId, kTimerPeriod);
    return TRUE;
}

void CAutoCommProgressDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    const double progress = m_readProgress ? m_readProgress() : 0.0;
    // The range test comes before the cast, so a negative, NaN or oversized value shows as 0.
    m_progress.SetPos(progress >= 0.0 && progress <= 1000.0 ? static_cast<int>(progress) : 0);
    // May run twice in one tick, when the run ends and the drive is lost together; the cleared id
    // makes the second call harmless.
    auto stopTimer = [this] {
        if (m_timer != 0)
            KillTimer(m_timer);
        m_timer = 0;
    };
    if (progress == kAutoCommStopped) {
        stopTimer();
        EndDialog(IDCANCEL);
    } else if (progress >= kAutoCommFinished) {
        stopTimer();
        EndDialog(IDOK);
    }
    // A lost drive ends the run's own prompts and the dialog; the later end wins.
    if (IsWindowEnabled() && m_connected && !m_connected()) {
        stopTimer();
        if (m_closeRunPrompts)
            m_closeRunPrompts();
        EndDialog(kLostConnection);
    }
}

int RunWithProgressDialog(CAutoCommutation& run, const AutoCommWorkerContext& context, AutoCommutationData* results,
                          const std::function<bool()>& connected, const std::function<void()>& closeRunPrompts)
{
    return run.Run(
        context, results,
        [&](CAutoCommutation& running) {
            // The dialog refers to the running object, which is fine because it lives only within
            // this callback.
            CAutoCommProgressDialog dialog([&running] { return running.GetProgress(); }, connected, closeRunPrompts);
            return static_cast<int>(dialog.DoModal());
        },
        closeRunPrompts);
}

}  // namespace qvx_motor
