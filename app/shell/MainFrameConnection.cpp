// The main frame's connection flows: the connect command, the post-connect
// procedure that brings the program's project and the drive into agreement,
// the upload and download of projects, the checks that refuse a write while a
// generator or motion function drives the command, and the disconnection.
//
// A failed IPellix call inside a flow is reported once and ends the flow as
// its own failure path ends: the drive is disconnected where that path
// disconnects, and the drive-data users are resumed, so that no user stays
// suspended while a drive stays connected. Without a server the drive counts
// as not connected and nothing is asked.

#include <string>

#include "app/connection/BurnFirmware.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/ConnectDialog.h"
#include "app/connection/DataInconsistanceDialog.h"
#include "app/connection/DriveModeCalls.h"
#include "app/connection/ReadingProjectDialog.h"
#include "app/connection/SynchronizeDataDialog.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/commander/JogCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/commander/PVTCommander.h"
#include "app/resources/FirmwareResources.h"
#include "app/scope/GraphDisplay.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/View.h"
#include "platform/ui/WaitCursor.h"

namespace {

constexpr LONG kOperationalStatus = 0x200000;
// Parameter codes are passed to ReadInt and WriteInt; the status word is refreshed from the drive
// before it is read, and its bit 0x2 selects the button state in SetDriveButtons.
constexpr ULONG kStatusWord = 0xD0003;
constexpr LONG kFirmwareVersionText = 0x2C0001;
constexpr LONG kVoltageProtection = 0x1A0003;
constexpr LONG kAmplifierEnable = 0x130002;
constexpr LONG kGainSelection = 0x130027;
// A value of 1 under one of these codes is enough for IsWaveformOnLoop to report the generator as
// connected.
constexpr LONG kWaveformLoopCodes[] = {0x2F0000, 0x2F0002, 0x2F0005, 0x2F0004};
// These are compared with the number that ReadInterface returns, so they have to match the values
// of PELLIX_COMMUNICATION_INTERFACES.
constexpr int kInterfaceRs232 = 0;
constexpr int kInterfaceSynqNet = 1;
constexpr int kInterfaceCan = 3;
constexpr int kInterfaceRs485 = 6;
// The post-connect work starts from a timer message, so OnConnect can finish its own steps before
// that work begins.
constexpr UINT kPostConnectDelayMs = 50;
constexpr UINT kWaveformCheckDelayMs = 1000;
constexpr int kReadingWindowDelayMs = 500;
constexpr int kDisconnectPauseMs = 100;
constexpr UINT kDownloadingString = 274;
constexpr int kConnectHelpContext = 1065;
constexpr int kFirmwareHelpContext = 180;

constexpr char kDisconnected[] = "Disconnected from drive";
constexpr char kDisconnecting[] = "Disconnecting from drive";
constexpr char kOldFirmware[] =
    "Kavelin only supports firmware version 7.1 or greater. The firmware on the drive must be changed to version 7.1 "
    "or greater.";
constexpr char kCouldNotWrite[] = "Could not write project to the drive.";

// Turns a failed HRESULT into an exception that the handlers of the flows catch. The result codes
// that calls return through out parameters are a separate matter and are tested where they count.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

void Warn(const std::string& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

void Error(const std::string& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// The timer procedures are plain functions with no object behind them, so they look the frame up
// when they fire. The result is null when there is no application or the main window is not a
// CMainFrame, and the timer then does nothing.
CMainFrame* Frame()
{
    CKavelin300App* app = GetApp();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

void SuspendUsers()
{
    SuspendDriveDataUsers(DriveDataUserList::Instance());
}

// The timer is killed before the work starts because FinishConnection can open dialogs, whose
// message loops would deliver the next tick and start the procedure a second time. The timer has
// no window, so its identifier is the one the system passes in.
void PostConnectTimerProc(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD)
{
    ::KillTimer(hWnd, nIDEvent);
    if (CMainFrame* frame = Frame())
        frame->FinishConnection();
}

// One shot, killed first for the same reason: the check can put up a message box that keeps
// dispatching timer messages.
void WaveformCheckTimerProc(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD)
{
    ::KillTimer(hWnd, nIDEvent);
    if (CMainFrame* frame = Frame())
        frame->CheckWaveformAfterUpload();
}

}  // namespace

// ---------------------------------------------------------------- small pieces

bool CMainFrame::GetCompatibilityText(long code, std::string& text)
{
    // Takes the result code of WriteProjectToDrive. A code outside the table returns false and
    // leaves the text as it was, so callers fall back on a general message: 11 yields the feedback
    // sensor text, while 0 yields none.
    switch (code) {
    case 9:
        text = "This project is not compatible with this drive.";
        return true;
    case 11:
        text = "This project is not compatible with this drive. Feedback sensors differ.";
        return true;
    case 12:
        text = "This project is not compatible with this drive. Control board names differ.";
        return true;
    case 13:
        text = "This project is not compatible with this drive. Power board names differ.";
        return true;
    case 14:
        text = "This project is not compatible with this drive. No Control board name.";
        return true;
    case 15:
        text = "This project is not compatible with this drive. No Power board name.";
        return true;
    default:
        return false;
    }
}

// A failed version read throws before the message appears, and the calling flow then ends through
// its own failure path.
void CMainFrame::ShowFirmwareUnsupported()
{
    CComBSTR version;
    PARAMETER_ERRORS error{};
    Check(Pellix().GetParameterString(kFirmwareVersionText, &version, &error));
    AfxMessageBox("This version of setup software does not support this firmware " + version.ToUtf8(), MB_OK);
}

// Hands out the procedure as a pointer, since the function itself has internal linkage and cannot
// be named outside this source file.
TIMERPROC CMainFrame::GetPostConnectTimerProc()
{
    return &PostConnectTimerProc;
}

void CMainFrame::ArmPostConnectTimer()
{
    ::SetTimer(nullptr, 0, kPostConnectDelayMs, &PostConnectTimerProc);
}

void CMainFrame::DisconnectDrive()
{
    // Two routes, because the server can hold a link that the frame has not yet recorded as
    // connected. In that case the server is told directly; with neither a recorded connection nor
    // a server the call does nothing.
    if (m_connected) {
        SetConnectionState(false, true);
    } else if (HasServer()) {
        LONG result = 0;
        Check(Pellix().Disconnect(&result));
    }
}

int CMainFrame::ReadInterface()
{
    PELLIX_COMMUNICATION_INTERFACES kind{};
    PELLIX_INTERFACE_ERRORS error{};
    Check(Pellix().GetDriveCommunicationInterface(&kind, &error));
    return static_cast<int>(kind);
}

// No read from the drive is requested here. A caller that needs the drive's present value asks for
// it first, as RunPostConnect does with ReadParameterFromDrive for the status word.
LONG CMainFrame::ReadInt(LONG code)
{
    LONG value = 0;
    PARAMETER_ERRORS error{};
    Check(Pellix().GetParameterValueInt(code, &value, &error));
    return value;
}

void CMainFrame::WriteInt(LONG code, LONG value)
{
    PARAMETER_ERRORS error{};
    LONG result = 0;
    // The order matters: the second call carries only the code, so the new value must already be
    // set in the server when the write to the drive is requested.
    Check(Pellix().SetParameterValueInt(code, value, &error));
    Check(Pellix().WriteParameterToDrive(code, &result));
}

bool CMainFrame::IsWaveformOnLoop()
{
    CKavelin300App* app = GetApp();
    bool on = app && app->GetActiveDriveMode() == 1;
    // The read stands on the left of the "or" so that it takes place for all four codes even after
    // one has matched. A failing read therefore throws whatever the earlier values were.
    for (LONG code : kWaveformLoopCodes)
        on = ReadInt(code) == 1 || on;
    return on;
}

// ---------------------------------------------------------------- hooks of the project and drive-command flows

bool CMainFrame::SaveProjectForConnection(bool saveAs)
{
    CKavelin300App* app = GetApp();
    return app && app->SaveProjectFile(saveAs);
}

void CMainFrame::BeginDriveProjectForUpload()
{
    if (CKavelin300App* app = GetApp())
        app->BeginDriveProject();
}

// A false result makes OnDisconnect return with the drive still connected.
bool CMainFrame::SavePendingChangesForDisconnect()
{
    return SavePendingChanges(true, true);
}

void CMainFrame::CheckBurnBaudRateForDownload()
{
    CheckBurnBaudRate();
}

// The result tells the callers whether to go on with the new firmware or give up. The dialog
// reaches the application through the callbacks assembled here and needs no knowledge of the
// frame.
bool CMainFrame::RunFirmwareDownload()
{
    CKavelin300App* app = GetApp();
    kv_resources::RegisterFirmwareResources();
    BurnFirmwareServices services;
    // The server pointer is fetched again at each call, not captured once, so the dialog works
    // with the one the application holds at that moment. Without an application the pointer is
    // null.
    services.pellix = [] {
        CComPtr<IPellix> pellix;
        if (CKavelin300App* a = GetApp())
            a->GetPellix(pellix);
        return pellix;
    };
    services.clock = app ? app->GetDriveClock() : nullptr;
    if (app) {
        services.startDirectory = app->GetStartDirectory();
        services.engineeringMode = app->GetEngineeringWord() != 0;
    }
    services.settingsKey = CKavelin300App::BuildSettingsKey();
    services.initialiseUserUnits = [] {
        if (CKavelin300App* a = GetApp())
            a->GetUserUnitsTranslation().Initialize();
    };
    services.resumeDriveDataUsers = [this] { ResumeDriveDataUsers(); };
    // Despite its name this callback lets the drive go through DisconnectDrive.
    services.updateConnectionStatus = [this] { DisconnectDrive(); };
    services.suspendDriveDataUsers = &SuspendUsers;
    services.releaseDriveObjects = [] {
        if (CKavelin300App* a = GetApp())
            a->ReleaseDriveObjects();
    };
    services.setCaptionBarText = [](const std::string& text) {
        if (CKavelin300App* a = GetApp())
            a->SetCaptionBarText(text);
    };
    CBurnFirmware dialog(std::move(services), this);
    const int result = RunModal(dialog, kFirmwareHelpContext);
    // Closing the dialog with Cancel still counts as success when a burn was carried out before,
    // since the drive then already runs other firmware.
    return result != IDCANCEL || dialog.HasBurned();
}

// ---------------------------------------------------------------- connect

class CMainFrame::ConnectDialogServices : public IConnectDialogServices {
public:
    // The services forward to the application and keep no state of their own. Without an
    // application the getters answer 0 or false and the setters do nothing.
    int GetAccessLevel() override { return GetApp() ? GetApp()->GetAccessLevel() : 0; }
    void SetAccessLevel(int level) override
    {
        if (GetApp())
            GetApp()->SetAccessLevel(level);
    }
    void SetCaptionBarText(const std::string& text) override
    {
        if (GetApp())
            GetApp()->SetCaptionBarText(text);
    }
    bool IsProjectModified() override { return GetApp() && GetApp()->IsProjectModified(); }
    void SetProjectModified(bool modified) override
    {
        if (GetApp())
            GetApp()->SetProjectModified(modified ? 1 : 0);
    }
};

int CMainFrame::RunConnectDialog()
{
    // Static, so the object behind the registered pointer outlives the dialog and this call.
    static ConnectDialogServices services;
    // The earlier services are put back once the dialog has closed, so a nested run does not leave
    // its own registered for the outer one.
    IConnectDialogServices* previous = CConnectDialog::SetServices(&services);
    CConnectDialog dialog(this);
    const int result = RunModal(dialog, kConnectHelpContext);
    CConnectDialog::SetServices(previous);
    return result;
}

void CMainFrame::OnConnect()
{
    CKavelin300App* app = GetApp();
    if (!HasServer()) {
        SetDriveControlAllowed(false);
        return;
    }
    // Records whether this handler still owes the users a resume. It is cleared just before the
    // resume call or once the timer is armed, so the catch block neither repeats a resume that
    // threw nor resumes users the post-connect procedure will handle.
    bool suspended = false;
    try {
        // The state before and after the dialog decides the outcome: no link now, a new link that
        // needs the post-connect procedure, or a link that was there already and needs no new
        // agreement of projects.
        const bool before = ConnectionStatus() == 1;
        SuspendUsers();
        suspended = true;
        const int result = RunConnectDialog();
        UpdateConnectionTexts(-1, {});
        const long now = ConnectionStatus();
        if (now == 0) {
            SetDriveControlAllowed(false);
            suspended = false;
            ResumeDriveDataUsers();
        } else if (!before) {
            CloseViews(false);
            ArmPostConnectTimer();
            suspended = false;  // the post-connect procedure resumes them
        } else {
            // The link existed before the dialog, so the views are closed and drive control is set
            // again only when the dialog was confirmed; a cancelled dialog changes neither.
            if (result == IDOK) {
                CloseViews(false);
                SetDriveControlAllowed(app && app->GetAccessLevel() == 0);
            }
            suspended = false;
            ResumeDriveDataUsers();
        }
        // Read last, after the outcome has been dealt with. If this fails following a new
        // connection, the fault is reported but the armed timer still runs the post-connect
        // procedure.
        const int kind = ReadInterface();
        m_rs485 = kind == kInterfaceRs485;
        m_rs232 = kind == kInterfaceRs232;
    } catch (const std::exception& e) {
        ReportHandlerFault("Connect", e.what());
        if (suspended)
            SafeCall("Connect", [this] { ResumeDriveDataUsers(); });
    }
}

// ---------------------------------------------------------------- post-connect

void CMainFrame::FinishConnection()
{
    CWaitCursor wait;
    try {
        // The link can be lost between arming the timer and its firing. Disconnecting comes before
        // resuming, so the users start again in the off-line state.
        if (!HasServer() || ConnectionStatus() == 0) {
            DisconnectDrive();
            ResumeDriveDataUsers();
            return;
        }
        RunPostConnect();
    } catch (const std::exception& e) {
        ReportHandlerFault("Connect", e.what());
        // The flow's own failure path: disconnected, the users resumed
        // (off-line now); a failing disconnection still resumes them.
        SafeCall("Connect", [this] { DisconnectDrive(); });
        SetDriveControlAllowed(false);
        SafeCall("Connect", [this] { ResumeDriveDataUsers(); });
    }
}

void CMainFrame::RunPostConnect()
{
    CKavelin300App* app = GetApp();
    // Set before the reads and questions below, since those can throw or end in a disconnection.
    SetConnectionState(true, false);
    // A status of 3 or less means bootloader mode, where the comparison and transfer of projects
    // are skipped. Drive control is still allowed, as the user has to burn firmware: a value of 3
    // returns here, 4 goes on.
    if (ReadInt(kOperationalStatus) <= 3) {
        if (app)
            app->SetCaptionBarText(
                "The drive is in bootloader mode.  You must burn main firmware to function properly.");
        AfxMessageBox("The drive is in bootloader mode.\nYou must burn main firmware to function properly.",
                      MB_OK | MB_ICONWARNING);
        SetDriveControlAllowed(true);
        return;
    }
    // Requests a fresh status word from the drive; the bridge bit is taken from it further down.
    LONG queued = 0;
    Check(Pellix().ReadParameterFromDrive(kStatusWord, &queued));
    const bool can = ReadInterface() == kInterfaceCan;
    LONG compare = 0;
    Check(Pellix().CompareCurrentProjectAndDriveProjectSignature(&compare));
    const bool equal = compare == 1;
    // The user's refusal, or a download that did not go ahead, lets the
    // drive go.
    auto abandon = [this] {
        Warn(kDisconnected);
        DisconnectDrive();
        ShowStartHint();
        SetDriveControlAllowed(false);
    };
    // Stays 0 when no question is asked, which leads to an upload unless the signatures match.
    // With different signatures, choice 1 downloads and writes the active project, and another
    // choice uploads from the drive.
    int choice = 0;
    // The question needs an active project that differs from the drive's, and either a CAN link or
    // access level 0. Where one of these is absent, a differing drive project is uploaded without
    // asking.
    if (app && app->IsProjectActive() && !equal && (can || app->GetAccessLevel() == 0)) {
        app->SetCaptionBarText("Download the active project to the drive or upload the project data from the drive.");
        CSynchronizeDataDialog dialog(this);
        if (dialog.DoModal() == IDCANCEL) {
            abandon();
            return;
        }
        choice = dialog.GetChoice();
    }
    SetDriveButtons((ReadInt(kStatusWord) & 0x2) != 0);
    if (choice == 1 || equal) {
        // With equal signatures the call writes no project, but it still runs the firmware version
        // and command source checks. A false result means the download did not go ahead.
        if (!DownloadProjectToDrive(!equal)) {
            abandon();
            return;
        }
    } else {
        UploadProjectFromDrive(!can);
    }
    if (app) {
        app->GetUserUnitsTranslation().Initialize();
        SetDriveControlAllowed(app->GetAccessLevel() == 0);
    }
    UpdateConnectionTexts(-1, {});
    ResetToolbarAndTree();
    ShowStartHint();
    // Comes last, so the users do not start reading while the project and the user units are still
    // changing.
    ResumeDriveDataUsers();
}

void CMainFrame::SetDriveButtons(bool bridgeOff)
{
    // Buttons 32802 and 32803 are opposites, so one of them is enabled at a time. With the bridge
    // on, the other two also depend on the frame's own flags for motion and stop.
    if (bridgeOff) {
        EnableCommandButtons({{32802, true}, {32803, false}, {32860, false}, {32859, false}});
    } else {
        EnableCommandButtons({{32802, false}, {32803, true}, {32860, m_motionAvailable}, {32859, m_stopAvailable}});
    }
}

// ---------------------------------------------------------------- upload

bool CMainFrame::UploadProjectFromDrive(bool limited)
{
    CKavelin300App* app = GetApp();
    const int kind = ReadInterface();
    CComBSTR baud;
    Check(Pellix().GetBaudRate(&baud));
    // The question has to come before BeginDriveProjectForUpload starts a new drive project.
    // Cancel lets the drive go, No continues without saving.
    if (app && app->IsProjectActive() && app->IsProjectModified()) {
        const int answer = AfxMessageBox("Do you want to save the current project before continuing?",
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            Warn(kDisconnected);
            DisconnectDrive();
            ShowStartHint();
            return false;
        }
        if (answer == IDYES)
            SaveProjectForConnection(false);
    }
    BeginDriveProjectForUpload();
    if (app) {
        app->ReleaseDriveObjects();
        app->SetCaptionBarText("Uploading project data from the drive...");
    }
    LONG result = 0;
    // The reading window is shown at 9600 baud or on a SynqNet link. For example, "115200" on
    // RS-232 takes the direct call, while "9600" on the same link shows the window.
    if (qvx::com::utf8FromBstr(baud) != "9600" && kind != kInterfaceSynqNet) {
        Check(Pellix().ReadProjectFromDrive(&result));
    } else {
        Pause(kReadingWindowDelayMs);
        CReadingProjectDialog reading(this);
        reading.Create();
        // The HRESULT is held back until the window has been destroyed, because Check may throw
        // and would skip the line that takes it down.
        const HRESULT hr = Pellix().ReadProjectFromDrive(&result);
        reading.DestroyWindow();
        Check(hr);
    }
    // Result 10 is remembered here and reported near the end, so the remaining steps of the upload
    // still take place first.
    bool unsupported = result == 10;
    // Result 3 means the drive's data is inconsistent and the user picks a repair: 0 disconnects,
    // 1 opens a project file and writes it, any other choice loads the defaults and writes those.
    if (result == 3) {
        CDataInconsistanceDialog dialog(this);
        if (app && !app->HasExclusiveAccess())
            dialog.SetInconsistent();
        dialog.DoModal();
        const int choice = dialog.GetChoice();
        if (choice == 0) {
            // Nothing more can be done with a disconnected drive.
            DisconnectDrive();
            return false;
        }
        // Only choice 1 can turn this false, when no file was opened. Nothing is written then, and
        // the result stays 0, which leads to the error branch.
        bool opened = true;
        if (choice == 1)
            opened = app && app->ShowOpenProjectDialogToDownload() != 0;
        else
            Check(Pellix().LoadEpromParametersDefaults());
        LONG written = 0;
        if (opened) {
            ShowWaitWhile(kDownloadingString, 0, [&] { Check(Pellix().WriteProjectToDrive(&written)); });
        }
        if (opened && (written == 1 || written == 10)) {
            unsupported = unsupported || written == 10;
            // After the defaults were written the project is read back from the drive, so the
            // program holds what the drive now has. With choice 1 the opened file is already that
            // project.
            if (choice == 2) {
                Check(Pellix().ReadProjectFromDrive(&result));
                unsupported = unsupported || result == 10;
            }
        } else {
            std::string text;
            // The compatibility text is looked up only when a write was attempted; if no file was
            // opened, the general message is used.
            Error(opened && GetCompatibilityText(written, text) ? text : kCouldNotWrite);
            DisconnectDrive();
        }
    } else if (result == 0) {
        Error("Project file failed to upload correctly.");
    }
    CHAR earlier = 0;
    Check(Pellix().IsProjectVersionEarlierThan(ProjectVersion_7_1, &earlier));
    // A non-zero engineering word skips the demand for newer firmware, so an older project
    // continues through the ordinary end of the upload.
    const bool engineering = app && app->GetEngineeringWord() != 0;
    if (!engineering && earlier) {
        SuspendUsers();
        if (AfxMessageBox(kOldFirmware, MB_OKCANCEL | MB_ICONQUESTION) != IDCANCEL) {
            if (AfxMessageBox("Do you want to save the project file from the drive before it is converted to a 7.3 "
                              "version project?",
                              MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                SaveProjectForConnection(true);
            CheckBurnBaudRateForDownload();
            if (RunFirmwareDownload()) {
                if (app)
                    app->SetProjectActive(0);
                // The connection procedure starts over with the new firmware. The project was just
                // marked inactive, so RunPostConnect asks no question this time and uploads from
                // the drive unless the signatures match.
                ArmPostConnectTimer();
                return true;
            }
            // The firmware dialog was given a callback that resumes the users, so they are
            // suspended again before the drive is let go.
            SuspendUsers();
        }
        // Refused, or the download did not go ahead: the drive is let go.
        AfxMessageBox(kDisconnecting, MB_OK);
        DisconnectDrive();
        if (app)
            app->SetProjectActive(0);
        return false;
    }
    if (unsupported)
        ShowFirmwareUnsupported();
    ::SetTimer(nullptr, 0, kWaveformCheckDelayMs, &WaveformCheckTimerProc);
    // Over CAN the upload is not limited and control is allowed at any access level. On other
    // links it takes access level 0.
    SetDriveControlAllowed(!limited || (app && app->GetAccessLevel() == 0));
    SetProjectReady(true);
    if (ReadInt(kVoltageProtection) == 3 && app && app->HasExclusiveAccess())
        WriteInt(kVoltageProtection, 2);
    return true;
}

// ---------------------------------------------------------------- download

bool CMainFrame::DownloadProjectToDrive(bool write)
{
    // The parameter selects between writing the project and merely running the checks. False is
    // returned where the user refuses or the firmware download does not go ahead, and
    // RunPostConnect then disconnects.
    CKavelin300App* app = GetApp();
    CHAR earlier = 0;
    // This asks about the project version on the drive, whereas the upload asks about the project
    // held in the server.
    Check(Pellix().IsDriveProjectVersionEarlierThan(ProjectVersion_7_1, &earlier));
    if (earlier) {
        SuspendUsers();
        if (AfxMessageBox(kOldFirmware, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
            return false;
        if (AfxMessageBox("Do you want to save the opened project file before upgrading firmware?",
                          MB_YESNO | MB_ICONQUESTION) == IDYES)
            SaveProjectForConnection(true);
        CheckBurnBaudRateForDownload();
        if (!RunFirmwareDownload()) {
            SuspendUsers();
            if (app)
                app->SetProjectActive(0);
            return false;
        }
        // After the firmware change the project is opened again from its file, so that it is this
        // project that the steps below write to the drive.
        if (app) {
            // Paths use "/" on this platform.
            CComBSTR path{std::string_view(app->GetLastProjectFolder() + "/" + app->GetProjectFileName())};
            LONG status = 0;
            Check(Pellix().OpenProject(path, &status));
        }
    }
    std::string reason;
    // The warning is switched off because the reason becomes part of the question. With write
    // false and a jog running it reads "Unable to save project to drive while jogging. Would You
    // like to Disable this Drive Mode?"
    if (!CheckCommandSourceIdle(reason, write, false)) {
        if (AfxMessageBox(reason + " Would You like to Disable this Drive Mode?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        LeaveActiveMode();
    }
    // Here a missing application counts as exclusive access, unlike the other checks in this flow,
    // which require the application to be there.
    const bool exclusive = !app || app->HasExclusiveAccess();
    // The amplifier enable is set to 0 before the project goes down. This also happens when the
    // signatures are equal and nothing else is written.
    if (exclusive)
        WriteInt(kAmplifierEnable, 0);
    if (write && exclusive) {
        LONG result = 0;
        {
            CWaitCursor cursor;
            // The lambda stores its result through a reference, and the code below depends on it,
            // so the write must be complete when ShowWaitWhile returns. The drive objects are
            // released just before the write.
            ShowWaitWhile(kDownloadingString, 0, [&] {
                if (app)
                    app->ReleaseDriveObjects();
                Check(Pellix().WriteProjectToDrive(&result));
            });
        }
        // Result 10 brings a message but keeps the connection, and 1 is plain success. Other
        // results bring an error text and then the disconnection.
        if (result == 10) {
            ShowFirmwareUnsupported();
        } else if (result != 1) {
            std::string text;
            if (GetCompatibilityText(result, text)) {
                Error(text);
            } else if (app && app->IsHardwareType1()) {
                Error("Could not write project to the drive.  Either it contains invalid parameters, or the drive is "
                      "not in the pre-operational state.");
            } else if (CheckCommandSourceIdle(text, true, true)) {
                // Reached only when no generator or motion function is active; otherwise
                // CheckCommandSourceIdle has already shown its own warning, and a second message
                // would follow it.
                Error(kCouldNotWrite);
            }
            DisconnectDrive();
        }
        if (app)
            app->GetUserUnitsTranslation().Initialize();
    }
    return true;
}

// ---------------------------------------------------------------- command source

bool CMainFrame::CheckCommandSourceIdle(std::string& text, bool write, bool warn)
{
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
    const char* reason = nullptr;
    // Only the listed sources count as busy. Any other value returns true and leaves the caller's
    // text unchanged.
    switch (static_cast<int>(mode.CommandSourceControl)) {
    case 1:
        reason = "with waveform generator running";
        break;
    case 3:
        reason = "with the PVT generator running";
        break;
    case 14:
        reason = "while flux reference is tuning";
        break;
    case 16:
        reason = "while homing";
        break;
    case 17:
        reason = "with Motion Engine enabled";
        break;
    case 18:
        reason = "while jogging";
        break;
    default:
        return true;
    }
    text = std::string("Unable to ") + (write ? "write" : "save") + " project to drive " + reason + ".";
    if (warn)
        Warn(text);
    return false;
}

// Reads the mode afresh and stops the source by the means that belongs to it. The numbers must
// stay in step with those in CheckCommandSourceIdle; a case whose commander is absent does
// nothing.
void CMainFrame::LeaveActiveMode()
{
    CKavelin300App* app = GetApp();
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
    switch (static_cast<int>(mode.CommandSourceControl)) {
    case 1:
    case 14:
        ReturnControlToSource();
        break;
    case 3:
        if (app && app->GetPVTCommander())
            app->GetPVTCommander()->StopPvt();
        break;
    case 16:
        if (app && app->GetHomeCommander())
            app->GetHomeCommander()->Abort();
        break;
    case 17:
        if (app && app->GetMotionEngineCommander())
            app->GetMotionEngineCommander()->EnterMode(false);
        break;
    case 18:
        if (app && app->GetJogCommander())
            app->GetJogCommander()->StopJog();
        break;
    default:
        break;
    }
}

// Sets the selections to zero and leaves the rest of the mode alone, including the gain set that
// ReturnControlToSource still needs. A command source of 0 is one that CheckCommandSourceIdle
// treats as idle.
void CMainFrame::ClearCommandSelections(ActiveDriveMode& mode)
{
    mode.ControlLoopConfiguration = ControlLoopConfigurations{};
    mode.CommandProfilerSelection = CommandProfilerSelect{};
    mode.SourceModifierSelection = SourceModifierSelect{};
    mode.LoopOffsetSourceSelection = LoopOffsetSourceSelect{};
    mode.CommandSourceControl = CommandSourceControls{};
}

void CMainFrame::ReturnControlToSource()
{
    CKavelin300App* app = GetApp();
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
    ClearCommandSelections(mode);
    PARAMETER_ERRORS error{};
    // The current gain set is placed in the server before the access check, so this happens even
    // when nothing may be written to the drive. The later WriteParameterToDrive call sends this
    // value.
    Check(Pellix().SetParameterValueInt(kGainSelection, static_cast<LONG>(mode.GainSet), &error));
    // Without exclusive access, or during homing or phase detection, the mode on the drive is left
    // as it is.
    if (app && (!app->HasExclusiveAccess() || app->IsHomingActive() || app->IsPhaseDetectActive(false)))
        return;
    kv_drive::SetActiveDriveMode(Pellix(), mode, WriteValuesToTheDrive);
    Check(Pellix().WriteParameterToDrive(kGainSelection, &result));
    if (app)
        app->SetProjectModified(1);
}

// ---------------------------------------------------------------- waveform check

void CMainFrame::CheckWaveformAfterUpload()
{
    // This runs inside a timer callback, and an exception must not escape through the system code
    // that called it.
    try {
        if (!HasServer())
            return;
        if (IsWaveformOnLoop())
            Warn("The waveform generator is connected to a loop.");
        CKavelin300App* app = GetApp();
        if (!app || !app->GetDriveAdapter())
            return;
        qvx_drive::AutoCommCommander autoComm(app->GetDriveAdapter(), app->GetDriveClock());
        // The restore changes the drive's setup, so it requires exclusive access and marks the
        // project as modified afterwards.
        if (autoComm.IsAutoCommActive() && app->HasExclusiveAccess()) {
            autoComm.Restore();
            app->SetProjectModified(1);
        }
    } catch (const std::exception& e) {
        ReportHandlerFault("Waveform check", e.what());
    }
}

// ---------------------------------------------------------------- disconnect

void CMainFrame::OnDisconnect()
{
    // The drive stops before the user is asked anything: it does not go on
    // moving while a question stands open.
    HaltStartedOperations();
    // If the user declines here, the drive stays connected, but the operations halted above are
    // not started again.
    if (!SavePendingChangesForDisconnect())
        return;
    // What the Motion Panel still runs (a halt the drive refused) is tried
    // again while the link is still open.
    if (m_pMotionPanel)
        m_pMotionPanel->HaltAll();
    CKavelin300App* app = GetApp();
    CView* scope = app ? app->FindOpenView("Scope") : nullptr;
    if (scope)
        TurnOffScope(*scope);
    try {
        Pause(kDisconnectPauseMs);
        SetConnectionState(false, true);
        if (HasServer()) {
            if (app)
                app->UpdateCaptionBar();
            if (IsWaveformOnLoop())
                Warn("The waveform generator is still connected to a loop.");
        }
    } catch (const std::exception& e) {
        ReportHandlerFault("Disconnect", e.what());
    }
    // The view is looked up again because it may have been closed while the warning stood open and
    // messages were being dispatched. The old pointer is only compared until the lookup confirms
    // that it still refers to an open view.
    if (scope && app && app->FindOpenView("Scope") == scope) {
        scope->Invalidate();
        scope->UpdateWindow();
    }
}

void CMainFrame::HaltStartedOperations()
{
    if (m_pMotionPanel)
        m_pMotionPanel->HaltAll();
    HaltRunningSequence();
    CKavelin300App* app = GetApp();
    CView* scope = app ? app->FindOpenView("Scope") : nullptr;
    // A non-null graph implies that the application exists, since the view was found through it;
    // the access check below relies on that.
    auto* graph = dynamic_cast<CGraphDisplay*>(scope);
    // Only the generator: the plot shows "Off-Line" once the link has gone,
    // and the user may still keep the drive.
    if (graph != nullptr && app->HasExclusiveAccess())
        TurnOffGenerator(*graph);
}

// True means nothing is left running that this program started, including the case where there was
// nothing to stop. False is returned after the user has been told, by a fault report or by the
// warning.
bool CMainFrame::HaltRunningSequence()
{
    CKavelin300App* app = GetApp();
    qvx_drive::MotionEngineCommander* engine = app ? app->GetMotionEngineCommander() : nullptr;
    // Without exclusive access the program started nothing on the engine.
    if (engine == nullptr || !engine->IsConnected() || !app->HasExclusiveAccess())
        return true;
    try {
        // The last tick's state may be old: a run started since would go on.
        if (!engine->ReadState() || !engine->IsRunning())
            return true;
        if (engine->StopSequence())
            return true;
    } catch (const std::exception& e) {
        ReportHandlerFault("Halt", e.what());
        return false;
    }
    Warn(kSequenceNotHalted);
    return false;
}

// With no open scope there is no generator to switch off, which counts as success.
bool CMainFrame::TurnOffOpenScope()
{
    CKavelin300App* app = GetApp();
    CView* scope = app ? app->FindOpenView("Scope") : nullptr;
    return scope == nullptr || TurnOffScopeGenerator(*scope);
}

// Before the drive goes or changes its configuration: the scope's waveform
// generator is switched off and the plot shows "Off-Line".
void CMainFrame::TurnOffScope(CView& scope)
{
    TurnOffScopeGenerator(scope);
}

bool CMainFrame::TurnOffScopeGenerator(CView& scope)
{
    auto* graph = dynamic_cast<CGraphDisplay*>(&scope);
    if (graph == nullptr)
        return true;
    // The result is kept while the plot is set to off-line, so the display changes even when the
    // generator could not be switched off.
    const bool off = TurnOffGenerator(*graph);
    graph->Capture().ShowOffline();
    return off;
}

// A graph without a waveform page counts as switched off. A failure is reported here and becomes
// false, so callers can carry on with their remaining steps.
bool CMainFrame::TurnOffGenerator(CGraphDisplay& graph)
{
    try {
        CWaveFormGeneratorPage* page = graph.WaveformPage();
        return page == nullptr || page->TurnOff();
    } catch (const std::exception& e) {
        ReportHandlerFault("Scope", e.what());
    }
    return false;
}
