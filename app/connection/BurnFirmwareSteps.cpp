/*
 * Carries a firmware download from the chosen file to the updated drive. OnDownload settles the
 * paths through PrepareBurnFiles, hands them to the server and starts a timer, after which OnTimer
 * calls PollBurn to read the server's progress code and text. When the first run completes,
 * FinishBurn calls FinishBurnStep, which either reboots the drive and restores its setup or starts
 * a second, reconfiguring run that is polled in the same way. Members such as m_burning,
 * m_reconfigurationPhase and m_reconfigureFlags carry the state between polls, and OnDownload has
 * to set them up first.
 */
#include "app/connection/BurnFirmware.h"

#include "app/connection/DialogServerCalls.h"
#include "app/connection/DriveResetDialog.h"

#include "app/connection/FirmwareFileHeader.h"
#include "app/connection/FirmwareNameComparison.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/resources/FirmwareResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/com/TextConversion.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderPickerDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/TreeListCtrl.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"
#include "server/guard/GuardValues.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

using namespace kv_firmware;
using namespace kv_resources;
#include "app/connection/BurnFirmwareDetail.h"

using namespace kv_firmware::burn_detail;

void CBurnFirmware::OnDownload()
{
    using qvx::com::ThrowIfFailed;
    try {
        if (PrepareBurnFiles() < 1)
            return;
        if (!IsConnected()) {
            AfxMessageBox("Must be connected to a drive to update firmware.", MB_OK | MB_ICONWARNING);
            return;
        }
        // The value 1 in m_reconfigureFlags silences the connection-loss box in PollBurn. A
        // firmware header file sets it; a segment file sets it unless its header line mentions
        // BOOTLOADER or DOWNGRADE. In engineering mode a segment file leaves the flags as they
        // were.
        const int kind = ReadFirmwareHeaderKind(m_upgradePath);
        if (kind == FirmwareHeaderFile) {
            m_reconfigureFlags = 1;
        } else if (kind == FirmwareSegmentFile) {
            std::string line;
            ReadFirmwareHeaderLine(m_upgradePath, 0, line);
            if (!m_services.engineeringMode)
                m_reconfigureFlags =
                    line.find("BOOTLOADER") == std::string::npos && line.find("DOWNGRADE") == std::string::npos ? 1 : 0;
        } else {
            AppendErrorLine(kind == FirmwareFileUnreadable ? "Unable to open firmware file." : kUnknownFormat);
            return;
        }

        CComPtr<IPellix> pellix = Pellix();
        LONG result = 0;
        PARAMETER_ERRORS error{};
        // A failed read leaves the drive taken as not operational.
        m_operationalMode = 0;
        m_driveOperational = false;
        m_operationalMode = ReadDriveInt(*pellix, kOperationalModeCode, kReadPauseMilliseconds);
        // Modes above 3 count as operational: 3 gives false, 4 gives true. The mode and the
        // start-up sequence are kept in members because the steps after the burn need the values
        // from before it.
        m_driveOperational = m_operationalMode > 3;
        if (m_driveOperational) {
            m_startUpSequenceControl = ReadDriveInt(*pellix, kStartUpSequenceCode, kReadPauseMilliseconds);
            m_reconfigureFlags |= 2;
        }

        // The paths go to the server as they were given: file names are
        // case-sensitive here.
        std::string upgrade = m_upgradePath;
        if (m_services.engineeringMode)
            upgrade += " /Qmx";

        PELLIX_COMMUNICATION_INTERFACES link{};
        PELLIX_INTERFACE_ERRORS linkError{};
        ThrowIfFailed(pellix->GetDriveCommunicationInterface(&link, &linkError));
        // On these links an operational drive is given the full access level before the burn. The
        // value is set at the server first and then written to the drive, so the two calls can't
        // be swapped.
        if (m_driveOperational &&
            (link == RS_232 || link == SYNQ_NET || link == ETHERNET || link == RS_485 || link == USB)) {
            ThrowIfFailed(pellix->SetParameterValueInt(kAccessControlCode, FullAccessValue(), &error));
            ThrowIfFailed(pellix->WriteParameterToDrive(kAccessControlRequest, &result));
        }

        // Fresh state for this burn: the reset question may be asked once, the first run is on,
        // and neither box has been shown.
        m_resetOfferPending = true;
        m_reconfigurationPhase = false;
        m_connectionLossShown = false;
        m_pollFailureShown = false;

        BURN_FIRMWARE_CODES burnError{};
        PELLIX_INTERFACE_ERRORS burnResult{};
        const HRESULT burned =
            pellix->BurnFirmwareFile(CComBSTR(std::string_view(upgrade)), CComBSTR(std::string_view(m_downgradePath)),
                                     0, &burnError, &burnResult);
        // The call can succeed and still carry a refusal in burnError, so both are checked before
        // the controls are locked.
        if (SUCCEEDED(burned) && burnError == ERRORS_NO_ERROR) {
            if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS))
                progress->SetStep(1);
            AppendStatusLine("");
            EnterBurning();
            if (m_services.setCaptionBarText)
                m_services.setCaptionBarText("Burning firmware...");
        }
        // Started whatever the outcome, and before the throw. A refusal in burnError is not
        // reported here; the poll fetches the server's code and text instead.
        StartPollTimer(kFirstPollPeriod);
        ThrowIfFailed(burned);
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}

