#pragma once

// The "Velocity Feedback Filters" view (template 855): the frequency of the
// velocity feedback low-pass filter of gain set 0 (or "All Pass") and the
// low speed smoothing, each with an edit and a slider, written to the drive
// at once (transfer class 47). Keeping closes the view; closing without
// keeping, or revert, writes the frequency and smoothing found at opening
// back. Without write access the view follows the drive every 500 ms.

#include <memory>
#include <string>
#include <vector>

#include "app/framework/controls/QVXNumSlider.h"
#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_drive {
class VelocityLoopSettings;
}

class CLoopFilterSettingsView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CLoopFilterSettingsView)

public:
    static constexpr UINT_PTR kTimerId = 5;
    static constexpr UINT kTimerPeriod = 500;
    static constexpr int kTransferClass = 47;
    static constexpr int kSmoothingCode = 0x42000A;
    // Slider position 5001 stands for no filter.
    static constexpr int kAllPassPosition = 5001;
    static constexpr int kFrequencyLimit = 5000;
    static constexpr int kSmoothingCount = 500;

    CLoopFilterSettingsView();
    ~CLoopFilterSettingsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnApply() override;
    void OnRevert() override;
    void OnCloseView() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // values[0] = 0; values[p] the whole number of steps nearest to
    // 10^(log step + (p - 1)(log maximum - log step) / (n - 1)). A step that
    // is not positive, a maximum not above it (or not finite) or a count
    // below 2 give zeros.
    static std::vector<double> BuildSmoothingTable(double step, double maximum, int count);
    // The largest position whose value is not above x; 0 for a negative x
    // (or not a number), the last for x at or above the last value.
    static int SmoothingPositionOf(const std::vector<double>& table, double x);

    bool IsChanged() const { return m_changed; }
    bool IsTimerRunning() const { return m_timer != 0; }

    // ---- message handlers ----
    void OnEditSetFocus();
    void OnKillFocusFrequency();
    void OnKillFocusSmoothing();
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnTimer(UINT_PTR nIDEvent);

private:
    qvx_drive::VelocityLoopSettings* Edited();
    void UpdateControls();
    void ShowFilterFrequency();
    void ShowSmoothing();
    bool IsEditedNumber(int editId, double& value);
    void Write();
    void MarkChanged();
    void StopTimer();

    CQVXNumSlider m_frequencySlider;
    CQVXNumSlider m_smoothingSlider;
    std::vector<double> m_smoothingTable;
    // Where the values last put the sliders.
    int m_frequencyPosition = 0;
    int m_smoothingPosition = 0;
    std::unique_ptr<qvx_drive::VelocityLoopSettings> m_snapshot;
    double m_savedSmoothing = 0.0;
    bool m_changed = false;
    std::string m_remembered;
    UINT_PTR m_timer = 0;
    bool m_pollFailed = false;
};
