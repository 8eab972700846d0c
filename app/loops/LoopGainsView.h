#pragma once

// The "Gain Set 0" and "Gain Set 1" views (template 808): the velocity loop
// pane above the position loop pane of one gain set, both writing to the
// drive as values are entered. While a drive is connected the view polls
// every 500 ms (timer 165): a pane the user may not edit follows the drive,
// and the positions always update. Escape closes the view.

#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

class PositionLoop;
class VelocityLoop;

class CLoopGainsView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CLoopGainsView)

public:
    static constexpr UINT_PTR kTimerId = 165;
    static constexpr UINT kTimerPeriod = 500;

    CLoopGainsView();
    ~CLoopGainsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnRevert() override;
    void OnCloseView() override;

    int GetGainSet() const { return m_gainSet; }
    VelocityLoop* GetVelocityPane() const { return m_velocityPane; }
    PositionLoop* GetPositionPane() const { return m_positionPane; }
    bool IsTimerRunning() const { return m_timer != 0; }

    // ---- message handlers ----
    void OnCancel();
    void OnTimer(UINT_PTR nIDEvent);

protected:
    explicit CLoopGainsView(int gainSet);

private:
    void CreatePanes();
    void StopTimer();

    int m_gainSet = 0;
    UINT_PTR m_timer = 0;
    bool m_pollFailed = false;
    VelocityLoop* m_velocityPane = nullptr;
    PositionLoop* m_positionPane = nullptr;
};
