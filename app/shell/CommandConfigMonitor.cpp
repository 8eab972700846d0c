/*
 * Stands between an edit of the drive configuration and its transfer. ApproveChange runs its
 * checks from the hardest refusal to the mildest: phase detection, then a special command mode,
 * then the enabled bridge; returning false refuses the change. TransferWritten compares the two
 * switching flags with the remembered pair and resets the main window's toolbar and tree only when
 * one differs. Transfers of other classes pass through both untouched.
 */
#include "app/shell/CommandConfigMonitor.h"

#include <cstdio>
#include <string>

#include "app/connection/DriveModeCalls.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LoopResources.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBoxService.h"

namespace {

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

std::string Format(const char* pattern, const char* text)
{
    // Both patterns hold the mode text at most twice; the texts are short.
    char buffer[256];
    // The text is passed twice for the pattern with two placeholders; a pattern with one ignores
    // the extra argument. Output longer than the buffer is cut off, not overrun.
    std::snprintf(buffer, sizeof buffer, pattern, text, text);
    return buffer;
}

}  // namespace

CommandConfigMonitor::CommandConfigMonitor(qvx_drive::TransferManager* manager, qvx_drive::DriveModel* driveModel,
                                           qvx_drive::DriveModel*)
    : m_manager(manager),
      m_driveModel(driveModel)
{
    // The transfer is ensured before the subscription that names its class. The flags read in
    // between are the baseline for the first comparison in TransferWritten.
    m_manager->EnsureTransfer(kConfigurationClass);
    ReadSwitchingFlags(m_gainSwitching, m_configurationSwitching);
    m_manager->Subscribe(this, {kConfigurationClass});
}

void CommandConfigMonitor::ReadSwitchingFlags(std::uint8_t& gainSwitching, std::uint8_t& configurationSwitching) const
{
    const qvx_drive::DriveConfigurationSettings& settings = m_driveModel->GetControl().GetDriveConfiguration();
    gainSwitching = settings.IsSecondGainSetEnabled() ? 1 : 0;
    configurationSwitching = settings.IsSecondConfigurationEnabled() ? 1 : 0;
}

CommandConfigMonitor::BlockingMode CommandConfigMonitor::FindBlockingMode(int commandSourceControl)
{
    switch (commandSourceControl) {
    case 1:
        // The third value counts only with kEnterMode; entries with kSetActiveDriveMode carry 0
        // there, and ApproveChange does not read it.
        return {"Waveform Generation", Leave::kSetActiveDriveMode, 0};
    case 3:
        return {"PVT Generation", Leave::kEnterMode, EnterPVTMode};
    case 14:
        return {"Flux Tuning", Leave::kSetActiveDriveMode, 0};
    case 15:
        return {"Auto Commutation", Leave::kSetActiveDriveMode, 0};
    case 16:
        return {"Homing", Leave::kEnterMode, EnterHomingMode};
    case 17:
        return {"the Motion Engine", Leave::kEnterMode, EnterMotionEngineMode};
    case 18:
        return {"Jogging", Leave::kEnterMode, EnterJoggingMode};
    default:
        return {};
    }
}

bool CommandConfigMonitor::ApproveChange(int classNumber)
{
    if (classNumber != kConfigurationClass)
        return true;
    CKavelin300App* app = GetApp();
    CComPtr<IPellix> pellix;
    if (app != nullptr)
        app->GetPellix(pellix);
    // Without a server no drive is connected.
    if (!pellix)
        return true;
    LONG status = 0;
    Check(pellix->GetConnectionStatus(&status));
    // A status of 0 is treated like a missing server: there is no drive mode or bridge to take
    // care of, so the change is approved.
    if (status == 0)
        return true;
    // Phase detection offers no way out by question; the user gets a message and the change is
    // refused.
    if (app->IsPhaseDetectActive(true)) {
        AfxMessageBox(kv_resources::IDS_PHASE_DETECT_ASSERTED, MB_OK);
        return false;
    }
    ActiveDriveMode mode{};
    LONG result = 0;
    // Fills mode with the drive's current values. Both ways of leaving a mode below build on this
    // copy, so the call must come first.
    Check(pellix->GetActiveDriveMode(&mode, UseCurrentValues, &result));
    const BlockingMode blocking = FindBlockingMode(static_cast<int>(mode.CommandSourceControl));
    if (blocking.text != nullptr) {
        const std::string question =
            Format("Kavelin must exit %s to change the configuration.\nDo you wish to disable %s?", blocking.text);
        const std::string caption = Format("Exit %s", blocking.text);
        // Only an explicit Yes goes on; closing the box in any other way refuses the change and
        // leaves the drive in its mode.
        if (GetMessageBoxService().Show(app->m_pMainWnd, question, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        if (blocking.leave == Leave::kSetActiveDriveMode) {
            // Only the command source is replaced; the other fields go back to the drive as they
            // were read.
            mode.CommandSourceControl = UseCommandSourceInConfiguration;
            kv_drive::SetActiveDriveMode(*pellix, mode, WriteValuesToTheDrive);
        } else {
            // Enters the mode again with 0 as the last argument, keeping the loop configuration
            // just read.
            kv_drive::EnterMode(*pellix, static_cast<EnterModes>(blocking.enterMode), mode.LoopConfiguration, 0);
        }
    }
    // Asked after the mode has been left, so a Cancel here refuses the change but does not restore
    // that mode.
    if (app->IsDriveEnabled()) {
        if (GetMessageBoxService().Show(app->m_pMainWnd, "The bridge will be disabled to apply changes.",
                                        "Disable Bridge Confirmation", MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
            return false;
        Check(pellix->CommandDisableBridge());
    }
    return true;
}

bool CommandConfigMonitor::TransferWritten(int classNumber)
{
    if (classNumber != kConfigurationClass)
        return true;
    std::uint8_t gainSwitching = 0;
    std::uint8_t configurationSwitching = 0;
    ReadSwitchingFlags(gainSwitching, configurationSwitching);
    // Most configuration edits leave both flags alone; returning here spares the window a needless
    // reset.
    if (gainSwitching == m_gainSwitching && configurationSwitching == m_configurationSwitching)
        return true;
    // Stored before the window is looked up, so the new baseline holds even when there is no main
    // frame to reset.
    m_gainSwitching = gainSwitching;
    m_configurationSwitching = configurationSwitching;
    CKavelin300App* app = GetApp();
    if (auto* frame = app != nullptr ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->ResetToolbarAndTree();
    return true;
}

bool CommandConfigMonitor::TransferRead(int)
{
    return true;
}
