#pragma once

// The position loop pane of a gain set (template 149): Kp, Ki, Kd, Vff and
// Aff with edits and logarithmic sliders, written to the drive at once by
// the adopted `PositionLoopEditor`; the preset position, written as it is
// entered, and "Set", which pulses the drive's preset bit so that the drive
// takes the preset; the measured and target positions from a
// `PositionStatusPublisher` (owned), refreshed on every tick of the view.

#include <memory>

#include "app/editors/LogScaleTable.h"
#include "app/framework/controls/QVXNumSlider.h"
#include "app/framework/editing/QVXEditPane.h"

class PositionLoopEditor;
class PositionStatusPublisher;

class PositionLoop : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 149;
    static constexpr int kGainCount = 5;
    // Bit 3 of the drive control word: the drive takes the preset position.
    static constexpr int kPresetBitCode = 0x130003;
    static constexpr int kSetPauseMs = 100;

    explicit PositionLoop(CWnd* parent);
    ~PositionLoop() override;

    int GetTemplateId() override { return kTemplateId; }
    void ShowData() override { RefreshPane(); }
    bool IsControlEnabled(int controlId) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The pane owns the publisher.
    void SetStatusPublisher(PositionStatusPublisher* publisher);
    PositionStatusPublisher* GetStatusPublisher() const { return m_publisher.get(); }

    void RefreshPane();
    // The view's poll: a disabled pane takes the drive's gains and preset;
    // the positions are shown in any case.
    void OnTimerTick();
    void RevertEdits();

    // ---- message handlers ----
    void OnKillFocusKp() { OnKillFocusGain(0); }
    void OnKillFocusKi() { OnKillFocusGain(1); }
    void OnKillFocusKd() { OnKillFocusGain(2); }
    void OnKillFocusVff() { OnKillFocusGain(3); }
    void OnKillFocusAff() { OnKillFocusGain(4); }
    void OnKillFocusPreset();
    void OnSetPosition();
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);

private:
    PositionLoopEditor* Editor() const;
    void ConfigureAndShow();
    void ShowGain(int index);
    void ShowPreset();
    void ShowPositionStatus();
    void OnKillFocusGain(int index);
    void NotifyChanged(bool changed);

    CQVXNumSlider m_sliders[kGainCount];
    LogScaleTable m_tables[kGainCount];
    int m_shownPosition[kGainCount] = {0, 0, 0, 0, 0};
    int m_count = 500;
    std::unique_ptr<PositionStatusPublisher> m_publisher;
    // "Set" runs one sequence at a time (a box shown during it runs a
    // message loop).
    bool m_setting = false;
};
