#pragma once
// The oscilloscope window: the plot, the list of plotted channels with their
// swatches, the buttons that add, change and remove a channel's signal, the
// presets button, the scope settings page and the waveform generator page.
// The settings page reaches the window as its IScopeSettingsHost.
// It builds the signal table and the signal menus from the connected drive,
// rebuilds the channels of the last scope settings, and hosts the capture
// engine (ScopeCapture), whose blocks it draws on its own thread.
//
// Threads: the capture thread calls only the host methods marked "any
// thread"; they read atomic mirrors of the page's trigger mode and
// acquisition range, or post a message to the window (a message posted after
// the window is gone is dropped by the window layer). Everything else runs on
// the user-interface thread. Closing the window always stops and joins the
// capture thread, also off-line.
//
// A failed server call in a handler or a timer is caught there and reported
// once; the scope stays usable.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/framework/editing/QVXFormView.h"
#include "app/scope/ChannelListCtrl.h"
#include "app/scope/ScopeCapture.h"
#include "app/scope/ScopeSettingsHost.h"
#include "app/scope/ScopeSignalTable.h"
#include "app/scope/SignalMenuButton.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MFCMenuButton.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PlotX.h"

class CScopeSettingsPage;
class CWaveFormGeneratorPage;

class CGraphDisplay : public CQVXFormView, public kv_scope::IScopeCaptureHost, public IScopeSettingsHost {
    DECLARE_DYNCREATE(CGraphDisplay)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kAdvancedMenuCommand = 0x8000;
    static constexpr UINT kBasicMenuCommand = 0x4000;
    static constexpr UINT kHelpTopic = 700;
    // Messages the capture thread posts.
    static constexpr UINT WM_SCOPE_BLOCK = WM_APP + 0x107;
    static constexpr UINT WM_SCOPE_RUN_STATE = WM_APP + 0x108;
    static constexpr UINT WM_SCOPE_FAILED = WM_APP + 0x109;
    static constexpr const char* kCloseQuestion =
        "Changes have not been applied and will be lost if the window is closed.  Do you want to continue?.";

    CGraphDisplay();
    ~CGraphDisplay() override;

    // ---- the window ----
    void InitView() override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    void Refresh() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Narrower than its template the view narrows the plot, the channel
    // list and the button row under it; the pages keep their size beside
    // them.
    CSize GetMinimumFormSize() const override;
    // The scope applies every change at once: nothing waits for Apply.
    bool TracksApplyState() override { return false; }

    // ---- set-up ----
    void InitializeScope();
    void RebuildChannels();
    void BuildSignalTable();
    void UpdateSignalAvailability();
    void BuildSignalMenus();
    void DestroySignalMenus();
    void InsertSignalMenuItems();
    void BuildQuickSignalMenu();
    void CheckSignalMenuItem(int id);
    void UncheckSignalMenuItem(int id);
    void CreateSettingsPage();
    void CreateWaveformPage();
    void DrawGraticule();

    // ---- channels ----
    void SelectChannel(ScopeChannel* channel);
    // Throws when a torque cannot be converted (the torque constant is
    // unknown): then nothing is sent.
    double ToDriveUnits(double value, int unitKind) override;
    void AddSignal(int id);
    void ChangeSignal(int id);
    void ApplyPreset(int slot, UINT command);

    // ---- IScopeSettingsHost (for the settings page) ----
    CiPlotX& Plot() override { return m_plot; }
    CChannelListCtrl& ChannelList() override { return m_list; }
    int SelectedIndex() const override { return m_selectedIndex; }
    ScopeChannel* SelectedChannel() const override { return m_selected; }
    void QueueCommand(uint32_t code) override { m_capture->QueueCommand(code); }
    bool Initialised() const override { return m_capture->Initialised(); }
    void ApplyChannelsToDrive() override { m_capture->ApplyChannelsToDrive(); }
    void ApplyTriggerMode() override { m_capture->ApplyTriggerMode(); }
    void PulseCaptureGate() override { m_capture->PressRun(); }
    void SetRunButton(kv_scope::RunButton shown) override { m_capture->SetRunButton(shown); }
    void ResetRollPosition() override;
    void UpdateTriggerLevelDisplay() override;
    // Labels the axes so that a reading needs no arithmetic: the vertical
    // one in the selected channel's unit at its scale and offset, the
    // horizontal one in the time base's unit. `shown`: the channel being
    // selected (the selected one when none is given).
    void UpdateAxisLabels(const ScopeChannel* shown = nullptr);
    // The page's trigger mode and acquisition range for the capture thread.
    void MirrorPageSettings() override;
    IPellix& Server() override;
    bool HasServer() const override { return m_pellix != nullptr; }
    bool IsEngineeringMode() override;

    CScopeSettingsPage* SettingsPage() const { return m_page.get(); }
    CWaveFormGeneratorPage* WaveformPage() const { return m_waveform.get(); }
    kv_scope::ScopeCapture& Capture() { return *m_capture; }
    void UpdateTriggerLevelFromMarker();
    void SetTriggerLevel(int argument);
    void LoadWaveformPage();
    void TurnOffWaveformPage();
    void RefreshSettingsPage();