// Locks the dialog while the server works, for the first run and again for the reconfiguring run.
void CBurnFirmware::EnterBurning()
{
    m_burning = true;
    // The focus moves to a control that stays enabled before the others are disabled, since a
    // disabled window that keeps the focus would leave the keyboard without effect.
    if (CWnd* check = GetDlgItem(IDC_FIRMWARE_CLOSE_ON_COMPLETION))
        check->SetFocus();
    for (int id : {IDC_FIRMWARE_LIST, IDC_FIRMWARE_BROWSE_FOLDER, IDC_FIRMWARE_BROWSE_FILE, IDCANCEL})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    SetDlgItemText(IDCANCEL, "Close");
    m_hasBurned = true;
    ShowData();
    // The users of drive data are suspended first, so they are told to stop before the objects are
    // released.
    if (m_services.suspendDriveDataUsers)
        m_services.suspendDriveDataUsers();
    if (m_services.releaseDriveObjects)
        m_services.releaseDriveObjects();
}

// The close button is enabled whatever the argument, so the dialog can be left when the connection
// is gone.
void CBurnFirmware::EnableFileControls(bool enable)
{
    for (int id : {IDC_FIRMWARE_LIST, IDC_FIRMWARE_BROWSE_FOLDER, IDC_FIRMWARE_BROWSE_FILE})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable ? TRUE : FALSE);
    if (CWnd* close = GetDlgItem(IDCANCEL))
        close->EnableWindow(TRUE);
}

// A running timer keeps its period, and a further call does nothing until KillPollTimer has reset
// the id to 0.
void CBurnFirmware::StartPollTimer(UINT period)
{
    if (m_pollTimer == 0)
        m_pollTimer = SetTimer(kPollTimerId, period);
}

void CBurnFirmware::KillPollTimer()
{
    if (m_pollTimer != 0)
        KillTimer(m_pollTimer);
    m_pollTimer = 0;
}

void CBurnFirmware::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPollTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Stopped before the poll, because PollBurn can open message boxes whose message loop would
    // deliver the next timer event and enter it again. The next shot comes 50 ms after the poll
    // has returned.
    KillPollTimer();
    bool goOn = false;
    try {
        goOn = PollBurn();
    } catch (const std::exception& failure) {
        // A failed call must not end the polling: the controls stay disabled
        // until the engine reports its end.
        if (!m_pollFailureShown) {
            m_pollFailureShown = true;
            ShowFailure(failure);
        }
        // If the failure came after the end of the burn was recorded, m_burning is false and the
        // polling stops.
        goOn = m_burning;
    }
    if (goOn)
        StartPollTimer(kBurnPollPeriod);
}

