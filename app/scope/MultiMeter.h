#pragma once

// The multimeter: one live drive signal on a large seven-segment display
// with its unit, and the minimum and maximum seen since their last reset on
// two smaller ones. The user picks the signal from a popup menu of
// categories, built from the connected drive's capabilities at every update
// of the view. Values are shown scaled by a fixed decade or scaled
// automatically.
//
// Two window timers poll the server's cache: every 250 ms the chosen
// signal's value (and a read of it for the next tick), every second the
// offset some analog inputs add. They run only while a drive is connected:
// the first tick that finds none stops both, and only the next refresh starts
// them again. A server call that fails in a tick is reported once per run of
// failures; the timers keep running. The multimeter writes nothing to the
// drive.
//
// The scale, the automatic-scaling choice and the last chosen signal are
// shared by every multimeter view of the process and outlive each of them.

#include <array>
#include <memory>
#include <string>

#include "app/framework/editing/QVXFormView.h"
#include "app/scope/MultimeterSignals.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SevenSegmentDisplay.h"

class CMultiMeter : public CQVXFormView {
    DECLARE_DYNCREATE(CMultiMeter)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT_PTR kValueTimer = 220;
    static constexpr UINT kValuePeriodMs = 250;
    static constexpr UINT_PTR kOffsetTimer = 221;
    static constexpr UINT kOffsetPeriodMs = 1000;

    // What every multimeter view of the process shares.
    struct SharedState {
        double scaleDivisor = 1.0;
        // 0 mega, 1 kilo, 2 one, 3 milli, 4 micro.
        int chosenScale = 2;
        int autoScaling = 1;
        UINT lastSignal = 0;
    };
    static SharedState& Shared();

    CMultiMeter();
    ~CMultiMeter() override;

    void InitView() override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Stops the timers, builds the catalog and the menu again, chooses the
    // last chosen signal again and starts the timers while a drive is
    // connected.
    void Refresh() override;
    // Chooses the catalog's entry; an id the catalog lacks changes nothing.
    void SelectSignal(UINT id);
    void ResetDisplay();
    // The label of the chosen scale.
    std::string GetScaleLabel() const;

    // ---- message map ----
    void OnChangeSignal();
    void OnTimer(UINT_PTR nIDEvent);
    void OnClose();
    void OnResetMinimum();
    void OnResetMaximum();
    void OnSize(UINT nType, int cx, int cy);
    void OnScale(UINT nID);
    void OnAutoScaling();
    void OnHelp();

    // ---- what the view holds ----
    const kv_scope::MultimeterCatalog& Catalog() const { return m_catalog; }
    // The category popup menu, null before the first refresh.
    CMenu* SignalMenu() const { return m_menu.get(); }
    CSevenSegmentDisplay& ValueDisplay() { return m_valueDisplay; }
    CSevenSegmentDisplay& MinimumDisplay() { return m_minimumDisplay; }
    CSevenSegmentDisplay& MaximumDisplay() { return m_maximumDisplay; }
    int32_t ChosenCode() const { return m_code; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    bool IsTimerRunning(UINT_PTR id) const { return (id == kValueTimer ? m_valueTimer : m_offsetTimer) != 0; }

private:
    void CreateDisplays();
    void StopTimers();
    void BuildCatalogAndMenu();
    void EnableScaleButtons(bool enable);
    // Runs one tick's work; a failure is reported once per run of failures
    // of that timer.
    void RunTick(UINT_PTR id, void (CMultiMeter::*work)());
    void ValueTick();
    void OffsetTick();
    bool IsConnected();
    double ReadValue(int32_t code, bool asDouble);
    double Convert(double value) const;

    kv_scope::MultimeterCatalog m_catalog;
    std::unique_ptr<CMenu> m_menu;

    // The chosen signal.
    int32_t m_code = 0;
    std::string m_name;
    std::string m_unit;
    bool m_readAsDouble = false;
    int m_conversion = 0;
    double m_scale = 1.0;
    double m_divisorAfterConversion = 1.0;

    int32_t m_offsetCode = 0;
    double m_offset = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    bool m_resetMinimum = false;
    bool m_resetMaximum = false;
    int m_settling = 0;
    UINT_PTR m_valueTimer = 0;
    UINT_PTR m_offsetTimer = 0;
    bool m_valueFailing = false;
    bool m_offsetFailing = false;
    bool m_pwmInput = false;
    bool m_firstSized = false;

    std::string m_valueUnit;
    std::string m_minimumUnit;
    std::string m_maximumUnit;
    std::array<std::string, 5> m_scaleLabels;

    CSevenSegmentDisplay m_valueDisplay;
    CSevenSegmentDisplay m_maximumDisplay;
    CSevenSegmentDisplay m_minimumDisplay;
};
