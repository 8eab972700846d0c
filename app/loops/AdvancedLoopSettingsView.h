#pragma once

// The "Advanced Settings" view (template 812): the integrator decay of the
// velocity loop and of the position loop of gain set 0, each with its
// "Enabled" box, its rate in percent of the integrator gain and its active
// window in user units. Every accepted entry is written to the drive at
// once; keeping closes the view, closing without keeping (or revert) writes
// the values found at opening back. Without write access the view follows
// the drive every 500 ms.

#include <memory>
#include <string>

#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_drive {
class PositionLoopSettings;
class VelocityLoopSettings;
}  // namespace qvx_drive

class CAdvancedLoopSettingsView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CAdvancedLoopSettingsView)

public:
    static constexpr UINT_PTR kTimerId = 5;
    static constexpr UINT kTimerPeriod = 500;

    CAdvancedLoopSettingsView();
    ~CAdvancedLoopSettingsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnRevert() override;
    void OnCloseView() override;
    void OnApply() override;
    bool IsControlEnabled(int controlId) override;
    void DoDataExchange(CDataExchange* pDX) override;

    bool IsTimerRunning() const { return m_timer != 0; }
    bool IsChanged() const { return m_changed; }

    // ---- message handlers ----
    void OnVelocityEnabled() { OnEnabledClicked(false); }
    void OnPositionEnabled() { OnEnabledClicked(true); }
    void OnSetFocusDecayEdit();
    void OnKillFocusVelocityRate() { ApplyRate(false); }
    void OnKillFocusPositionRate() { ApplyRate(true); }
    void OnKillFocusVelocityWindow() { ApplyWindow(false); }
    void OnKillFocusPositionWindow() { ApplyWindow(true); }
    void OnTimer(UINT_PTR nIDEvent);

private:
    void ShowValues();
    void ShowValue(int editId, int cls, int code, double factor, const char* format);
    void ApplyRate(bool position);
    void ApplyWindow(bool position);
    void OnEnabledClicked(bool position);
    void EnableGroupControls(bool position, bool enable);
    void MarkChanged();
    void StopTimer();
    bool Entered(int editId, double& value);

    int m_velocityUsed = 0;
    int m_positionUsed = 0;
    UINT_PTR m_timer = 0;
    bool m_changed = false;
    bool m_pollFailed = false;
    std::unique_ptr<qvx_drive::VelocityLoopSettings> m_savedVelocityLoop;
    std::unique_ptr<qvx_drive::PositionLoopSettings> m_savedPositionLoop;
    double m_savedVelocityWindow = 0.0;
    double m_savedPositionWindow = 0.0;
    std::string m_remembered;
};