// Returns whether OnTimer has to start the timer again. The result is also false when
// FinishBurnStep has already started it for the second run.
bool CBurnFirmware::PollBurn()
{
    CComPtr<IPellix> pellix = Pellix();
    LONG code = 0;
    CComBSTR message;
    LONG progress = 0;
    qvx::com::ThrowIfFailed(pellix->GetFirmwareBurnProgress(&code, &message, &progress));
    m_currentText = DriveText(message);

    const bool connected = IsConnected();
    if (!connected && !(m_reconfigureFlags & 1) && !m_connectionLossShown) {
        // Once per burn: the poll goes on behind the box.
        m_connectionLossShown = true;
        EnableDownload(false);
        AfxMessageBox("Communication Error during burning.", MB_OK | MB_ICONWARNING);
    }

    auto* bar = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS);
    bool goOn = false;
    if (code == ERRORS_NO_ERROR) {
        const bool completedText = m_currentText.find(kCompletedText) != std::string::npos;
        // The second run can end without the completion text: the rate line has to arrive while
        // the bar already stands at 105. The position is read before this poll moves the bar, so a
        // first report of 100 sets it to 105 and a later poll takes the end.
        const bool reconfigured = m_reconfigurationPhase && bar && bar->GetPos() == kFinishedPosition &&
                                  m_currentText.find(kRateText) != std::string::npos;
        if (completedText || reconfigured) {
            FinishBurn(m_currentText);
        } else {
            if (bar) {
                // Values from 1 to 99 are shown as they are, and 0 moves the bar by one step.
                // Anything else, such as 100, puts it at 105.
                if (progress >= 1 && progress <= 99)
                    bar->SetPos(progress);
                else if (progress == 0)
                    bar->StepIt();
                else
                    bar->SetPos(kFinishedPosition);
            }
            goOn = true;
        }
    } else if (code == ERRORS_MISSING_CURRENT_FIRMWARE_FILE) {
        // Ends the run but leaves m_downgradePath and m_downgradeState alone. If a downgrade was
        // chosen, PrepareBurnFiles then takes the next selection as the drive's current firmware
        // file.
        m_burning = false;
        m_currentFirmwarePath.clear();
        AppendStatusLine("");
        AppendStatusLine("The Downgrade file selected is " + m_upgradePath);
        AfxMessageBox("Unable to locate the current Firmware(" + m_driveFirmwareName +
                          ") on the drive.\n\n\tPlease "
                          "locate the file.",
                      MB_OK);
        EnableFileControls(IsConnected());
        ShowData();
    } else {
        m_burning = false;
        if (bar)
            bar->SetStep(11);
        AppendStatusLine(m_currentText);
        EnableFileControls(IsConnected());
        // With both paths empty, the next download begins with a new selection instead of taking
        // it as the second file of a downgrade.
        m_upgradePath.clear();
        m_downgradePath.clear();
        ShowData();
    }
    // Polls can bring the same text again and again, so it is added just when the status does not
    // end with it. FinishBurn may have put the completion text into m_currentText, which reaches
    // the status here.
    if (!StatusEndsWith(m_currentText))
        AppendStatusLine(m_currentText);
    return goOn;
}

void CBurnFirmware::FinishBurn(const std::string& text)
{
    // PollBurn passes m_currentText by reference and this method changes that member, so the text
    // is copied first.
    std::string current = text;
    // Skipped in the second run, whose end would otherwise start yet another one.
    if (!m_reconfigurationPhase && FinishBurnStep() == 0) {
        // The server is still at work: its end comes with a later poll.
        m_currentText.clear();
        return;
    }
    m_burning = false;
    auto* bar = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS);
    const bool rate = current.find(kRateText) != std::string::npos;
    // Read at the end of the burn, so a change of the check box while it was running still counts.
    m_closeOnCompletion = IsDlgButtonChecked(IDC_FIRMWARE_CLOSE_ON_COMPLETION) ? 1 : 0;
    if (m_closeOnCompletion) {
        if (rate) {
            AppendStatusLine(current);
            AppendStatusLine(kCompletedText);
        } else if (!StatusEndsWith(current)) {
            AppendStatusLine(current);
        }
        if (bar)
            bar->SetPos(kFinishedPosition);
        ShowData();
        m_currentText.clear();
        // Closes through the base class. The rest of the method, which readies the dialog for
        // another download, is left out on this path.
        CDialog::OnCancel();
        return;
    }

    CComPtr<IPellix> pellix = Pellix();
    if (rate) {
        AppendStatusLine(current);
        m_currentText = kCompletedText;
        if (m_services.setCaptionBarText)
            m_services.setCaptionBarText(m_currentText);
    }
    // The firmware has changed, so its name is read anew; the version comparisons for the next
    // download depend on it.
    LONG available = 0;
    qvx::com::ThrowIfFailed(pellix->IsAvailable(kFirmwareNameCode, &available));
    if (available) {
        CComBSTR name;
        PARAMETER_ERRORS error{};
        qvx::com::ThrowIfFailed(pellix->GetParameterString(kFirmwareNameCode, &name, &error));
        m_driveFirmwareName = DriveText(name);
    } else {
        m_driveFirmwareName = "Unavailable";
    }
    BuildInformationText();
    if (bar) {
        bar->SetStep(11);
        bar->SetPos(kFinishedPosition);
    }
    EnableFileControls(IsConnected());
    // Records which file the drive now runs. After a downgrade to A with B as the former firmware,
    // the current and upgrade paths both become A; after a plain download of C the current path
    // becomes C.
    if (!m_downgradePath.empty()) {
        m_currentFirmwarePath = m_downgradePath;
        m_upgradePath = m_downgradePath;
    } else {
        m_currentFirmwarePath = m_upgradePath;
    }
    m_downgradePath.clear();
    ShowData();
    // The connection is judged after three seconds, and that decides whether the data users resume
    // or the connection status is updated instead.
    Pause(kResumePause);
    if (IsConnected()) {
        if (m_services.resumeDriveDataUsers)
            m_services.resumeDriveDataUsers();
    } else if (m_services.updateConnectionStatus) {
        m_services.updateConnectionStatus();
    }
}

