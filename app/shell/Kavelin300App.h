#pragma once
// The application object of Kavelin300: start-up (creation of the
// drive-access server, its error sink, the main frame, the command line, the
// folders, the opening screen), shut-down (the drive objects, the process-wide
// model maps, the sink, the server), the private-label product texts and the
// first services the program's windows ask of it.
//
// A server that cannot be created is shown once ("Initialization Error") and
// the program runs on without one: the server-ready flag then stays clear, no
// drive object is ever made, GetPellix answers null, and the unit translation
// waits for a server.

#include <QIcon>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/events/ErrorSinkApplication.h"
#include "app/model/transfer/IDriveReporter.h"
#include "app/shell/UserUnitsTranslation.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/WinApp.h"

class CErrorNotificationSink;
class CMainFrame;
class CCommandLineInfo;
class CView;
class CommutationSettings;
class IMainFrameServices;
class CAppEditingServices;
class CAppMotorServices;

class CAppWaveformPageServices;
class CAppCommandSourceServices;
class CAppMotionPanelServices;
class CAppMotionViewServices;
class CAppAutoCommServices;

namespace kv_drive {
class COMDriveAdapter;
}
namespace qvx_drive {
class DriveModel;
class IDriveClock;
class MotionCache;
class TransferManager;
class PVTCommander;
class MotionEngineCommander;
class JogCommander;
class HomeCommander;
class PhaseDetectCommander;
}  // namespace qvx_drive

class CKavelin300App : public CWinApp, public qvx_drive::IDriveReporter, public IErrorSinkApplication {
    DECLARE_MESSAGE_MAP()

public:
    // A view the program opens only under conditions (OpenView).
    struct ViewRequirement {
        std::string displayName;
        DWORD flags = 0;  // bit 0: needs a connected drive; bit 1: not over CAN
    };

    // The one application object; registers itself for GetApp and makes the
    // process-wide motion-program-source and storage-area maps.
    CKavelin300App();
    ~CKavelin300App() override;

