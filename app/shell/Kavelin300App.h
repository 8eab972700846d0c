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

namespace kv_drive {
class COMDriveAdapter;
}
namespace qvx_drive {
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

  // ---- project operations (the project open and save flows fill them) ----
  // Opens the project file; false only when refused. Not built yet: accepts
  // the path and opens nothing.
  virtual BOOL OpenProjectFile(const std::string& path, bool closeDocuments);
  // The open-project dialog; 1 when a file was chosen. Not built yet: 0.
  virtual int ShowOpenProjectDialog();

  // ---- qvx_drive::IDriveReporter ----
  void ReportFromDrive(const std::string& source, const std::string& text) override;

  // ---- IErrorSinkApplication ----
  IPellix* GetPellix() override;
  // Stores the level; telling the drive comes with the access-level service.
  void SetAccessLevel(int level) override;
  HWND GetMainFrameWindow() override;
  TIMERPROC GetReconnectTimerProc() override;

 protected:
  // The main frame made at step 13 (tests give one of their own).
  virtual CMainFrame* NewMainFrame();

 private:
  void AddDocTemplates();
  bool CreateServer();
  void ConnectErrorSink();
  void DisconnectErrorSink();
  bool ProcessShellCommand(const CCommandLineInfo& cmdInfo);
  void ReadFolders();
  void ReportServerFailure(const char* operation, HRESULT hr);
  CMainFrame* GetMainFrame() const;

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
  BYTE m_projectModified = 0;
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
  std::string m_startDirectory;
};

// The application object (null when none exists).
CKavelin300App* GetApp();
// A new reference to the application's server, null without one.
void GetPellix(CComPtr<IPellix>& pellix);
