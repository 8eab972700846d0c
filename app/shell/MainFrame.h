#pragma once
// The program's one main window and the hub of its drive commands: the tabbed
// document area with a menu bar, three toolbars (Standard, Configuration,
// Command), a status bar, the caption bar, the System Browser, the group of
// three status panes, the help bar and the Motion Panel. It routes the
// commands of menus, toolbars and System Browser nodes, decides when each
// item is enabled and checked (FrameUpdateRules), turns nodes into views
// (ViewOpeners) and gives the application its services for opening views.
//
// The Drive Status pane is CStatus; the Critical Event Activity and Event
// Counters panes are the fault log forms (app/config). The Motion Panel is
// CMotionPanel (app/motion).
// The status timers, the status bar's drive panes and the disable hot key are
// in MainFrameStatus.cpp and MainFrameHotKey.cpp; the connection flows in
// MainFrameConnection.cpp; the drive commands and the save question of
// unapplied changes in MainFrameCommands.cpp.

#include <QObject>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/config/FaultLogActivityForm.h"
#include "app/config/FaultLogCounterForm.h"
#include "app/framework/controls/DriveDataUser.h"
#include "app/motion/MotionPanel.h"
#include "app/shell/CaptionBar.h"
#include "app/shell/DynamicHelpViewBar.h"
#include "app/shell/FrameUpdateRules.h"
#include "app/shell/HotKeyRelay.h"
#include "app/shell/MainFrameServices.h"
#include "app/shell/OutlookBar.h"
#include "app/shell/Status.h"
#include "app/shell/X11HotKey.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

class CCmdUI;
class CDialog;
class CDocument;
class CGraphDisplay;
class CKavelin300App;
class CSystemBrowserNavTree;
class ISystemBrowserSource;
class CTreeCtrl;
class CView;
namespace qvx_drive {
class EventSettings;
class EventActionSettings;
}  // namespace qvx_drive

