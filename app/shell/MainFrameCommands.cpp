// The Drive menu's commands on a connected drive (enable, motion ready,
// switching configuration and gains, store, restore, firmware download) and
// the handling of unapplied changes that they, the disconnection and the
// closing of the main window share. Everything runs on the user-interface
// thread. A failing server call ends the command where it stands: it is
// reported once, the frame lock is released and drive-data users that the
// command suspended are resumed.

#include <mutex>
#include <string>
#include <vector>

#include "app/connection/COMDriveAdapter.h"
#include "app/connection/DataInconsistanceDialog.h"
#include "app/connection/DriveModeCalls.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/controls/QVXSaveDlg.h"
#include "app/framework/controls/WaitDialog.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/model/DriveModel.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LoopResources.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/Kavelin300Doc.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/View.h"

namespace {

// Parameter codes handed to the server's get, set and write calls. kAuxiliaryClass differs in use:
// it is only written, to send kAuxiliaryMode and kAuxiliaryValue together after both were set.
// kCommandInput is a base to which PrepareEnable adds 0 to 7.
constexpr LONG kAmplifierStop = 0x130006;
constexpr LONG kEnableLatch = 0x130022;
constexpr LONG kJogLatch = 0x130004;
constexpr LONG kGainSelect = 0x130027;
constexpr LONG kPresentPosition = 0x3B0000;
constexpr LONG kCommandInput = 0x340000;
constexpr LONG kAuxiliaryMode = 0x3D0003;
constexpr LONG kAuxiliaryValue = 0x3D0004;
constexpr LONG kAuxiliaryClass = 0x403D0000;
// The wait for the verified position read before an enable.
constexpr ULONG kPositionWaitMs = 1000;
constexpr int kLatchPauseMs = 10;
constexpr int kWaitDialogMs = 2000;
constexpr int kBridgePollMs = 500;
// With kBridgePollMs this bounds the wait for the bridge to go off before a firmware download: 10
// pauses of 500 ms, so 5 seconds plus the time of the status readings.
constexpr int kBridgePolls = 10;
constexpr int kCloseDisconnectPauseMs = 300;
constexpr UINT kStoreWaitText = 270;
constexpr UINT kRestoreWaitText = 271;
constexpr UINT kWriteProjectWaitText = 274;
constexpr int kQuickStopOption = 64;
constexpr int kConfigurationClass = 13;
constexpr const char* kCouldNotWrite = "Could not write project to the drive.";

// Sets the value in the server; sending it to the drive takes a separate Write. Only a failed call
// throws. The PARAMETER_ERRORS answer is dropped here, so a caller that must know of a refused
// value calls the server itself, as preloadInput in PrepareEnable does.
void SetInt(IPellix& pellix, LONG code, LONG value)
{
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.SetParameterValueInt(code, value, &error));
}

// Gives the value the server holds and asks for no read from the drive. Where a fresh value
// matters, a verified read has to come first, as in PrepareEnable.
LONG GetInt(IPellix& pellix, LONG code)
{
    LONG value = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.GetParameterValueInt(code, &value, &error));
    return value;
}

void Write(IPellix& pellix, LONG code)
{
    LONG result = 0;
    qvx::com::ThrowIfFailed(pellix.WriteParameterToDrive(code, &result));
}

// Set comes before write because the write call carries only the code: it sends whatever value the
// server holds for it at that moment.
void SetAndWrite(IPellix& pellix, LONG code, LONG value)
{
    SetInt(pellix, code, value);
    Write(pellix, code);
}

}  // namespace

// ---------------------------------------------------------------- helpers

