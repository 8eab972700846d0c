#pragma once
// The "Power-up" page: what the drive does when it powers up, in five steps:
// bridge enabled by software or not, the configuration to start in, phase
// detection (none, at once, or on the first enable), setting the position to
// the setpoint, and starting the motion engine. Phase detection is offered
// only where the drive's hardware and motor feedback allow it. An apply
// succeeds only when the write reached the drive; a failed one leaves the
// page pending.

#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_drive {
class DriveModel;
class StartupOptionsSettings;
class TransferManager;
}  // namespace qvx_drive

class CDriveConfStartUpView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDriveConfStartUpView)

public:
    static constexpr UINT kHelpTopic = 768;
    static constexpr UINT kHelpId = 712;
    static constexpr int kStartupClass = 39;

    CDriveConfStartUpView();
    ~CDriveConfStartUpView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsControlEnabled(int controlId) override;
    bool IsDataValid() override;
    void OnApply() override;

    // Whether the last apply wrote the settings.
    bool LastApplySucceeded() const { return m_applied; }
    // Whether the drive allows phase detection at power-up (as last refreshed).
    bool IsPhaseDetectOffered() const { return m_phaseDetectOffered; }

    // ---- message handlers ----
    void OnChoice();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    qvx_drive::TransferManager* Manager() const;
    qvx_drive::DriveModel* Model(int index) const;
    qvx_drive::StartupOptionsSettings* Edited() const;
    bool OffersPhaseDetect() const;

    // The radio groups' indices and the check box.
    int m_bridge = 0;
    int m_configuration = 0;
    int m_phaseDetect = 0;
    int m_setPosition = 0;
    int m_motionEngine = 0;
    bool m_phaseDetectOffered = true;
    bool m_secondConfiguration = true;
    bool m_applied = false;
};
