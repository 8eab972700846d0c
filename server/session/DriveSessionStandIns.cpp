// Session operations of other areas that the connection and project flows
// call, built as far as those flows need them. Each says what it does not
// do yet; their own work completes them:
// - the active drive mode is read from and set into the cached values only,
//   on the links that use the drive's own control words.

#include <algorithm>
#include <mutex>

#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"

namespace {

constexpr uint32_t kSecondControlWordGainSetId = 0x130027;
constexpr uint32_t kSecondControlWordId = 0x130028;

bool UsesModeObjects(int32_t type)
{
    return type == CAN_KVASER || type == POWER_LINK;
}

}  // namespace

int32_t CDriveSession::GetActiveDriveMode(ActiveDriveMode* mode, DriveUpdateOptions option)
{
    if (option != UseCurrentValues || UsesModeObjects(manager_->GetInterfaceType()))
        return 0;
    uint32_t word = 0;
    uint32_t source = 0;
    uint32_t status = 0;
    uint32_t sets = 0;
    {
        std::lock_guard guard(store_->StoreLock());
        word = store_->activeModeStatus.activeModeWord;
        source = store_->activeModeStatus.commandSourceWord;
        status = store_->activeModeStatus.activeModeStatusWord;
        sets = ~store_->activeModeStatus.parameterSetWord;
    }
    mode->LoopConfiguration = static_cast<LoopConfigurations>(word & 0x1);
    mode->ControlLoopConfiguration = static_cast<ControlLoopConfigurations>((word >> 1) & 0x7);
    mode->CommandProfilerSelection = static_cast<CommandProfilerSelect>((word >> 4) & 0xF);
    mode->SourceModifierSelection = static_cast<SourceModifierSelect>((word >> 8) & 0x1F);
    mode->LoopOffsetSourceSelection = static_cast<LoopOffsetSourceSelect>((word >> 13) & 0x3);
    mode->CommandSourceControl = static_cast<CommandSourceControls>(source);
    mode->ActiveModeStatus = static_cast<ActiveModeStatuses>(status);
    mode->GainSet = static_cast<ActiveConfigurationStatuses>(sets & 0x1);
    mode->ProfilerParameterSet = static_cast<ActiveConfigurationStatuses>((sets >> 2) & 0x1);
    mode->SourceModifierParameterSet = static_cast<ActiveConfigurationStatuses>((sets >> 4) & 0x1);
    return 1;
}

int32_t CDriveSession::SetActiveDriveMode(const ActiveDriveMode& mode, DriveUpdateOptions option)
{
    if (option == WriteValuesToTheDrive || option == WriteValuesToTheDriveDoNotVerify ||
        UsesModeObjects(manager_->GetInterfaceType()))
        return 0;
    const uint32_t word = (static_cast<uint32_t>(mode.LoopConfiguration) & 0x1) |
                          ((static_cast<uint32_t>(mode.ControlLoopConfiguration) & 0x7) << 1) |
                          ((static_cast<uint32_t>(mode.CommandProfilerSelection) & 0xF) << 4) |
                          ((static_cast<uint32_t>(mode.SourceModifierSelection) & 0x1F) << 8) |
                          ((static_cast<uint32_t>(mode.LoopOffsetSourceSelection) & 0x3) << 13);
    {
        std::lock_guard guard(store_->StoreLock());
        store_->activeModeSelectionRequest.requestWord1 = word;
        store_->activeModeSelectionRequest.requestWord2 = static_cast<uint32_t>(mode.CommandSourceControl);
    }
    SetStoreInt(kSecondControlWordGainSetId, mode.GainSet != 0 ? 1 : 0);
    uint32_t ticket = 0;
    QueueVerifiedWrite(kSecondControlWordId, &ticket);
    return 1;
}