void CMainFrame::Pause(int milliseconds)
{
    // The application's clock is preferred so that a replaced clock governs these waits too; the
    // steady clock serves when there is no application or it has no clock.
    CKavelin300App* app = GetApp();
    qvx_drive::IDriveClock* clock = app ? app->GetDriveClock() : nullptr;
    (clock ? *clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(milliseconds);
}

// Shows the window, runs the work, then waits the full `milliseconds` on top of the work's own
// time. An empty `work` makes it a plain timed notice, as OnRestore uses it. An exception from the
// work passes through to the caller and skips the pause.
void CMainFrame::ShowWaitWhile(UINT text, int milliseconds, const std::function<void()>& work)
{
    CWaitDialog wait(this);
    wait.SetMessageId(text);
    wait.ShowModeless(this);
    // Closes the window on every way out of the function. Without it an exception from `work`
    // would skip the closing call.
    struct Closer {
        CWaitDialog& w;
        ~Closer() { w.DestroyWindow(); }
    } closer{wait};
    if (work)
        work();
    if (milliseconds > 0)
        Pause(milliseconds);
}

// Runs the command under the fault reporter and answers false when it failed. An early return
// inside the command is no failure, so callers that need the outcome keep their own flag, as
// StoreToDrive does with `stored`.
bool CMainFrame::RunDriveCommand(const char* where, const std::function<void()>& command)
{
    return SafeCall(where, command);
}

bool CMainFrame::RefuseWithoutExclusiveAccess(const char* text, const char* caption)
{
    CKavelin300App* app = GetApp();
    // A missing application counts as no exclusive access, so the command is refused then too.
    if (app && app->HasExclusiveAccess())
        return false;
    MessageBox(text, caption, MB_OK | MB_ICONERROR);
    return true;
}

bool CMainFrame::IsDriveConnected()
{
    // HasServer is tested first because the status query needs a server. The query can throw, so
    // callers run this inside a guarded command.
    return HasServer() && ConnectionStatus() != 0;
}

bool CMainFrame::SaveProjectForStore()
{
    CKavelin300App* app = GetApp();
    return app && app->SaveProjectFile(false);
}

// ---------------------------------------------------------------- enable

void CMainFrame::OnEnableDrive()
{
    // The order matters: access, server, then PrepareEnable, which puts the drive's command input
    // in order while the bridge is still off. The bridge is commanded on only after that step
    // answered 0.
    RunDriveCommand("Enable Drive", [this] {
        if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to enable the drive.",
                                         "Enable Drive Error"))
            return;
        if (!HasServer())
            return;
        if (PrepareEnable() == 1)
            return;
        m_disableAvailable = true;
        m_enableAvailable = false;
        SetDriveButtons(false);
        qvx::com::ThrowIfFailed(Pellix().CommandEnableBridge());
    });
}

// Makes the drive's command match where the motor stands, so that enabling does not make it jump.
// When the enable latch parameter is available, a pulse of it does the work; otherwise the
// position is read and loaded into the input that the active mode uses. Any mode not named below
// needs no preparation and answers 0.
int CMainFrame::PrepareEnable()
{
    CKavelin300App* app = GetApp();
    if (!app || !HasServer())
        return 1;
    IPellix& pellix = Pellix();
    DRIVE_CONTROL_LOOP_MODES state{};
    app->GetDriveModeState(state);
    // Bit 4 of the mode state decides whether the latch pulse or the verified position read is
    // needed: a state of 5 or 6 has it, a state of 3 does not.
    const bool latched = (static_cast<int>(state) & 4) != 0;
    LONG available = 0;
    qvx::com::ThrowIfFailed(pellix.IsAvailable(kEnableLatch, &available));
    if (available) {
        if (latched)
            PulseEnableLatch();
        return 0;
    }
    // The position is read verified and its ticket awaited: a cached value
    // would move the motor to an old position when the bridge comes on.
    LONG position = 0;
    if (latched) {
        ULONG handle = 0;
        LONG queued = 0;
        qvx::com::ThrowIfFailed(pellix.ReadParameterVerifiedFromDrive(kPresentPosition, &handle, &queued));
        ULONG status = 0;
        ULONG sent = 0;
        if (queued)
            qvx::com::ThrowIfFailed(pellix.MessageVerifiedSentStatus(handle, &status, kPositionWaitMs, &sent));
        // Three ways to fail: the read was not queued, it was not sent within kPositionWaitMs, or
        // its status is not 1. Only after all three are ruled out does the server's value count as
        // the present position.
        if (!queued || !sent || status != 1) {
            ReportHandlerFault("Enable Drive",
                               "The drive's present position could not be read; the bridge stays disabled.");
            return 1;
        }
        position = GetInt(pellix, kPresentPosition);
    }
    // Scales the integer position to the unit of the command inputs: a position of 131070 becomes
    // 2.0, and 32767 becomes just under 0.5.
    const double preload = position / 65535.0;
    const int mode = app->GetActiveDriveMode();
    PARAMETER_ERRORS error{};
    // A preload the server refuses (a position beyond the input's range)
    // would leave the old command in the drive: the bridge stays disabled.
    auto preloadInput = [&](LONG code) {
        qvx::com::ThrowIfFailed(pellix.SetParameterValueDouble(code, preload, &error));
        if (error != PARAMETER_OK) {
            ReportHandlerFault(
                "Enable Drive",
                "The command input could not take the drive's present position; the bridge stays disabled.");
            return false;
        }
        Write(pellix, code);
        return true;
    };
    // Each of these modes has its own command input, found by its distance from the first mode of
    // its range: mode 26 uses kCommandInput + 2.
    if (mode >= 24 && mode <= 27) {
        if (!preloadInput(kCommandInput + (mode - 24)))
            return 1;
    } else if (mode >= 8 && mode <= 11) {
        // The second range takes the four inputs after the first: mode 8 uses kCommandInput + 4
        // and mode 11 uses kCommandInput + 7.
        if (!preloadInput(kCommandInput + 4 + (mode - 8)))
            return 1;
    } else if (mode == 18 || mode == 30) {
        // These modes take the position through the auxiliary parameters, which are borrowed for
        // the purpose. Their values are saved first, the position is set and sent, the jog latch
        // is pulsed to 1 and back to 0, and then the saved values are set and sent again. The
        // restoring must follow the pulse, or the latch would meet the old value.
        const LONG savedMode = GetInt(pellix, kAuxiliaryMode);
        const LONG savedValue = GetInt(pellix, kAuxiliaryValue);
        SetInt(pellix, kAuxiliaryMode, 1);
        SetInt(pellix, kAuxiliaryValue, position);
        Write(pellix, kAuxiliaryClass);
        SetAndWrite(pellix, kJogLatch, 1);
        SetAndWrite(pellix, kJogLatch, 0);
        SetInt(pellix, kAuxiliaryMode, savedMode);
        SetInt(pellix, kAuxiliaryValue, savedValue);
        Write(pellix, kAuxiliaryClass);
    } else if ((mode >= 19 && mode <= 23) || mode == 28) {
        // In these modes nothing is preloaded, so the motor may move abruptly once the bridge is
        // on. The user has to accept that; Cancel ends the enable with the bridge still off.
        if (AfxMessageBox("Control will be returned to the command source and the motor may experience abrupt motion.",
                          MB_OKCANCEL) == IDCANCEL)
            return 1;
    }
    return 0;
}