// Returns 1 when FinishBurn can wrap up and 0 when a second run has been requested, whose end
// comes with a later poll.
int CBurnFirmware::FinishBurnStep()
{
    using qvx::com::ThrowIfFailed;
    if (!m_hasBurned || !IsConnected() || m_status == "Validating firmware file")
        return 1;
    CComPtr<IPellix> pellix = Pellix();
    // The values are those from before the burn. Mode 5 with start-up value 2 leads to the
    // question; start-up value 3 has its lowest bit set and goes straight to the second run, as
    // does mode 2.
    if ((m_operationalMode < 0 || m_operationalMode > 3) && m_resetOfferPending && !(m_startUpSequenceControl & 1)) {
        m_resetOfferPending = false;
        CDriveResetDialog question;
        const INT_PTR answer = question.DoModal();
        Invalidate();
        if (answer != IDOK) {
            AppendStatusLine("");
            AppendStatusLine("Reconfiguring drive:");
            // The drive parameters are stored just when both steps return 1, and the setup is not
            // touched after a failed reboot. The method returns 1 in either case, so the burn
            // still ends.
            if (RebootAndReconnect() && RestoreSetupAfterReboot()) {
                AppendStatusLine("  Storing the drive parameters.");
                ThrowIfFailed(pellix->StoreDriveParameter());
                CComBSTR rate;
                ThrowIfFailed(pellix->GetBaudRate(&rate));
                AppendStatusLine(std::string(kRateText) + " " + DriveText(rate) + " bits/s.");
            }
            return 1;
        }
    }

    // Gives 1 for a drive that was not operational before the burn and 3 for one that was. The
    // server call below takes these flags and no file paths, which makes it the reconfiguring run.
    m_reconfigureFlags = 1 + (m_driveOperational ? 2 : 0);
    BURN_FIRMWARE_CODES burnError{};
    PELLIX_INTERFACE_ERRORS burnResult{};
    const HRESULT started = pellix->BurnFirmwareFile(CComBSTR(std::string_view()), CComBSTR(std::string_view()),
                                                     m_reconfigureFlags, &burnError, &burnResult);
    if (SUCCEEDED(started) && burnError == ERRORS_NO_ERROR) {
        m_reconfigurationPhase = true;
        if (auto* bar = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS)) {
            bar->SetPos(10);
            bar->SetStep(1);
        }
        AppendStatusLine("");
        EnterBurning();
    }
    // Started before the throw. On a failed start m_burning is still set from the first run, so
    // OnTimer shows the failure and the polling goes on.
    StartPollTimer(kFirstPollPeriod);
    ThrowIfFailed(started);
    return 0;
}