class CMainFrame : public CMDIFrameWndEx, public IMainFrameServices, public CDriveDataUser {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kResourceId = 128;
    static constexpr UINT kConnectCommand = 32782;
    static constexpr UINT kMenuBarId = 59398;
    static constexpr UINT kStatusBarId = 59393;
    static constexpr UINT kSystemBrowserId = 32842;
    static constexpr UINT kTreeId = 3358;
    static constexpr UINT kCaptionBarId = 32880;
    static constexpr UINT kDriveStatusId = 32887;
    static constexpr UINT kCriticalEventsId = 32888;
    static constexpr UINT kEventCountersId = 32889;
    static constexpr UINT kHelpBarId = 32886;
    static constexpr UINT kMotionPanelId = 32961;
    static constexpr UINT kStatusTextTimer = 170;
    static constexpr UINT kDriveStatusTimer = 180;
    static constexpr UINT kDriveStateTimer = 190;
    static constexpr UINT kDefaultLook = 32928;

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL DestroyWindow() override;
    BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args) override;
    BOOL OnShowMDITabContextMenu(CPoint point, DWORD dwAllowedItems, BOOL bTabDrop) override;
    BOOL OnShowPopupMenu(CMenu* pMenuPopup) override;
    // A prompt (a menu's or a button's) in the message pane; when it goes, a
    // disable key that is not relayed is said again at once.
    void SetMessageText(const std::string& text) override;

    // ---- parts ----
    CCaptionBar* GetCaptionBar() { return m_wndCaptionBar.GetWidget() ? &m_wndCaptionBar : nullptr; }
    CDynamicHelpViewBar* GetHelpBar() override { return m_wndHelpBar.GetSafeHwnd() ? &m_wndHelpBar : nullptr; }
    CMenuBar& GetMenuBar() { return m_wndMenuBar; }
    CToolBar& GetStandardBar() { return m_wndStandardBar; }
    CToolBar& GetConfigurationBar() { return m_wndConfigurationBar; }
    CToolBar& GetCommandBar() { return m_wndCommandBar; }
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    COutlookBar& GetSystemBrowser() { return m_wndSystemBrowser; }
    CSystemBrowserNavTree* GetSystemBrowserTree() { return m_pTree.get(); }
    CStatus& GetDriveStatusPane() { return m_wndDriveStatus; }
    CFaultLogActivityForm& GetCriticalEventsPane() { return m_wndCriticalEvents; }
    CFaultLogCounterForm& GetEventCountersPane() { return m_wndEventCounters; }
    CMotionPanel* GetMotionPanel() { return m_pMotionPanel.get(); }

    // ---- state ----
    int RunModal(CDialog& dialog, int helpContext);
    int GetModalHelpContext() const { return m_modalHelpContext; }
    void SetModalHelpContext(int context) { m_modalHelpContext = context; }
    void SetDriveControlAllowed(bool allowed) { m_driveControlAllowed = allowed; }
    void SetProjectReady(bool ready) { m_projectReady = ready; }
    bool IsProjectReady() const { return m_projectReady; }
    bool IsConnectedFlag() const { return m_connected; }
    // The availability flags of the Command toolbar (set by the drive polls).
    void SetCommandAvailability(bool enable, bool disable, bool stop, bool motion);
    void SetDriveEnabledFlag(bool enabled) { m_driveEnabled = enabled; }
    void SetConnectedFlag(bool connected) { m_connected = connected; }
    void SetSwitchingAllowed(bool configuration, bool gains);
    bool IsAutoApply() const { return m_autoApply; }
    // The motor view locks Auto Apply while it is open.
    void SetAutoApplyLock(bool locked) { m_autoApplyLock = locked; }
    bool IsAutoApplyLocked() const { return m_autoApplyLock; }
    bool IsMultipleViews() const { return m_multipleViews; }
    int GetTheme() const { return m_theme; }
    const std::string& GetDisableKeyText() const { return m_disableKeyText; }
    const std::string& GetRelayWarning() const { return m_relayWarning; }
    // Apply (command 1) is enabled while some open form view has pending changes.
    void UpdateApplyState(bool pending);
    bool IsApplyPending() const { return m_applyPending; }

    void ShowStartHint();
    virtual void ResetToolbarAndTree();
    void HideStatusGroup();
    // The status group widens to its tab labels and its event lists' columns
    // (up to a third of the window): after the group's layout, and whenever a
    // list's columns change.
    void FitStatusGroup();
    void FitStatusGroupLater();
    void FollowStatusListWidths();
    void ApplyLook(UINT lookId);
    void UpdateHelpMenuTexts();
    void ToggleMotionPanel();
    void ToggleStatusPanes();
    void ResetWindowLayout();
    // The toolbars' shown states and buttons and the menu animation, in the
    // profile's "MainFrame" section (MainFrameToolbars.cpp). Saving tells the
    // user when the profile could not take them; restoring takes back what
    // each toolbar can take whole and leaves the others as they start.
    void SaveToolbarState();
    void RestoreToolbarState();
    // Closes the Scope documents (true) or hides the Motion Panel and closes
    // every document (false).
    void CloseViews(bool scopeOnly);

    // ---- views ----
    // Opens the view of a document template (empty title); tests record it.
    virtual void OpenViewByTemplate(UINT templateId);
    void OnOpenScope();
    void OnOpenAutoComm();
    void SwapPdoHelpTopics(int networkKind);
    static bool IsPinnedViewName(const std::string& name) { return name == "Scope" || name == "Help"; }
    // The first window's place on a screen area with no saved placement: most
    // of the area, at least kDefaultMinimumWidth x kDefaultMinimumHeight where
    // the area allows, centred.
    static constexpr int kDefaultMinimumWidth = 1024;
    static constexpr int kDefaultMinimumHeight = 700;
    static CRect DefaultPlacement(const CRect& screen);
    // The index the indexing view selects when it opens (set by the index
    // nodes 3440 to 3455 before they open it).
    static int GetRequestedIndex() { return s_requestedIndex; }

    // ---- IMainFrameServices ----
    bool CanSwitchView() override;
    void ActivateTabGroup(bool pinned) override;
    void ArrangeTabGroups(bool onlyNewGroup) override;
    // Gives the pinned view's new group the width it needs beside the other
    // group, or takes it back into the one group where there is no room.
    void PlacePinnedGroup() override;
    void CloseOtherViews(CDocument* keep) override;
    bool IsDriveEnabled() override { return m_driveEnabled; }

    // ---- CDriveDataUser: the drive polls (timers 180 and 190) ----
    void SuspendDriveData() override;
    void ResumeDriveData(bool online) override;

    // ---- status bar and connection state ----
    // The application's re-query of the connection indicator.
    void SetConnectionState() override;
    void SetConnectionState(bool connected, bool refresh);
    // Address -1 and an empty baud text: asked of the server.
    void UpdateConnectionTexts(int address, const std::string& baud);
    void UpdateBridgeStatus();
    void UpdateMotionStatus();
    void UpdateEventActionStatus();
    // The most severe active event action of these readings in pane 281.
    void ShowEventActionStatus(const qvx_drive::EventSettings& events, const qvx_drive::EventActionSettings& actions);
    void RefreshMotionEngine();
    // Kills timer 170, 180 or 190 when it runs; other ids are ignored.
    void KillFrameTimer(UINT id);
    bool IsFrameTimerRunning(UINT id) const;
    // The four availability flags of the Command toolbar.
    bool IsEnableAvailable() const { return m_enableAvailable; }
    bool IsDisableAvailable() const { return m_disableAvailable; }
    bool IsStopAvailable() const { return m_stopAvailable; }
    bool IsMotionAvailable() const { return m_motionAvailable; }

    // ---- connection flows (MainFrameConnection.cpp) ----
    // Each throws the program's COM error on a failed IPellix call; the
    // commands and timer procedures that run them catch it.
    bool UploadProjectFromDrive(bool limited);
    bool DownloadProjectToDrive(bool write);
    // Bit 1 of the status word: the bridge is off.
    void SetDriveButtons(bool bridgeOff);
    bool CheckCommandSourceIdle(std::string& text, bool write, bool warn);
    void LeaveActiveMode();
    void ReturnControlToSource();
    static bool GetCompatibilityText(long code, std::string& text);
    // "This version of setup software does not support this firmware %s".
    void ShowFirmwareUnsupported();
    TIMERPROC GetPostConnectTimerProc() override;
    // Arms the post-connect procedure (a windowless timer, 50 ms).
    static void ArmPostConnectTimer();
    // The work of the post-connect and waveform-check timer procedures.
    void FinishConnection();
    void CheckWaveformAfterUpload();
    bool IsRs485() const { return m_rs485; }
    bool IsRs232() const { return m_rs232; }
    bool IsDriveControlAllowed() const { return m_driveControlAllowed; }

