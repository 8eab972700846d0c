#pragma once
// The scope settings page beside the plot: the time per division, the
// selected channel's vertical scale and offset, the horizontal trigger
// position, the trigger source, level, slope and mode, the run button of
// single captures and three cursor measurements. It writes the time base and
// the trigger to the drive's cache and has the view queue the matching
// commands for the capture thread (the view is the page's
// IScopeSettingsHost); it changes the selected channel's scale
// and offset through the channel list and never owns a channel.
//
// Everything runs on the user-interface thread; the capture thread reads
// only the trigger mode and the acquisition range, through the view's
// mirrors of them. A failed server call raises the program's COM error; the
// handlers catch it and report it once, and the page stays usable.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/scope/ScopeChannel.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"

class IScopeSettingsHost;
struct NMHDR;

class CScopeSettingsPage : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    // The time bases: the shown text, the number in it and the divider
    // written to the drive (the time per division over 500 us, minus one).
    struct TimeBase {
        const char* text;
        uint16_t count;
        uint16_t divider;
    };
    static const TimeBase kTimeBases[12];
    // The first of the four time bases of Roll.
    static constexpr int kRollFirstTimeBase = 8;
    static constexpr UINT kAdvancedMenuCommand = 8192;
    static constexpr UINT kBasicMenuCommand = 4096;

    CScopeSettingsPage();
    ~CScopeSettingsPage() override;

    // ---- what the view and the presets call ----
    void RestoreSettings();
    void ApplyTriggerSource();
    void ChangeAcquisitionRange(int previousRange);
    bool UpdateAcquisitionRangeFromMode();
    void FillTimeBases();
    void AddMeasureChannel(const std::string& text);
    void ForgetMeasureChannel(int position);
    void TrimMeasureChannels(int position);
    void UpdateTimeMeasurement();
    void UpdateValueMeasurement1();
    void UpdateValueMeasurement2();
    void SetScaleText(const std::string& text);
    void SetOffsetUnitText(const std::string& text);
    void SetOffsetValue(double value);
    void SetLevelUnitText(const std::string& text);
    void GetLevelText(std::string& text) const { text = m_levelText; }
    void SetLevelText(const std::string& text);
    void ShowRunButtonStopped();
    void ShowRunButtonRun();
    std::string GetRunButtonText() const;
    void SetRunButtonText(const std::string& text);
    void BuildSourceMenus();
    // Before the channels go: the trigger channel becomes the page's copy of
    // the source's defaults, and both value measurements go back to "Off"
    // with only "Off" left in their lists.
    void DetachChannels();

    // ---- handlers ----
    void OnTimeBaseChange();
    void OnModeChange();
    void OnSlopeChange();
    void OnRunButton();
    void OnSourceButton();
    void OnLevelKillFocus();
    void OnOffsetKillFocus();
    void OnTimeMeasureCheck();
    void OnMeasureChannel1Change();
    void OnMeasureChannel2Change();
    // The spins' steps (negative: the up arrow).
    void StepLevel(int delta);
    void StepOffset(int delta);
    void StepScale(int delta);
    void StepHorizontalLocation(int delta);

    // ---- state ----
    int32_t TriggerSourceId() const { return m_triggerSourceId; }
    void SetTriggerSourceId(int32_t id) { m_triggerSourceId = id; }
    ScopeChannel* TriggerChannel() const { return m_triggerChannel; }
    double Level() const { return m_level; }
    void SetLevel(double level) { m_level = level; }
    double OffsetValue() const { return m_offsetValue; }
    int32_t TimeBaseDivider() const { return m_timeBaseDivider; }
    int32_t TimeBaseCount() const { return m_timeBaseCount; }
    const std::string& TimeUnit() const { return m_timeUnit; }
    int32_t AcquisitionRange() const { return m_acquisitionRange; }
    void SetAcquisitionRange(int32_t range);
    int32_t TriggerMode() const { return m_triggerMode; }
    void SetTriggerMode(int32_t mode);
    int SlopeIndex() const { return m_slopeIndex; }
    void SetSlopeIndex(int index) { m_slopeIndex = index; }
    int TimeBaseIndex() const { return m_timeBaseIndex; }
    void SetTimeBaseIndex(int index) { m_timeBaseIndex = index; }
    bool QuickMenu() const { return m_quickMenu; }
    CMenu* AdvancedMenu() const { return m_advanced.get(); }
    CMenu* QuickSourceMenu() const { return m_quick.get(); }
    ScopeChannel* MeasureChannel(int which) const { return which == 1 ? m_measure1 : m_measure2; }
    bool IsInitialised() const { return m_initialised; }
    // The trigger position in percent of the screen, shared by every page.
    static int32_t& TriggerPosition();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A child page does not end on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}

    // ---- spin notifications ----
    void OnLevelSpin(NMHDR* header, LRESULT* result);
    void OnOffsetSpin(NMHDR* header, LRESULT* result);
    void OnScaleSpin(NMHDR* header, LRESULT* result);
    void OnHorizontalLocationSpin(NMHDR* header, LRESULT* result);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    template <class F>
    void Guarded(F&& body);
    void OpenSourceMenu();
    void SetMeasureCursors(int limit, bool on);
    void ChooseMeasureChannel(int which);
    void ShowMeasurement(int which);
    bool ReadLevelText(double& value);
    void ShowLevel(double levelInStep);
    void ShowHorizontalLocation();

    // The window that holds the page.
    IScopeSettingsHost* m_host = nullptr;
    int32_t m_triggerSourceId = 10;
    ScopeChannel m_triggerChannelCopy;
    ScopeChannel* m_triggerChannel = &m_triggerChannelCopy;
    double m_level = 0.0;
    double m_offsetValue = 0.0;
    int32_t m_timeBaseDivider = 0;
    int32_t m_timeBaseCount = 50;
    std::string m_timeUnit;
    int m_timeMeasureOn = 0;
    int32_t m_acquisitionRange = -1;
    int32_t m_triggerMode = -1;
    int m_slopeIndex = 0;
    int m_timeBaseIndex = 0;
    ScopeChannel* m_measure1 = nullptr;
    ScopeChannel* m_measure2 = nullptr;
    bool m_quickMenu = true;
    bool m_restored = false;
    bool m_initialised = false;
    std::map<int32_t, char> m_timeUnitPrefixes;
    std::string m_scaleText;
    std::string m_offsetUnitText;
    std::string m_levelText;
    std::string m_levelUnitText;
    std::string m_horizontalText;
    std::string m_timeText;
    std::string m_measure1Text;
    std::string m_measure2Text;
    std::unique_ptr<CMenu> m_advanced;
    std::unique_ptr<CMenu> m_quick;
    // Set while a source menu opened by the source button is up.
    bool m_sourcePushed = false;
    bool m_faultShown = false;
};