void CMainFrame::PulseEnableLatch()
{
    // Holds the lock over the whole pulse, so that no second pulse can fall between the 1 and the
    // 0. The mutex is not recursive: nothing called from here may pulse the latch again. An
    // exception releases it.
    std::lock_guard<std::mutex> lock(m_frameLock);
    IPellix& pellix = Pellix();
    SetAndWrite(pellix, kEnableLatch, 1);
    Pause(kLatchPauseMs);
    SetAndWrite(pellix, kEnableLatch, 0);
}

// ---------------------------------------------------------------- motion, configuration, gains

void CMainFrame::OnMotionReady()
{
    RunDriveCommand("Motion Ready", [this] {
        if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to control the drive.",
                                         "Control Drive Error"))
            return;
        if (!HasServer())
            return;
        // The two Command toolbar buttons and the two flags change together: the update rules read
        // the flags, so changing only the buttons would let the next update set them back.
        EnableCommandButtons({{32860, false}, {32859, true}});
        m_stopAvailable = true;
        m_motionAvailable = false;
        SetAndWrite(Pellix(), kAmplifierStop, 0);
    });
}

void CMainFrame::OnSwitchConfiguration()
{
    RunDriveCommand("Switch Configurations", [this] {
        if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to control the drive.",
                                         "Control Drive Error"))
            return;
        CKavelin300App* app = GetApp();
        if (!app || !HasServer())
            return;
        // An open Scope view is turned off before the mode is read and changed, so that the new
        // configuration does not start under the scope's generator.
        if (CView* scope = app->FindOpenView("Scope"))
            TurnOffScope(*scope);
        IPellix& pellix = Pellix();
        ActiveDriveMode mode{};
        LONG result = 0;
        qvx::com::ThrowIfFailed(pellix.GetActiveDriveMode(&mode, UseCurrentValues, &result));
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        qvx_drive::DriveModel* edited = app->GetEditedModel();
        // The configuration settings are brought in before the edited model is asked about them;
        // the choice of configuration and gain set below rests on them.
        if (manager)
            manager->EnsureTransfer(kConfigurationClass);
        if (!edited)
            return;
        qvx_drive::DriveConfigurationSettings& settings = edited->GetControl().GetDriveConfiguration();
        // Without a second configuration the loop configuration stays as it is, but the rest still
        // runs: command selections are cleared and the parameter sets are aligned with the active
        // configuration.
        if (settings.IsSecondConfigurationEnabled())
            mode.LoopConfiguration = mode.LoopConfiguration == Configuration0 ? Configuration1 : Configuration0;
        ClearCommandSelections(mode);
        // Gain set, profiler set and source modifier set must follow the loop configuration. Going
        // from Configuration0 to Configuration1 gives 1 here, so the profiler and modifier sets
        // become 1, while the gain set is the one configuration 1 names. If that configuration is
        // not found, the gain set read from the drive mode stays.
        const int configuration = mode.LoopConfiguration == Configuration1 ? 1 : 0;
        if (const auto* chosen = settings.GetConfiguration(configuration))
            mode.GainSet = ActiveConfigurationStatuses(chosen->GetGainSet());
        mode.ProfilerParameterSet = ActiveConfigurationStatuses(configuration);
        mode.SourceModifierParameterSet = ActiveConfigurationStatuses(configuration);
        kv_drive::SetActiveDriveMode(pellix, mode, WriteValuesToTheDrive);
    });
}

