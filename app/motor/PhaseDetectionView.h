#pragma once

// The "Phase Detect" page: starts and ends the drive's phase detection
// routine and edits its limits, pulse current, motion restriction and
// settling time through PhaseDetectEditor (class 29). Every edit is written
// to the drive at once; closing the page ends a running routine and puts the
// settings back when they were changed. A one-second timer, kept only with
// exclusive access, follows the routine and ends it once it has finished or
// faulted.

#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class PhaseDetectEditor;

namespace qvx_drive {
class PhaseDetectCommander;
}

class CPhaseDetectionView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CPhaseDetectionView)

public:
    static constexpr UINT kHelpTopic = 753;
    static constexpr UINT kHelpId = 720;
    static constexpr UINT_PTR kTimerId = 230;
    static constexpr UINT kTimerPeriod = 1000;

    CPhaseDetectionView();
    ~CPhaseDetectionView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnCloseView() override;

    PhaseDetectEditor* GetPhaseDetectEditor() const;
    bool IsTimerRunning() const { return m_timer != 0; }
    bool IsChanged() const { return m_modified; }

    // ---- message handlers ----
    void OnStartClicked();
    void OnLimitClicked();
    void OnNegativeLimitClicked();
    void OnRestrictMotionClicked();
    void OnKillFocusPulseCurrent();
    void OnKillFocusMaximumMotion();
    void OnKillFocusSettlingTime();
    void OnTimer(UINT_PTR nIDEvent);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    qvx_drive::PhaseDetectCommander* Commander() const;
    void ShowNumbers();
    void ShowRestricted();
    void UpdateState();
    void UpdateControls();
    void StartTimer();
    void StopTimer();
    // Sets the field from its check box (shown inverted), writes the editor.
    void ApplyCheck(int field, int controlId);
    void ApplyEdit(int field, int controlId);

    int m_positive = 0;
    int m_negative = 0;
    int m_restrict = 0;
    UINT_PTR m_timer = 0;
    bool m_modified = false;
    bool m_phaseDetectControl = false;
};