    // The program's arguments, without the program's own name (main sets them).
    void SetCommandLine(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    // The folder "UISetup.config" and the build date come from: by default the
    // folder of the running executable.
    void SetProgramFolder(std::string folder) { m_programFolder = std::move(folder); }
    const std::string& GetProgramFolder() const { return m_programFolder; }
    // The executable whose modification time is the build date.
    void SetProgramFile(std::string path) { m_programFile = std::move(path); }
    const std::string& GetProgramFile() const { return m_programFile; }

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Started for embedding or automation: start-up ends without a window, and
    // so does the program.
    int Run() override;
    bool EndsAfterStartup() const { return m_endAfterStartup; }

    // Deletes the drive objects (commanders, the adapter's motion program,
    // storage areas, transfer manager and models, the adapter); each only when
    // it exists.
    void ReleaseDriveObjects();
    // "SOFTWARE\Quivex\Kavelin\" and the version of string 61449 ("7.3.2").
    static std::string BuildSettingsKey();
    // The same from a version text such as "7,3,2,0".
    static std::string BuildSettingsKey(const std::string& versionText);

    // ---- private label and product texts ----
    void ReadPrivateLabelConfig();
    BYTE IsPrivateLabelled() const { return m_privateLabel; }
    std::string GetCompanyName() const;
    std::string GetProductName() const;
    std::string GetAbbreviation() const;
    std::string GetIconPath() const { return m_iconPath; }
    QIcon GetLargeIcon() const;
    QIcon GetSmallIcon() const;
    // The private-label icon on the main window, or on the frame being created
    // (when one is set and readable).
    void ApplyPrivateLabelIcon(CWnd* pMainWnd = nullptr);
    // The main window's caption: the trimmed text, " - " and the product.
    void SetMainTitle(const std::string& text);
    // Every AfxMessageBox: the product name as caption, the main window as owner.
    int DoMessageBox(const std::string& text, UINT nType, UINT nIDPrompt) override;
    void OnAppAbout();

    // ---- services to the windows ----
    // A new reference to the server (null without one); the caller's smart
    // pointer releases it.
    void GetPellix(CComPtr<IPellix>& pellix) const;
    const std::string& GetDataFolder() const { return m_dataFolder; }
    const std::string& GetStartDirectory() const { return m_startDirectory; }
    std::string GetLastProjectFolder() const { return m_projectFolder; }
    std::string GetProjectFileName() const { return m_projectFileName; }
    // The main frame's caption bar text (when the bar exists).
    void SetCaptionBarText(const std::string& text);
    CUserUnitsTranslation& GetUserUnitsTranslation() { return m_userUnitsTranslation; }
    const std::map<UINT, ViewRequirement>& GetViewRequirements() const { return m_viewRequirements; }
    DWORD GetEngineeringWord() const { return m_engineeringMode; }
    bool IsServerReady() const { return m_serverReady != 0; }
    DWORD GetAdviseCookie() const { return m_adviseCookie; }
    bool HasErrorSink() const { return m_pErrorSink != nullptr; }
    // Whether any drive object (adapter, transfer manager, commander) exists.
    bool HasDriveObjects() const;
    int GetAccessLevelSetting() const { return m_accessLevel; }

    // ---- drive objects (null while the server-ready flag is clear) ----
    // Each is made on first use and lives until ReleaseDriveObjects.
    kv_drive::COMDriveAdapter* GetDriveAdapter();
    kv_drive::COMDriveAdapter* GetDriveAdapterOf() { return GetDriveAdapter(); }
    qvx_drive::DriveModel* GetDriveValuesModel();
    qvx_drive::DriveModel* GetEditedModel();
    qvx_drive::TransferManager* GetTransferManager();
    qvx_drive::PVTCommander* GetPVTCommander();
    qvx_drive::MotionEngineCommander* GetMotionEngineCommander();
    qvx_drive::JogCommander* GetJogCommander();
    qvx_drive::HomeCommander* GetHomeCommander();
    qvx_drive::PhaseDetectCommander* GetPhaseDetectCommander();
    // The adapter's motion cache, after its motion-program source is loaded.
    qvx_drive::MotionCache* GetMotionCache();
    // Writes the motion program's image to the drive; false without a source.
    bool IsMotionProgramStored();
    bool StoreMotionProgram() { return IsMotionProgramStored(); }
    // Stores the storage-area image; false without a loader.
    bool StoreStorageArea();
    // The source transfers, the motion program and the storage area, in this
    // order; the first failure stops.
    bool WriteSourceDependentData();
    bool IsHomingActive();
    bool CheckMotionEngine();
    // The clock of the services' pauses (null: the steady clock).
    void SetDriveClock(qvx_drive::IDriveClock* clock) { m_clock = clock; }
    qvx_drive::IDriveClock* GetDriveClock() const { return m_clock; }

    // ---- views ----
    // Opens or activates the view; null when refused or when no template has
    // the view's document name.
    CView* OpenView(UINT viewId, const std::string& text = {});
    CView* FindOpenView(const std::string& documentName) const;
    void UpdateAllDocuments(CView* sender);
    // The caption bar's drive summary from the server's active mode.
    void UpdateCaptionBar();
    void ShowHelpContext(UINT selectTopic, UINT pageTopic, BOOL show);
    void UpdateConnectionStatus();
    bool IsDriveEnabled();
    // "&About Drive".
    void ShowAboutDrive();
    // The class library's print set-up (57606).
    void OnFilePrintSetup();

    // ---- access level and connection ----
    bool HasExclusiveAccess();
    int GetAccessLevel();
    void ReconnectDrive();
    bool IsDriveBelowOperational();

    // ---- disable-bridge option and hot key ----
    int GetDisableBridgeOption() const { return m_disableBridgeOption; }
    void SelectBridgeDisable() { SelectDisableBridgeOption(1); }
    void SelectBridgeDynamicBraking() { SelectDisableBridgeOption(2); }
    void SelectBridgeQuickStop() { SelectDisableBridgeOption(64); }
    BYTE IsHotKeyStop() const { return m_hotKeyStops; }
    void SetHotKeyStop(BYTE stops) { m_hotKeyStops = stops; }

    // ---- drive queries ----
    // The effective command source of the active drive mode.
    int GetActiveDriveMode();
    bool IsWaveformGeneratorOn() { return GetActiveDriveMode() == 1; }
    void GetDriveModeState(DRIVE_CONTROL_LOOP_MODES& state);
    // Bit 11 of the status word 0xD0003 after reading it from the drive:
    // plainly, or verified with one wait of up to 500 ms.
    bool IsPhaseDetectActive(bool plainRead);
    int GetOptionCode();
    bool HasOptionCode2Or3();
    bool IsHardwareType1();
    bool IsHardwareType2();
    bool IsHardwareTypeRestricted();
    // (coarse bits << 16) | fine bits, 0 without a resolver input.
    int GetResolverResolution();
    void SetOrvaneEnabled(bool enabled);
    bool IsOrvaneEnabled();
    // The switching frequency as an update rate: 500 times 0x190023.
    void GetCurrentScaling(double& scaling);
    void InitMotorCommutationFields(CommutationSettings& settings);
    // The machine's serial ports and the ones the run command offers; none is
    // opened.
    static void EnumerateComPorts(std::vector<std::string>& ports);
    // The same from a device tree of a test's own.
    static void EnumerateComPorts(std::vector<std::string>& ports, const std::string& devDir,
                                  const std::string& sysClassTty);

    // ---- project state ----
    BYTE IsProjectActive() const { return m_projectActive; }
    void SetProjectActive(BYTE active) { m_projectActive = active; }
    BYTE IsProjectModified() const { return m_projectModified; }
    void SetProjectModified(BYTE modified) { m_projectModified = modified; }

    // ---- project operations (app/shell/ProjectFiles.cpp) ----
    // Opens the project file; false only when refused because a drive is
    // connected.
    virtual BOOL OpenProjectFile(const std::string& path, bool closeDocuments);
    // The open-project dialog; 1 when a chosen file was opened, 0 when
    // cancelled or the open was refused or failed.
    virtual int ShowOpenProjectDialog();
    // The open-project dialog of "Download a project to the drive" after an
    // inconsistent read: the chosen project is opened with the drive still
    // connected, to be written into it.
    int ShowOpenProjectDialogToDownload();
    // An opened project older than the latest version: asks, converts and
    // offers to save it; path becomes the converted project's file. False when
    // the user refused the conversion.
    bool ConvertProjectVersion(std::string& path);
    // Save (false) or Save As (true). True only when the server wrote the
    // target (no file-error event arrived during the save); a refused,
    // cancelled or failed save changes nothing of the project state.
    bool SaveProjectFile(bool saveAs);
    // The project the program got by connecting to a drive: no file yet.
    void BeginDriveProject();
    // Recent project commands 57616 to 57624.
    void OpenRecentProject(UINT id);
    // The project folder, also written as "LastProjectPath".
    void SetProjectFolder(const std::string& folder);
    // File-error events the sink has received (0 without a sink).
    unsigned long FileErrorCount() const;

    // ---- qvx_drive::IDriveReporter ----
    // A warning box "Report from <source>:\n <text>"; from another thread the
    // box is queued to the user-interface thread (kReportFromDriveMessage to
    // the main window).
    void ReportFromDrive(const std::string& source, const std::string& text) override;
    static constexpr UINT kReportFromDriveMessage = 0x8000 + 0x156;  // WM_APP + 0x156
    // Shows the reports queued from other threads (the main window's handler).
    void ShowPendingReports();

    // ---- IErrorSinkApplication ----
    IPellix* GetPellix() override;
    // Stores the level and, over a link other than CAN to a drive confirmed
    // operational, writes the level's two access words.
    void SetAccessLevel(int level) override;
    HWND GetMainFrameWindow() override;
    TIMERPROC GetReconnectTimerProc() override;
    bool TakeToldLinkLoss() override;

protected:
    // The main frame made at step 13 (tests give one of their own).
    virtual CMainFrame* NewMainFrame();
    // The view requirement table (tests try other flags on it).
    std::map<UINT, ViewRequirement>& ViewRequirements() { return m_viewRequirements; }
    // The main frame's services to the application (a frame without them
    // allows every switch and knows no drive state).
    IMainFrameServices& FrameServices();

    // Steps of the transfer manager's first creation that later work fills;
    // each does nothing yet.
    virtual void CreateOrvaneConfigMonitor(qvx_drive::TransferManager& manager, qvx_drive::DriveModel& driveModel,
                                           qvx_drive::DriveModel& editedModel);
    virtual void CreateCommandConfigMonitor(qvx_drive::TransferManager& manager, qvx_drive::DriveModel& driveModel,
                                            qvx_drive::DriveModel& editedModel);
    virtual void CreateFeedbackInterpolationMonitor(qvx_drive::TransferManager& manager,
                                                    qvx_drive::DriveModel& driveModel,
                                                    qvx_drive::DriveModel& editedModel);
    virtual void UpdateIoFunctionAvailability();
    virtual void UpdateSignalAvailability();
    virtual void InitializeSignalCategories();
    // The feedback selection code of the drive-values model.
    static int FeedbackSelectionCode(qvx_drive::DriveModel& driveModel);
    // The drive information dialog (About Drive).
    virtual void RunDriveInformationDialog();
    void OnFileOpen() { ShowOpenProjectDialog(); }
    void OnUpdateRecentProjects(CCmdUI* pCmdUI);

private:
    void AddDocTemplates();
    bool CreateServer();
    void ConnectErrorSink();
    void DisconnectErrorSink();
    bool ProcessShellCommand(const CCommandLineInfo& cmdInfo);
    void ReadFolders();
    void ReportServerFailure(const char* operation, HRESULT hr);
    CMainFrame* GetMainFrame() const;
    IPellix& Server() const;
    void Pause(int milliseconds);
    void SelectDisableBridgeOption(int option);
    bool IsConnected();
    // Reads the code verified and waits for its ticket; true when confirmed.
    bool ReadVerified(ULONG code, ULONG timeout);
    bool IsAvailable(LONG code);
    int GetInt(LONG code);

    std::vector<std::string> m_arguments;
    std::string m_programFolder;
    std::string m_programFile;
    bool m_endAfterStartup = false;
    bool m_comInitialized = false;
    bool m_startedUp = false;

    // Members in the order of the application's data model.
    DWORD m_engineeringMode = 0;
    CErrorNotificationSink* m_pErrorSink = nullptr;
    DWORD m_adviseCookie = 0;
    IPellix* m_pPellix = nullptr;
    CUserUnitsTranslation m_userUnitsTranslation;
    BYTE m_projectActive = 0;
    // An OpenView is asking the save question of the open views.
    bool m_askingToSwitchView = false;
    BYTE m_projectModified = 0;
    // Set while a project is opened to be downloaded into the connected drive.
    bool m_openToDownload = false;
    int m_accessLevel = 3;
    std::string m_dataFolder;
    std::string m_projectFolder;
    std::string m_projectFileName;
    std::map<UINT, ViewRequirement> m_viewRequirements;
    BYTE m_privateLabel = 0;
    std::string m_companyName;
    std::string m_productName;
    std::string m_abbreviation;
    std::string m_iconPath;
    QIcon m_largeIcon;
    QIcon m_smallIcon;
    kv_drive::COMDriveAdapter* m_pDriveAdapter = nullptr;
    qvx_drive::TransferManager* m_pTransferManager = nullptr;
    int m_disableBridgeOption = 1;
    BYTE m_hotKeyStops = 0;
    qvx_drive::PVTCommander* m_pPVTCommander = nullptr;
    qvx_drive::MotionEngineCommander* m_pMotionEngineCommander = nullptr;
    qvx_drive::JogCommander* m_pJogCommander = nullptr;
    qvx_drive::HomeCommander* m_pHomeCommander = nullptr;
    qvx_drive::PhaseDetectCommander* m_pPhaseDetectCommander = nullptr;
    BYTE m_serverReady = 0;
    // What the editing framework asks of the application; installed while the
    // program runs.
    std::unique_ptr<CAppEditingServices> m_editingServices;
    // What the motor objects ask of the application; installed beside the
    // editing services.
    std::unique_ptr<CAppMotorServices> m_motorServices;

    // What the waveform generator page asks of the application.
    std::unique_ptr<CAppWaveformPageServices> m_waveformPageServices;
    // What the command source view and its limiter page ask of the application.
    std::unique_ptr<CAppCommandSourceServices> m_commandSourceServices;
    // What the Motion Panel asks of the application.
    std::unique_ptr<CAppMotionPanelServices> m_motionPanelServices;
    std::unique_ptr<CAppMotionViewServices> m_motionViewServices;
    // What the AutoComm page asks of the application.
    std::unique_ptr<CAppAutoCommServices> m_autoCommServices;
    std::string m_startDirectory;
    qvx_drive::IDriveClock* m_clock = nullptr;
    std::mutex m_reportLock;
    std::vector<std::string> m_pendingReports;
};

// The application object (null when none exists).
CKavelin300App* GetApp();
// A new reference to the application's server, null without one.
void GetPellix(CComPtr<IPellix>& pellix);
