#pragma once

// The "Current Loop Gains" view of an induction motor (template 628): the
// torque loop's group of the plain view, the same group for the flux loop,
// each with its own tuning method, and the field-weakening threshold speed
// as a whole number in the drive's velocity unit with a linear slider.
// Every change is written to the drive at once; Apply keeps the values,
// revert (and closing without Apply) writes back all five settings the drive
// held when the view first loaded them and refreshes the other views.

#include <memory>
#include <string>

#include "app/framework/controls/QVXNumSlider.h"
#include "app/framework/editing/QVXSetupView.h"
#include "app/loops/CurrentLoopGroup.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_drive {
class CurrentLoopSettings;
}

class CCurrentLoopFluxView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CCurrentLoopFluxView)

public:
    static constexpr UINT_PTR kTimerId = 60;
    static constexpr UINT kTimerPeriod = 500;
    static constexpr int kSliderCount = 500;

    CCurrentLoopFluxView();
    ~CCurrentLoopFluxView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnApply() override;
    void OnRevert() override;
    void OnCloseView() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CurrentLoopEditor* GetTorqueEditor() const { return m_torque.Editor(); }
    CurrentLoopEditor* GetFluxEditor() const { return m_flux.Editor(); }
    const qvx_drive::CurrentLoopSettings* GetSavedSettings() const { return m_saved.get(); }
    bool IsDriveChanged() const { return m_driveChanged; }
    bool IsTimerRunning() const { return m_timer != 0; }

    // ---- message handlers ----
    void OnTorqueMethodChange();
    void OnFluxMethodChange();
    void OnEditSetFocus();
    void OnTorqueGainKillFocus();
    void OnTorqueLagKillFocus();
    void OnFluxGainKillFocus();
    void OnFluxLagKillFocus();
    void OnFieldWeakeningKillFocus();
    void OnTorqueCalculate();
    void OnFluxCalculate();
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnTimer(UINT_PTR nIDEvent);

private:
    void ChangeMethod(CurrentLoopGroup& group, int& lastMethod);
    void ApplyTypedValue(CurrentLoopGroup& group, int field, const char* failure);
    void ApplyFieldWeakening();
    void Calculate(CurrentLoopGroup& group, const char* failure);
    void SetUpFieldWeakening();
    void ShowFieldWeakening();
    void RememberFocusedText();
    void MarkDriveChanged();
    void StopTimer();

    CurrentLoopGroup m_torque;
    CurrentLoopGroup m_flux;
    std::unique_ptr<qvx_drive::CurrentLoopSettings> m_saved;
    CQVXNumSlider m_fieldWeakeningSlider;
    // Where the field-weakening slider was last put.
    int m_fieldWeakeningPosition = 0;
    int m_sliderCount = kSliderCount;
    UINT_PTR m_timer = 0;
    bool m_driveChanged = false;
    bool m_pollFailed = false;
    std::string m_remembered;
};
