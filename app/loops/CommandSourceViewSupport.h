/*
 * Holds the constants and service lookups that the command source view shares. The numbers are
 * passed to the transfer manager and the model to pick a class, signal, feature or slot, and the
 * texts appear as titles and messages. The lookups fetch the services on each call and treat
 * missing ones as a plain no.
 */
#pragma once

// The helpers the CommandSourceView files share.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/framework/controls/DisableOrvaneDialog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSConfigPane.h"
#include "app/loops/CSEncoderFollowingDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/loops/CSMessageDialog.h"
#include "app/loops/CSPWMAndDirectionDialog.h"
#include "app/loops/CSResourceConflictDialog.h"
#include "app/loops/CSStepAndDirectionDialog.h"
#include "app/loops/CommandProfilerPropPage.h"
#include "app/loops/CommandSourceServices.h"
#include "app/loops/ConfigForOrvane.h"
#include "app/loops/DriveConfigEditor.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSignal.h"
#include "app/model/ControlSource.h"
#include "app/model/Device.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerStageSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "app/resources/ControlResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

namespace command_source_view {

using namespace kv_resources;

using F = DriveConfigEditor;

// The view ensures, approves and writes its transfer under this one number; the three calls have
// to agree on it.
constexpr int kConfigurationClass = 13;
constexpr char kConfigurationNotWritten[] = "The command source configuration could not be written to the drive.";
constexpr char kLimiterNotWritten[] = "The command limiter settings could not be written to the drive.";
constexpr char kDeviceNotWritten[] =
    "The settings of the input the previous command source used could not be written to the drive.";
constexpr int kLimiterOff = 1;
// What FindSourceSlot returns when nothing holds the source. Compare with it before using a result
// as a slot.
constexpr int kNoSlot = 10;
// Passed to FindSourceSlot in place of a configuration index, so it must differ from 0 and 1.
constexpr int kSharedSlots = 2;
// The signal values are compared with GetKind results as well as passed to lookups, so they must
// match the model's own numbering.
constexpr int kAuxEncoderSignal = 8;
constexpr int kPwmSignal = 12;
constexpr int kPwmDirectionSignal = 13;
constexpr int kStepSignal = 14;
constexpr int kDigitalInputSignal = 6;
constexpr int kEncoderFollowingFeature = 4;

constexpr const char* kNotSupported = "This command source is not supported by the drive.";
constexpr const char* kFollowingTitle = "Encoder Following Setup";
// In a Windows label a single ampersand marks a shortcut key; the doubled one shows as one.
constexpr const char* kPwmTitle = "PWM && Direction Setup";
constexpr const char* kStepTitle = "Step && Direction Setup";

inline ICommandSourceServices* Services()
{
    return GetCommandSourceServices();
}

// Without services the answer is false, so SelectCommandSource goes on to offer the analog and
// interface set-up panes.
inline bool HardwareType2()
{
    ICommandSourceServices* services = Services();
    return services != nullptr && services->IsHardwareType2();
}

// Without services this is false too, and IsDataValid then skips its question about Orvane.
inline bool OrvaneEnabled()
{
    ICommandSourceServices* services = Services();
    return services != nullptr && services->IsOrvaneEnabled();
}

}  // namespace command_source_view