// Returns 1 when the caller may go on to restore the setup and 0 after a box has reported the
// problem. Failed server calls throw instead.
int CBurnFirmware::RebootAndReconnect()
{
    using qvx::com::ThrowIfFailed;
    CComPtr<IPellix> pellix = Pellix();
    AppendStatusLine("  Rebooting the drive.");
    PARAMETER_ERRORS error{};
    LONG result = 0;
    ThrowIfFailed(pellix->SetParameterValueInt(kRebootViewCode, 0, &error));
    // The verified write hands out the ticket whose end says the reboot
    // request went out.
    ULONG ticket = 0;
    ThrowIfFailed(pellix->WriteParameterVerifiedToDrive(kRebootRequest, &ticket, &result));
    // Stays 0 when no ticket is handed out, which is treated like a wait of 5000 ms that brings no
    // confirmation.
    ULONG sent = 0;
    if (ticket != 0) {
        ULONG status = 0;
        ThrowIfFailed(pellix->MessageVerifiedSentStatus(ticket, &status, kRebootWaitMilliseconds, &sent));
    }
    if (!sent) {
        AfxMessageBox("No response to reboot command.", MB_OK | MB_ICONWARNING);
        ThrowIfFailed(pellix->PurgeRxQueue());
        return 0;
    }

    PELLIX_COMMUNICATION_INTERFACES link{};
    PELLIX_INTERFACE_ERRORS linkError{};
    ThrowIfFailed(pellix->GetDriveCommunicationInterface(&link, &linkError));
    // Links other than SynqNet just wait 5000 ms for the reboot. SynqNet is disconnected and
    // opened again, with 3500 ms before each of the two steps.
    if (link != SYNQ_NET) {
        Pause(kRebootPause);
        return 1;
    }
    Pause(kSynqNetReconnectPause);
    ThrowIfFailed(pellix->Disconnect(&result));
    PELLIX_INTERFACE_ERRORS opened{};
    ThrowIfFailed(pellix->InitComPort(&opened));
    Pause(kSynqNetReconnectPause);
    ThrowIfFailed(pellix->AttemptToConnect());
    bool same = IsConnected();
    // Makes sure the same drive has answered before a project is written to it. The serial number
    // is compared just when the drive was operational before the burn.
    if (same && m_driveOperational)
        same = ReadDriveText(*pellix, kSerialNumberCode) == m_serialNumber;
    if (!same) {
        AfxMessageBox("Unable to reconnect to amplifier.", MB_OK | MB_ICONWARNING);
        ThrowIfFailed(pellix->PurgeRxQueue());
        ThrowIfFailed(pellix->Disconnect(&result));
        return 0;
    }
    return 1;
}

// Writes in a fixed order: access level, start-up sequence, project. A result of 1 tells
// FinishBurnStep to store the parameters in the drive; 0 means that the error lines have been
// written.
int CBurnFirmware::RestoreSetupAfterReboot()
{
    using qvx::com::ThrowIfFailed;
    CComPtr<IPellix> pellix = Pellix();
    PELLIX_COMMUNICATION_INTERFACES link{};
    PELLIX_INTERFACE_ERRORS linkError{};
    ThrowIfFailed(pellix->GetDriveCommunicationInterface(&link, &linkError));
    LONG result = 0;
    PARAMETER_ERRORS error{};
    // Ethernet gets 2000 ms for the read instead of the usual 200.
    const LONG mode =
        ReadDriveInt(*pellix, kOperationalModeCode, link == ETHERNET ? kEthernetModePause : kReadPauseMilliseconds);
    // The same limit as before the burn: mode 3 stops here, mode 4 goes on.
    if (mode <= 3) {
        AppendErrorLine("Unexpected operational mode after rebooting drive.");
        AppendErrorLine("Could not save current project to drive.");
        return 0;
    }
    if (link != CAN_KVASER && link != POWER_LINK) {
        ThrowIfFailed(pellix->SetParameterValueInt(kAccessControlCode, FullAccessValue(), &error));
        ThrowIfFailed(pellix->WriteParameterToDrive(kAccessControlCode, &result));
    }
    AppendStatusLine("  Writing the project to the drive.");
    // Puts back the value OnDownload read before the burn.
    ThrowIfFailed(pellix->SetParameterValueInt(kStartUpSequenceCode, m_startUpSequenceControl, &error));
    ThrowIfFailed(pellix->WriteParameterToDrive(kStartUpSequenceCode, &result));
    LONG written = 0;
    ThrowIfFailed(pellix->WriteProjectToDrive(&written));
    if (written == 1)
        return 1;
    // A result of 8 still counts as written, with the user units set to defaults; other values
    // apart from 1 are failures.
    if (written == 8) {
        AfxMessageBox("User units could not be converted. User units have been assigned default values", MB_OK);
        return 1;
    }
    AppendErrorLine("Could not write project to drive.");
    return 0;
}