    // ---- what the menus and buttons hold (for the tests) ----
    CMenu* AdvancedMenu() const { return m_advanced.get(); }
    CMenu* QuickMenu() const { return m_quick.get(); }
    CMenu* PresetsMenu() const { return m_presetsMenu.get(); }
    bool MenuStyleQuick() const { return m_menuStyle == 1; }
    bool ShowsOffline() const { return m_offline; }
    // Draws the block waiting in the engine, if any; answers the rows drawn.
    int DrawPostedBlock();
    CRect MenuButtonRect() const { return m_buttonRect; }

    // ---- message map ----
    void OnAddSignalButton();
    void OnChangeSignalButton();
    void OnRemoveSignalButton();
    void OnPresetsButton();
    void OnDataCapture();
    void OnChannelListItemChanged(NMHDR* header, LRESULT* result);
    void OnChannelListKillFocus(NMHDR* header, LRESULT* result);
    void OnPlotLimitGrabbed(NMHDR* header, LRESULT* result);
    void OnPlotLimitMoved(NMHDR* header, LRESULT* result);
    void OnPlotLimitChanged(NMHDR* header, LRESULT* result);
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    LRESULT OnScopeBlock(WPARAM wParam, LPARAM lParam);
    LRESULT OnScopeRunState(WPARAM wParam, LPARAM lParam);
    LRESULT OnScopeFailed(WPARAM wParam, LPARAM lParam);

    // ---- IScopeCaptureHost ----
    int32_t TriggerMode() override { return m_modeMirror.load(); }
    int32_t AcquisitionRange() override { return m_rangeMirror.load(); }
    void RunStateChanged() override;
    void PlotBlockPosted() override;
    void CaptureFailed(const std::string& text) override;
    int32_t Slope() override;
    int32_t TriggerPosition() override;
    kv_scope::ScopePageValues PageValues() override;
    void SetPlotChannels(const std::vector<COLORREF>& colours) override;
    void ClearPlot() override;
    void ShowOffline(bool shown) override;
    void ShowMessage(const std::string& text) override;
    std::optional<std::string> AskCaptureFile(const std::string& filter, const std::string& extension) override;
    void SetCaptureButtonText(const std::string& text) override;
    std::string CompanyName() override;
    CUserUnitsTranslation* UserUnits() override;
    int32_t StartTimer(int32_t id, int32_t milliseconds) override;
    void KillTimer(int32_t id) override;

protected:
    void LayoutForRoom(const CSize& size) override;

private:
    // Runs a handler's body; a failure is reported once until a body
    // succeeds again.
    void Guarded(const char* where, const std::function<void()>& body);
    kv_scope::ScopeDrive Drive();
    void OpenSignalMenu();
    void ShowSelectedInPage(ScopeChannel& channel, const char* divSuffix);
    void SelectRow(int row);
    void ResumeAfterAdding();
    // A channel just added (by the menus or a preset): the page, the drive
    // and the menus follow, and it becomes the selected channel.
    void ShowAddedChannel(int id, ScopeChannel& channel);
    void EnableChannelButtons(bool enable);
    void EnableAddButton();
    void SetButtonLooks();
    int32_t MotorType();
    CMenu* NewSubmenu(uint32_t category);

    CComPtr<IPellix> m_pellix;
    CiPlotX m_plot;
    CChannelListCtrl m_list;
    CImageList m_swatches;
    CMFCButton m_remove;
    CSignalMenuButton m_add;
    CSignalMenuButton m_change;
    CMFCMenuButton m_presets;
    std::unique_ptr<CScopeSettingsPage> m_page;
    std::unique_ptr<CWaveFormGeneratorPage> m_waveform;
    std::unique_ptr<kv_scope::ScopeCapture> m_capture;
    std::unique_ptr<CMenu> m_advanced;
    std::unique_ptr<CMenu> m_quick;
    // The category submenus by category bit (owned by the advanced menu).
    std::array<CMenu*, 16> m_submenus{};
    std::unique_ptr<CMenu> m_presetsMenu;
    uint8_t m_menuStyle = 1;
    CRect m_buttonRect;
    // The button whose signal menu is open (0: none): a command that comes
    // from the menu acts for it, any other changes nothing.
    int m_menuOwner = 0;
    bool m_interfaceInputs = false;
    int m_selectedIndex = 0;
    ScopeChannel m_emptyChannel;
    ScopeChannel* m_selected = &m_emptyChannel;
    kv_scope::ScopeUnitLabels m_labels;
    bool m_setupDone = false;
    double m_markerPosition = 0.0;
    bool m_offline = false;
    int m_offlineAnnotation = -1;
    int m_graticuleAnnotations = 0;
    std::atomic<int32_t> m_modeMirror{0};
    std::atomic<int32_t> m_rangeMirror{0};
    std::atomic<bool> m_blockPosted{false};
    bool m_faultShown = false;
    bool m_connectionTimerFailing = false;
    bool m_offsetsTimerFailing = false;
    std::mutex m_failureLock;
    std::string m_failure;
    std::string m_captureButtonText = "Data Capture";
};
