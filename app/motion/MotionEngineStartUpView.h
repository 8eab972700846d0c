#pragma once

// "Motion Engine Settings": how the drive's motion engine starts (indexer
// or sequencer), the sequence it runs on the first enable, and where motion
// is selected from; written to the drive as transfer class 25. An apply
// counts only when the write reached the drive; a failed one leaves the view
// pending. The rotary-axis check and its rollover edit are enabled and
// disabled here and stored nowhere.

#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_drive {
class DriveModel;
class MotionEngineStartupSettings;
class TransferManager;
}  // namespace qvx_drive

class CMotionEngineStartUpView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CMotionEngineStartUpView)

public:
    static constexpr int kStartupClass = 25;

    CMotionEngineStartUpView();
    ~CMotionEngineStartUpView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    bool IsDataValid() override;
    void OnApply() override;
    void Refresh() override;

    // ---- message handlers ----
    void OnMode();
    void OnFirstEnable();
    void OnRotary();
    void OnSource();
    void OnSequence();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    qvx_drive::TransferManager* Manager() const;
    qvx_drive::MotionEngineStartupSettings* Record(int model) const;
    void FillSequences();
    void ModeChanged();
    void FirstEnableChanged();
    void RotaryChanged();
    void UpdatePending();

    int m_mode = 0;
    int m_firstEnable = 0;
    int m_source = 0;
    int m_rotary = 0;
};