protected:
    // Steps the connection flows take from the project and drive-command
    // flows, and the dialogs they run (tests replace them).
    virtual bool SaveProjectForConnection(bool saveAs);
    virtual void BeginDriveProjectForUpload();
    virtual bool SavePendingChangesForDisconnect();
    virtual void CheckBurnBaudRateForDownload();
    virtual int RunConnectDialog();
    // The firmware download dialog; true when not cancelled or a download
    // was started.
    virtual bool RunFirmwareDownload();
    // The Scope view's generator page off and its graph off-line.
    virtual void TurnOffScope(CView& scope);

public:
    // The views' way to the same hook: TurnOffScope on an open "Scope" view;
    // false when its generator may still drive the drive (the user has been
    // told), true otherwise (also when none is open).
    bool TurnOffOpenScope();
    // TurnOffScope's work, answering as TurnOffOpenScope does.
    bool TurnOffScopeGenerator(CView& scope);
    // The scope's waveform generator alone (TurnOffScopeGenerator without
    // "Off-Line"); a fault is reported and answers false.
    bool TurnOffGenerator(CGraphDisplay& graph);
    // Leaving (exit or disconnect) halts what the program started on the
    // drive before it asks anything: the Motion Panel's operations and, with
    // exclusive access (without it the program started nothing), a program
    // the motion engine runs and the scope's waveform generator. A halt the
    // drive refuses is told by its pane or page, the engine's by the frame.
    void HaltStartedOperations();
    // The engine's state read from the drive; a program or move it runs or
    // holds paused is stopped as the sequence editor's Stop does. False
    // when a stop was needed and the drive refused it (told).
    bool HaltRunningSequence();
    static constexpr const char* kSequenceNotHalted =
        "The motion engine's sequence could not be halted. The drive may still be moving.";
    // ---- the disable hot key ----
    // Modifiers are the registration's bits (1 Alt, 2 Ctrl, 4 Shift).
    static std::string FormatHotKeyName(WORD key, BYTE modifiers);
    void RegisterDisableHotKey();
    LRESULT OnHotKey(WPARAM id, LPARAM);
    LRESULT OnHotKeyGlobal(WPARAM, LPARAM);
    void OnDisableDrive();
    void OnStopMotion();
    void OnHotKeySettings();
    void OnConfigureSoftware();
    // A press relayed by another instance, posted to this frame.
    static constexpr UINT kHotKeyGlobalMessage = WM_APP + 0x163;
    static constexpr WPARAM kRelayedPress = static_cast<WPARAM>(-1);
    static constexpr UINT kHotKeyId = 0xC0DE;
    // The system's registration of the key (the X server's grab, or a shortcut
    // of the program's windows); tests replace it.
    virtual bool RegisterSystemHotKey(UINT modifiers, UINT key);
    virtual void UnregisterSystemHotKey();
    // Tells the other running instances of the program about a press.
    virtual void RelayHotKeyPress();
    // Listens for the presses of the other instances.
    void StartHotKeyRelay();

    // ---- drive commands and unapplied changes (MainFrameCommands.cpp) ----
    // Each command reports a failing server call once and ends there.
    void OnEnableDrive();
    // 0 to go on with the enable, 1 when cancelled or the position read was
    // not confirmed.
    int PrepareEnable();
    void PulseEnableLatch();
    void OnMotionReady();
    void OnSwitchConfiguration();
    void OnSwitchGains();
    void OnStore() { StoreToDrive(false); }
    // True when the store was sent.
    bool StoreToDrive(bool silent);
    void OnRestore();
    void OnFirmwareDownload();
    void CheckBurnBaudRate();
    // False when the user cancelled.
    bool SavePendingChanges(bool ask, bool closeViews);
    int RunSaveDialog(const std::string& name, bool showChangeList, bool projectOption, bool hideList,
                      bool storeOption);
    void SaveAndStore(bool saveProject, bool store);
    std::vector<std::string> ListFormViewDocuments();
    void OnClose();
    bool GetSaveProjectAnswer() const { return m_saveProjectAnswer; }
    bool GetStoreAnswer() const { return m_storeAnswer; }
    bool GetKeepAnswer() const { return m_keepAnswer; }
    int GetSaveDialogResult() const { return m_saveDialogResult; }
    bool IsStoreDone() const { return m_storeDone; }

    // ---- F1 ----
    void OnHelp();
    // The window that holds the keyboard focus (tests name one).
    virtual CWnd* FocusWindow();
    // Shows a help topic through the application.
    virtual void ShowHelpTopic(UINT topic);

    // ---- the rules ----
    // Whether one condition of the update rules holds for item `id` now.
    virtual bool RuleCondition(frame_rules::Condition condition, UINT id);
    // The motion engine item (32974): enabled and checked.
    frame_rules::ItemState MotionEngineRule();

    // ---- model readings of the view openers (the edited model) ----
    virtual int EditedNetworkKind();
    virtual int EditedMotorDynamicsKind();
    virtual bool LacksFeature11();

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    // The program's reporter of faults inside handlers: one message box.
    virtual void InstallFaultReporter();
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    void OnInitMenu(CMenu* pMenu);
    LRESULT OnReportFromDrive(WPARAM, LPARAM);
    void OnUpdateRule(CCmdUI* pCmdUI);
    void OnUpdateMotionEngine(CCmdUI* pCmdUI);
    void OnUpdateHelp(CCmdUI* pCmdUI);

    void OnAutoApply();
    void OnMotionEngineMode();
    void OnMotionEngineReset();
    void OnToggleBar(UINT id);
    void OnToggleBar842();
    void OnToggleBar879();
    void OnStatusPanes() { ToggleStatusPanes(); }
    void OnMotionPanel() { ToggleMotionPanel(); }
    // The toolbar customization dialog; what the user changed is kept.
    void OnCustomize();
    void OnTheme(UINT id) { ApplyLook(id); }
    void OnCloseAllWindows();
    void OnResetWindowLayout() { ResetWindowLayout(); }
    void OnTabGroup(UINT id);
    void OnNothing() {}
    void OnMultipleViews() { m_multipleViews = !m_multipleViews; }
    void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);

    // Save and Save As of the application's project (ProjectFiles.cpp).
    void OnFileSave();
    void OnFileSaveAs();
    // The connection flows (MainFrameConnection.cpp).
    void OnConnect();
    void OnDisconnect();