// Sorts the selection into the two paths. A plain download leaves the file in m_upgradePath and
// m_downgradePath empty. A downgrade has the chosen older file in m_downgradePath and the drive's
// current file in m_upgradePath. OnDownload goes on with a result of 1 or more.
int CBurnFirmware::PrepareBurnFiles()
{
    if (ClassifyListText(m_selectedName) == -1) {
        AfxMessageBox("Please select a file", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // With a downgrade file chosen, the next choice is the drive's current
    // firmware file, the upgrade path.
    const bool choosingCurrent = !m_downgradePath.empty() && m_downgradeState == 1;
    // A first selection goes to m_downgradePath whatever its version. If X proves newer than the
    // drive's firmware, plainDownload moves it to m_upgradePath and empties m_downgradePath again.
    if (m_downgradePath.empty())
        m_downgradePath = m_selectedPath;
    else
        m_upgradePath = m_selectedPath;

    auto plainDownload = [this] {
        m_downgradeState = 0;
        m_upgradePath = m_downgradePath;
        m_downgradePath.clear();
    };

    int result = 0;
    // While the current file is being chosen, this reads the downgrade file picked earlier, not
    // the new selection.
    const int kind = ReadFirmwareHeaderKind(m_downgradePath);
    if (kind == FirmwareSegmentFile) {
        plainDownload();
        // A segment file turns off closing on completion, in the member and, if the window exists,
        // in the check box that FinishBurn reads.
        m_closeOnCompletion = 0;
        if (m_hWnd)
            if (auto* check = GetDlgItemAs<CButton>(IDC_FIRMWARE_CLOSE_ON_COMPLETION))
                check->SetCheck(0);
        result = 1;
    } else if (kind == FirmwareHeaderFile && choosingCurrent) {
        result = 1;
    } else if (kind == FirmwareHeaderFile) {
        const bool drivePlaceholder = ClassifyListText(m_driveFirmwareName) == 1;
        const bool selectedPlaceholder = ClassifyListText(m_selectedName) == 1;
        if (drivePlaceholder && selectedPlaceholder) {
            if (m_downgradeState == 0) {
                m_upgradePath = m_downgradePath;
                m_downgradePath.clear();
            }
            result = 2;
        } else if (drivePlaceholder) {
            // The drive's firmware name is a placeholder, so there is no version to compare with
            // and the file is sent as a plain download.
            plainDownload();
            result = 1;
        } else if (selectedPlaceholder) {
            // The selected name is a placeholder while the drive's is known. The file is treated
            // as a downgrade, paired with the drive's current file.
            m_upgradePath = m_currentFirmwarePath;
            m_downgradeState = 1;
            result = 1;
        } else {
            int order = 0;
            if (CompareFirmwareNames(m_selectedName, m_driveFirmwareName, order, false) == 0) {
                AppendStatusLine(kCannotEvaluate);
                return -1;
            }
            // An equal or newer version is a plain download. An older one needs the drive's
            // current file as well.
            if (order >= 0) {
                plainDownload();
            } else {
                m_upgradePath = m_currentFirmwarePath;
                m_downgradeState = 1;
            }
            result = 1;
        }
    } else {
        return kind;
    }

    if (m_downgradeState == 1) {
        // Without a file for the drive's current firmware, the downgrade goes ahead as a plain
        // download of the selected file.
        if (m_upgradePath.empty() || m_upgradePath == FirmwareNotFoundText) {
            plainDownload();
            return 1;
        }
        // Both roles can't be filled by one file. The downgrade path and state are kept, so the
        // next selection replaces m_upgradePath.
        if (EqualIgnoringCase(m_downgradePath, m_upgradePath)) {
            AppendStatusLine("");
            AppendStatusLine("The Downgrade file selected is " + m_downgradePath);
            AfxMessageBox("The current selection matches the Downgrade Firmware previously selected.\n\n\tPlease "
                          "re-select for the 'Current' firmware file.",
                          MB_OK);
            return -1;
        }
        if (m_upgradePath.empty() || m_downgradePath.empty()) {
            AppendErrorLine(m_upgradePath.empty() ? "There is an error with the firmware file."
                                                  : "There is an error with the current firmware file.");
            return -1;
        }
    }
    return result;
}
