#pragma once

// The "Current Loop Gains" view of a permanent-magnet motor (template 152):
// the torque loop's two gains, as Kp and Ki or as the total gain and the
// motor pole, each with an edit and a logarithmic slider, and a button that
// calculates the gains from the motor data. Every change is written to the
// drive at once; Apply keeps the values, revert (and closing without Apply)
// writes back those the drive held when the view first loaded them. Without
// write access the view follows the drive's values every 500 ms.

#include <memory>
#include <string>

#include "app/framework/editing/QVXSetupView.h"
#include "app/loops/CurrentLoopGroup.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_drive {
class CurrentLoopSettings;
}

class CCurrentLoopView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CCurrentLoopView)

public:
    static constexpr UINT_PTR kTimerId = 70;
    static constexpr UINT kTimerPeriod = 500;
    static constexpr int kSliderCount = 500;

    CCurrentLoopView();
    ~CCurrentLoopView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnApply() override;
    void OnRevert() override;
    void OnCloseView() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CurrentLoopEditor* GetEditor() const { return m_group.Editor(); }
    // The settings of the first load, null before it.
    const qvx_drive::CurrentLoopSettings* GetSavedSettings() const { return m_saved.get(); }
    bool IsDriveChanged() const { return m_driveChanged; }
    bool IsTimerRunning() const { return m_timer != 0; }

    // ---- message handlers ----
    void OnMethodChange();
    void OnGainSetFocus();
    void OnGainKillFocus();
    void OnLagKillFocus();
    void OnCalculate();
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnTimer(UINT_PTR nIDEvent);

private:
    void ChangeMethod();
    void ApplyTypedValue(int field);
    void RememberFocusedText();
    void MarkDriveChanged();
    void StopTimer();

    CurrentLoopGroup m_group;
    std::unique_ptr<qvx_drive::CurrentLoopSettings> m_saved;
    int m_sliderCount = kSliderCount;
    UINT_PTR m_timer = 0;
    bool m_driveChanged = false;
    // A failed poll is reported once until a poll succeeds again.
    bool m_pollFailed = false;
    std::string m_remembered;
};