private:
    class ConnectDialogServices;
    void RunPostConnect();
    void DisconnectDrive();
    int ReadInterface();
    LONG ReadInt(LONG code);
    void WriteInt(LONG code, LONG value);
    bool IsWaveformOnLoop();
    // Hands the command back to its source: the loop, profiler, modifier,
    // offset and command-source selections of `mode` cleared.
    static void ClearCommandSelections(ActiveDriveMode& mode);
    bool CreateMenuBar();
    bool CreateToolbars();
    bool CreateStatusBar();
    bool CreateSystemBrowser();
    void FitSystemBrowserToLabels();
    // Widens the System Browser to its labels (up to a third of the window).
    void FitSystemBrowser();
    bool CreateCaptionBar();
    bool CreateDockingPanes();
    void DockPanes();
    bool CreateMotionPanel();
    void RunViewOpener(UINT command);
    void RestorePlacement();
    void ApplyDefaultPlacement();
    IPellix& Pellix();
    long ConnectionStatus();
    void PostCommand(UINT id);
    void ShowPaneWidget(QWidget* widget);
    bool IsPaneWidgetShown(QWidget* widget) const;
    void TrimTabItems(CMenu& popup, DWORD allowed);
    bool HasServer();
    // The document name of a document's template; every open document.
    static std::string DocNameOf(CDocument* document);
    static std::vector<CDocument*> OpenDocuments(CKavelin300App& app);
    bool RunDriveCommand(const char* where, const std::function<void()>& command);
    // A pause on the application's drive clock (the steady clock without one).
    static void Pause(int milliseconds);
    // A modeless wait window with message `text` shown while `work` runs and
    // for at least `milliseconds` after it.
    void ShowWaitWhile(UINT text, int milliseconds, const std::function<void()>& work);
    // True (after the refusal box) without exclusive access.
    bool RefuseWithoutExclusiveAccess(const char* text, const char* caption);
    bool IsDriveConnected();
    void ResumeDriveDataUsers();
    bool SaveProjectForStore();
    bool WriteRestoredProject();
    bool ResolveRestoredInconsistency();
    void StartFrameTimer(UINT id, UINT period);
    // Runs a timer's work; a failure is reported once per run of failures.
    void RunTimerWork(UINT id, const char* where, const std::function<void()>& work);
    void ShowStatusHint();
    void PollDriveStatus();
    void PollDriveState();
    void SetPane(UINT id, const std::string& text, const std::string& tip);
    void EnableCommandButtons(std::initializer_list<std::pair<UINT, bool>> buttons);
    void RunHotKeyDialog();
    void WriteDefaultHotKey();

    static int s_requestedIndex;
    std::unique_ptr<ISystemBrowserSource> m_pSource;
    CComPtr<IPellix> m_pellix;
    bool m_hidingGroup = false;
    bool m_reporterInstalled = false;
    bool m_showingTabMenu = false;

    COLORREF m_defaultPaneColor = CLR_DEFAULT;
    CStatus m_wndDriveStatus;
    CFaultLogActivityForm m_wndCriticalEvents;
    CFaultLogCounterForm m_wndEventCounters;
    std::unique_ptr<CMotionPanel> m_pMotionPanel;
    // After Reset Window Layout the floating Motion Panel's place is the one
    // taken before the window had its place on the screen: it is shown at the
    // frame's right instead.
    bool m_motionPanelUnplaced = false;
    CDynamicHelpViewBar m_wndHelpBar;
    COutlookBar m_wndSystemBrowser;
    std::unique_ptr<CSystemBrowserNavTree> m_pTree;
    // The System Browser item a mouse press just selected: its selection
    // already asked for its page, so the click that ends the press does not
    // ask again.
    HTREEITEM m_treeItemSelectedByMouse = nullptr;
    int m_modalHelpContext = 0;
    bool m_driveControlAllowed = false;
    bool m_projectReady = false;
    bool m_connected = false;
    // The fault log panes were read since the drive reached operational status 4.
    bool m_faultLogsRead = false;
    bool m_rs485 = false;
    bool m_rs232 = false;
    bool m_driveEnabled = false;
    bool m_enableAvailable = false;
    bool m_disableAvailable = false;
    bool m_stopAvailable = false;
    bool m_motionAvailable = false;
    bool m_configurationSwitchAllowed = false;
    bool m_gainSwitchAllowed = false;
    bool m_autoApplyLock = false;
    bool m_autoApply = false;
    bool m_multipleViews = false;
    bool m_applyPending = false;
    bool m_helpTextsDone = false;
    int m_theme = static_cast<int>(kDefaultLook);
    // Timers 170, 180, 190 running; failing runs of their work.
    std::map<UINT, bool> m_timerRunning;
    std::map<UINT, bool> m_timerFailing;
    unsigned m_suspensions = 0;
    int m_bridgeBit = -1;
    int m_stopBit = -1;
    bool m_modeCached = false;
    int m_cachedCommandSource = 0;
    int m_cachedLoopConfiguration = 0;
    bool m_cachedPhaseDetect = false;
    bool m_hotKeyRegistered = false;
    // The shortcut's widget may delete it first.
    QPointer<QObject> m_hotKeyShortcut;
    std::unique_ptr<CHotKeyRelay> m_relay;
    std::unique_ptr<CX11HotKey> m_x11HotKey;
    // Taken by the enable latch pulse only.
    std::mutex m_frameLock;
    bool m_saveProjectAnswer = false;
    bool m_storeAnswer = false;
    bool m_keepAnswer = false;
    int m_saveDialogResult = 0;
    bool m_storeDone = false;
    std::string m_disableKeyText = "F4";
    // Why the disable hot key is not relayed to the other instances (the relay
    // could not start); shown with the key in the status bar. Empty: relayed.
    std::string m_relayWarning;
    std::map<std::string, int> m_baudRateIndex;
    std::vector<BYTE> m_initialLayout;
    CCaptionBar m_wndCaptionBar;
    CStatusBar m_wndStatusBar;
    CMenuBar m_wndMenuBar;
    CToolBar m_wndStandardBar;
    CToolBar m_wndConfigurationBar;
    CToolBar m_wndCommandBar;
};