void CMainFrame::OnSwitchGains()
{
    RunDriveCommand("Switch Gains", [this] {
        if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to control the drive.",
                                         "Control Drive Error"))
            return;
        if (!HasServer())
            return;
        IPellix& pellix = Pellix();
        ActiveDriveMode mode{};
        LONG result = 0;
        qvx::com::ThrowIfFailed(pellix.GetActiveDriveMode(&mode, UseCurrentValues, &result));
        // Selects the other gain set: 1 when set zero is active, 0 in every other case.
        SetAndWrite(pellix, kGainSelect, mode.GainSet == ZeroActive ? 1 : 0);
    });
}

// ---------------------------------------------------------------- store and restore

bool CMainFrame::StoreToDrive(bool silent)
{
    bool stored = false;
    RunDriveCommand("Store", [&] {
        if (!IsDriveConnected()) {
            AfxMessageBox("You are not connected to a drive.", MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to store parameters.",
                                         "Store Parameter Error"))
            return;
        std::string reason;
        // The command source check runs even for a silent store; it is asked to warn the user, so
        // `reason` is not shown again here.
        if (!CheckCommandSourceIdle(reason, false, true))
            return;
        if (!silent && AfxMessageBox("Press OK to store drive parameters to non-volatile memory",
                                     MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
            // m_storeDone is set when the user declines as well as when the store goes ahead. Only
            // the return value tells that the store was sent.
            m_storeDone = true;
            return;
        }
        m_storeDone = true;
        IPellix& pellix = Pellix();
        PELLIX_COMMUNICATION_INTERFACES link{};
        PELLIX_INTERFACE_ERRORS linkError{};
        qvx::com::ThrowIfFailed(pellix.GetDriveCommunicationInterface(&link, &linkError));
        // The parameters written before the store depend on the link in use: codes 0 and 1 for
        // RS-485, codes 2 and 3 for RS-232. On another link nothing is written and the store
        // follows directly.
        if (link == RS_485) {
            Write(pellix, 0);
            Write(pellix, 1);
        } else if (link == RS_232) {
            Write(pellix, 2);
            Write(pellix, 3);
        }
        CKavelin300App* app = GetApp();
        ShowWaitWhile(kStoreWaitText, kWaitDialogMs, [&] {
            qvx::com::ThrowIfFailed(pellix.StoreDriveParameter());
            if (app)
                app->StoreStorageArea();
        });
        // Reached only when neither the store call nor the storage area threw; a failure leaves
        // the answer false.
        stored = true;
    });
    return stored;
}

void CMainFrame::OnRestore()
{
    // True from the suspension of the drive-data users until this command has resumed them. It
    // lives outside the command so that the code after it can make up for a resume that an
    // exception skipped.
    bool suspended = false;
    const bool done = RunDriveCommand("Restore", [&] {
        if (!IsDriveConnected()) {
            AfxMessageBox("You are not connected to a drive.", MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to restore parameters.",
                                         "Restore Parameter Error"))
            return;
        CKavelin300App* app = GetApp();
        if (app->IsPhaseDetectActive(false)) {
            AfxMessageBox(kv_resources::IDS_PHASE_DETECT_ASSERTED, MB_OK);
            return;
        }
        if (m_driveEnabled && app->GetDisableBridgeOption() == kQuickStopOption) {
            MessageBox("Restoring drive parameters cannot be performed while the bridge is enabled and the selected "
                       "HotKey function setting is set to commanded quick stop.",
                       "Bridge Disabling Required", MB_OK | MB_ICONWARNING);
            return;
        }
        if (AfxMessageBox("Press OK to restore drive parameters to the parameters in non-volatile memory.\n The "
                          "bridge will be disabled with the commanded inhibit.",
                          MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
            return;
        // Closes the open views, which would go on showing values from before the restore. The
        // document named "QVX_Dr" stays open.
        for (CDocument* document : OpenDocuments(*app)) {
            if (DocNameOf(document) != "QVX_Dr")
                document->OnCloseDocument();
        }
        IPellix& pellix = Pellix();
        // Bridge off, users suspended, then restore: the parameters change only once the disable
        // was commanded, and no poll reads them in between. The objects held from the drive are
        // released before the project is read back, so they do not outlive the values they came
        // from.
        qvx::com::ThrowIfFailed(pellix.CommandDisableBridge());
        SuspendDriveDataUsers(DriveDataUserList::Instance());
        suspended = true;
        qvx::com::ThrowIfFailed(pellix.RestoreDriveParameter());
        ShowWaitWhile(kRestoreWaitText, kWaitDialogMs, {});
        app->ReleaseDriveObjects();
        LONG read = 0;
        qvx::com::ThrowIfFailed(pellix.ReadProjectFromDrive(&read));
        // Answer 3 means the user must choose how to go on. When that ends in a disconnection
        // answered with false, the users were already resumed there, which is why this returns
        // with `suspended` still true. Answers 0 and 10 are reported, and the command goes on to
        // resume the polls.
        if (read == 3) {
            if (!ResolveRestoredInconsistency())
                return;
        } else if (read == 0) {
            AfxMessageBox("Project file failed to upload correctly.", MB_OK | MB_ICONERROR);
        } else if (read == 10) {
            ShowFirmwareUnsupported();
        }
        ResumeDriveDataUsers();
        suspended = false;
        app->UpdateCaptionBar();
    });
    // A failure must not leave the polls stopped while the drive stays
    // connected.
    if (!done && suspended)
        SafeCall("Restore", [this] { ResumeDriveDataUsers(); });
}

void CMainFrame::ResumeDriveDataUsers()
{
    CKavelin300App* app = GetApp();
    DriveDataUserList::Instance()->NotifyAll(app ? app->GetDriveAdapter() : nullptr);
}

// Answers true for result 1 and for result 10, which also brings the firmware message. Any other
// result shows its compatibility text, or the general one when it has none, and answers false.
bool CMainFrame::WriteRestoredProject()
{
    LONG written = 0;
    ShowWaitWhile(kWriteProjectWaitText, 0, [&] { qvx::com::ThrowIfFailed(Pellix().WriteProjectToDrive(&written)); });
    if (written == 10)
        ShowFirmwareUnsupported();
    if (written == 1 || written == 10)
        return true;
    std::string text;
    if (!GetCompatibilityText(written, text))
        text = kCouldNotWrite;
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return false;
}

// The drive is let go here, not merely asked about: the application's
// connection query would keep a drive the server still reports connected.
bool CMainFrame::ResolveRestoredInconsistency()
{
    CKavelin300App* app = GetApp();
    CDataInconsistanceDialog dialog(this);
    if (!app->HasExclusiveAccess())
        dialog.SetInconsistent();
    RunModal(dialog, 0);
    switch (dialog.GetChoice()) {
    case 1:
        // A project that was not opened is not written, and the user hears why.
        if (app->ShowOpenProjectDialogToDownload() != 1)
            AfxMessageBox(kCouldNotWrite, MB_OK | MB_ICONERROR);
        else if (WriteRestoredProject())
            return true;
        DisconnectDrive();
        ResumeDriveDataUsers();
        return false;
    case 2: {
        // The defaults are loaded into the server first, then written to the drive, and the
        // project is read back so that the server matches what the drive took. A failed write
        // disconnects but still answers true, leaving the resume to OnRestore.
        qvx::com::ThrowIfFailed(Pellix().LoadEpromParametersDefaults());
        if (WriteRestoredProject()) {
            LONG read = 0;
            qvx::com::ThrowIfFailed(Pellix().ReadProjectFromDrive(&read));
            if (read == 10)
                ShowFirmwareUnsupported();
        } else {
            DisconnectDrive();
        }
        return true;
    }
    default:
        DisconnectDrive();
        ResumeDriveDataUsers();
        return false;
    }
}

// ---------------------------------------------------------------- firmware download

void CMainFrame::OnFirmwareDownload()
{
    RunDriveCommand("Firmware Download", [this] {
        CKavelin300App* app = GetApp();
        if (!app)
            return;
        if (!IsDriveConnected()) {
            AfxMessageBox("You must be connected to a drive to burn firmware.", MB_OK | MB_ICONINFORMATION);
            return;
        }
        // Settles unapplied changes and closes the views before the drive is touched; Cancel ends
        // the download here.
        if (!SavePendingChanges(true, true))
            return;
        if (app->IsDriveEnabled() &&
            AfxMessageBox("The Bridge must be disabled before downloading Firmware. Proceed?", MB_OKCANCEL) != IDOK)
            return;
        OnDisableDrive();
        int polls = 0;
        // The count is tested before the pause, so the message comes after ten full pauses and a
        // last look at the bridge. The status is refreshed in each round, before the condition is
        // tested again.
        while (app->IsDriveEnabled()) {
            if (polls == kBridgePolls) {
                AfxMessageBox("Bridge did not disable", MB_OK);
                return;
            }
            Pause(kBridgePollMs);
            UpdateBridgeStatus();
            ++polls;
        }
        // This only advises and offers the Connect dialog; the download goes on whatever the user
        // did there. It comes after the bridge is off, since reconnecting may take time.
        CheckBurnBaudRate();
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        if (manager && !manager->ApproveChange(kConfigurationClass))
            return;
        RunFirmwareDownload();
        // What follows depends on the state of the drive, not on the dialog's answer: a cancelled
        // download with a working connection refreshes the caption, toolbars and tree like a
        // finished one.
        if (IsDriveConnected() && !app->IsDriveBelowOperational()) {
            app->UpdateCaptionBar();
            ResetToolbarAndTree();
        } else {
            app->SetProjectActive(false);
        }
    });
}

void CMainFrame::CheckBurnBaudRate()
{
    IPellix& pellix = Pellix();
    PELLIX_COMMUNICATION_INTERFACES link{};
    PELLIX_INTERFACE_ERRORS linkError{};
    qvx::com::ThrowIfFailed(pellix.GetDriveCommunicationInterface(&link, &linkError));
    if (link != RS_232)
        return;
    CComBSTR baud;
    qvx::com::ThrowIfFailed(pellix.GetBaudRate(&baud));
    // An exact comparison of the text: any baud rate other than "115200" brings the message and
    // then the Connect command.
    if (baud.ToUtf8() == "115200")
        return;
    AfxMessageBox("Baud rate is less than 115200.\nChange the baud rate to 115200 before burning firmware.", MB_OK);
    SendMessage(WM_COMMAND, kConnectCommand, 0);
}

// ---------------------------------------------------------------- unapplied changes and closing

std::vector<std::string> CMainFrame::ListFormViewDocuments()
{
    std::vector<std::string> names;
    CKavelin300App* app = GetApp();
    if (!app)
        return names;
    for (CDocument* document : OpenDocuments(*app)) {
        // Lists each document whose first view is a form view, whether or not that view has
        // changes.
        if (dynamic_cast<CQVXFormView*>(document->GetFirstView()))
            names.push_back(document->GetTitle());
    }
    return names;
}

int CMainFrame::RunSaveDialog(const std::string& name, bool showChangeList, bool projectOption, bool hideList,
                              bool storeOption)
{
    // Only this answer is cleared before the dialog. The save and store answers keep their former
    // values unless the user presses OK, so a caller must look at the result before it uses them.
    m_keepAnswer = false;
    CComPtr<IPellix> pellix;
    if (CKavelin300App* app = GetApp())
        app->GetPellix(pellix);
    CQVXSaveDlg dialog(pellix, this);
    dialog.SetProjectOption(projectOption);
    // With the project option the list holds the titles of the open form views and `name` is not
    // used; without it `name` is the single entry.
    dialog.AddChangedItems(projectOption ? ListFormViewDocuments() : std::vector<std::string>{name});
    dialog.SetShowChangeList(showChangeList);
    dialog.SetHideList(hideList);
    dialog.SetStoreOption(storeOption);
    if (hideList)
        dialog.SetKeepUnchecked(dialog.IsConnected());
    const int result = RunModal(dialog, 0);
    if (result == IDOK) {
        m_saveProjectAnswer = dialog.m_saveProject;
        m_storeAnswer = dialog.m_storeToNvm;
        m_keepAnswer = dialog.m_keepChanges;
        // OK with every box unchecked counts as No. Callers can therefore take IDOK to mean that
        // at least one of save, store or keep was chosen.
        m_saveDialogResult = (m_saveProjectAnswer || m_storeAnswer || m_keepAnswer) ? IDOK : IDNO;
    } else {
        m_saveDialogResult = result;
    }
    return m_saveDialogResult;
}

void CMainFrame::SaveAndStore(bool saveProject, bool store)
{
    CKavelin300App* app = GetApp();
    // The project file is written only when it has changes, and before the store. The store does
    // not depend on the save, and being silent it skips the confirmation, as the user already
    // chose it in the dialog.
    if (saveProject && app && app->IsProjectModified())
        SaveProjectForStore();
    // Only a store that was made shows its wait; the refused one has its
    // own box, and nothing is being written.
    if (store)
        StoreToDrive(true);
}

// Asks at most once and uses that answer for every modified view and for the project. IDOK applies
// or keeps the changes, IDNO drops the views' pending flags, IDCANCEL leaves everything pending
// and answers false. With `ask` false the answer is IDOK from the start.
bool CMainFrame::SavePendingChanges(bool ask, bool closeViews)
{
    CKavelin300App* app = GetApp();
    if (!app)
        return true;
    int answer = IDOK;
    bool asked = false;
    for (CDocument* document : OpenDocuments(*app)) {
        auto* view = dynamic_cast<CQVXFormView*>(document->GetFirstView());
        if (!view || !view->IsModified())
            continue;
        if (ask && !asked) {
            auto* kavelinDoc = dynamic_cast<CKavelin300Doc*>(document);
            answer = RunSaveDialog("All Open Windows", false, true, false, kavelinDoc && kavelinDoc->IsSaveAndStore());
            asked = true;
        }
        if (answer == IDOK)
            view->ApplyOrKeep();
        else if (answer == IDNO)
            view->SetPendingFlag(false);
    }
    // Looked at after the views, so that a project change made by applying one is covered by the
    // same answer. The second dialog comes only when no modified view has brought up the first.
    if (app->IsProjectModified()) {
        if (ask && !asked) {
            answer = RunSaveDialog("Just Project", false, true, true, false);
            asked = true;
        }
        if (answer == IDOK)
            SaveAndStore(m_saveProjectAnswer, m_storeAnswer);
    }
    if (ask && closeViews && answer != IDCANCEL)
        CloseViews(false);
    return answer != IDCANCEL;
}

void CMainFrame::OnClose()
{
    // Clears the answers of an earlier dialog, so that a previous command's choice to save or
    // store cannot act on this closing.
    m_saveProjectAnswer = false;
    m_storeAnswer = false;
    m_keepAnswer = false;
    m_saveDialogResult = IDCANCEL;
    // The drive stops before the user is asked anything: it does not go on
    // moving while a question stands open.
    HaltStartedOperations();
    // Starts as false so that a fault while saving does not hold the window open: only a cancel by
    // the user keeps the program running.
    bool keep = false;
    SafeCall("Close", [&] { keep = !SavePendingChanges(true, false); });
    if (keep)
        return;
    // What the Motion Panel still runs (a halt the drive refused) is tried
    // again while the link is still open.
    if (m_pMotionPanel)
        m_pMotionPanel->HaltAll();
    CloseViews(true);
    // The timers stop before the pause and the disconnection, so that no status poll reaches the
    // drive while it is being let go.
    for (UINT id : {kStatusTextTimer, kDriveStatusTimer, kDriveStateTimer})
        KillFrameTimer(id);
    Pause(kCloseDisconnectPauseMs);
    // The drive is let go, not merely asked about: the application's
    // connection query keeps a drive the server still reports connected.
    SafeCall("Close", [this] {
        if (IsDriveConnected())
            DisconnectDrive();
    });
    CMDIFrameWndEx::OnClose();
}
