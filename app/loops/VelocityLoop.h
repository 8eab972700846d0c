#pragma once

// The velocity loop pane of a gain set (template 147): Kp, Ki, Kd and Aff,
// each with an edit and a logarithmic slider; every accepted value is
// written to the drive at once by its editor (`VelocityLoopEditor`, adopted).
// While the pane is disabled (no write access) the view's timer refreshes
// it from the drive.

#include "app/editors/LogScaleTable.h"
#include "app/framework/controls/QVXNumSlider.h"
#include "app/framework/editing/QVXEditPane.h"

class VelocityLoopEditor;

class VelocityLoop : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 147;
    static constexpr int kGainCount = 4;

    explicit VelocityLoop(CWnd* parent);
    ~VelocityLoop() override;

    int GetTemplateId() override { return kTemplateId; }
    // Refresh: the sliders configured and the gains shown.
    void ShowData() override { RefreshPane(); }
    bool IsControlEnabled(int controlId) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void RefreshPane();
    // The view's poll: a disabled pane takes the drive's values.
    void OnTimerTick();
    // The view's revert: an enabled pane writes its snapshot back.
    void RevertEdits();

    // ---- message handlers ----
    void OnKillFocusKp() { OnKillFocusGain(0); }
    void OnKillFocusKi() { OnKillFocusGain(1); }
    void OnKillFocusKd() { OnKillFocusGain(2); }
    void OnKillFocusAff() { OnKillFocusGain(3); }
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);

private:
    VelocityLoopEditor* Editor() const;
    void ConfigureAndShow();
    void ShowGain(int index);
    void OnKillFocusGain(int index);
    void NotifyChanged(bool changed);

    CQVXNumSlider m_sliders[kGainCount];
    LogScaleTable m_tables[kGainCount];
    // Where ShowGain last put each slider.
    int m_shownPosition[kGainCount] = {0, 0, 0, 0};
    int m_count = 500;
};
