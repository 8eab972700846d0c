// CPellix's methods that command the drive: store and restore, the bridge,
// firmware burn, control-loop modes, mode entry, jogging, homing, quick stop
// and input switches. The class, its events and its dispatch table are in
// Pellix.cpp.

#include "server/session/Pellix.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MethodBoundary.h"
#include "platform/com/SafeArray.h"
#include "platform/com/TextConversion.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/RegistryLinkSettings.h"
#include "server/session/DriveSession.h"
#include "server/session/PdoConfigurationAccess.h"
#include "server/session/PellixMethod.h"
#include "server/session/PellixText.h"
#include "server/store/DriveParameterStore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

using namespace pellix_method;

// ---------------------------------------------------------------------------
// Store, restore, bridge, firmware burn and mode state
// ---------------------------------------------------------------------------

HRESULT CPellix::StoreDriveParameter()
{
    // Without an out-parameter, the caller learns of a failure only through an exception that the
    // boundary turns into an HRESULT: E_OUTOFMEMORY for bad_alloc, E_FAIL for anything else. The
    // other methods here that use Boundary::Run report in the same way.
    return Boundary::Run([&] { m_session->StoreDriveParameter(); });
}

HRESULT CPellix::RestoreDriveParameter()
{
    return Boundary::Run([&] { m_session->RestoreDriveParameter(); });
}

// Asks the session for the state. GetDriveMode, by contrast, works its answer out from the mode
// flags in the store.
HRESULT CPellix::GetDriveModeState(DRIVE_CONTROL_LOOP_MODES* DriveModeState)
{
    return Boundary::Get(DriveModeState,
                         [&] { return static_cast<DRIVE_CONTROL_LOOP_MODES>(m_session->GetDriveModeState()); });
}

HRESULT CPellix::GetFaultActionsAvailable(LONG Parameter, UINT* available)
{
    // Code keeps the caller's 32 bits and only changes the type, so -1 is passed on as 0xFFFFFFFF
    // and option bits survive.
    return Boundary::Get(available, [&] { return m_session->GetFaultActionsAvailable(Code(Parameter)); });
}

HRESULT CPellix::SetDisableBridgeOption(LONG Option)
{
    // An option without an inhibit bit is not taken: the previous one stays.
    return Boundary::Run([&] { m_session->SetDisableBridgeOption(Option); });
}

HRESULT CPellix::CommandDisableBridge()
{
    return Boundary::Run([&] { m_session->CommandDisableBridge(); });
}

HRESULT CPellix::CommandEnableBridge()
{
    return Boundary::Run([&] { m_session->CommandEnableBridge(); });
}

// ErrorCode is read as well as written, so the caller must initialise it before the call.
HRESULT CPellix::GetFirmwareBurnProgress(LONG* ErrorCode, BSTR* ErrorString, LONG* Progress)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(ErrorCode, ErrorString, Progress))
            return E_POINTER;
        // Seeded from the caller's variable: if the session leaves the code alone, the caller gets
        // back the value it passed in.
        int32_t code = *ErrorCode;
        std::string text;
        const int32_t progress = m_session->GetFirmwareBurnProgress(&code, &text);
        // The text goes out first because creating the BSTR is the one step left that can fail. On
        // failure ErrorString is null while ErrorCode and Progress still hold the caller's values,
        // so no half-updated answer appears.
        const HRESULT hr = TextOut(text, ErrorString);
        if (FAILED(hr))
            return hr;
        *ErrorCode = code;
        *Progress = progress;
        return S_OK;
    });
}

HRESULT CPellix::BurnFirmwareFile(BSTR UpgradeFileName, BSTR DowngradeFileName, LONG ReconfigureDrive,
                                  BURN_FIRMWARE_CODES* BurnError, PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(BurnError, Result))
            return E_POINTER;
        // Both names are converted before the session is called, so an unusable second name cannot
        // surface once a burn is under way.
        const std::optional<std::string> upgrade = PathIn(UpgradeFileName);
        const std::optional<std::string> downgrade = PathIn(DowngradeFileName);
        if (!upgrade || !downgrade) {
            *BurnError = BURN_FIRMWARE_CODES{};
            *Result = PELLIX_INTERFACE_ERRORS{};
            // Only one argument is named in the refusal. If both names are unusable it is
            // UpgradeFileName; DowngradeFileName is named only when the upgrade name converted.
            return RefuseText(upgrade ? u"DowngradeFileName" : u"UpgradeFileName");
        }
        // Starts as no error, so BurnError is defined even if the session does not write it. The
        // session's return value is a separate answer and goes to Result.
        int32_t code = ERRORS_NO_ERROR;
        *Result = static_cast<PELLIX_INTERFACE_ERRORS>(
            m_session->BurnFirmwareFile(*upgrade, *downgrade, ReconfigureDrive, &code));
        *BurnError = static_cast<BURN_FIRMWARE_CODES>(code);
        return S_OK;
    });
}

// The session is not touched: the answer is FUNCTION_NOT_AVAILABLE whether or not a burn is
// running.
HRESULT CPellix::AbortFirmwareBurn(PELLIX_INTERFACE_ERRORS* Result)
{
    // A burn cannot be aborted: say so instead of reporting success.
    return Boundary::Get(Result, [&] { return FUNCTION_NOT_AVAILABLE; });
}

HRESULT CPellix::ClearFirmwareBurnData()
{
    return Boundary::Guarded([&]() -> HRESULT {
        // Works on the store itself and empties two separate queues, one for the firmware and one
        // for the FPGA firmware. Clearing only one would leave the blocks of the other queued. The
        // derived motor values are synchronised after both are empty.
        CDriveParameterStore& store = m_session->Store();
        store.firmwareBurnData.ClearQueuedBlocks();
        store.fpgaFirmwareBurnData.ClearQueuedBlocks();
        store.SyncDerivedMotorValues();
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// Control-loop modes and drive mode configuration
// ---------------------------------------------------------------------------

HRESULT CPellix::SetDriveControlLoopMode(ULONG ControlLoopMode, PARAMETER_ERRORS* Result)
{
    return Boundary::Get(
        Result, [&] { return static_cast<PARAMETER_ERRORS>(m_session->SetDriveControlLoopMode(ControlLoopMode)); });
}

// The argument order changes on the way down: the caller gives configuration, target, option,
// while the session takes option, configuration, target. Keep this in mind when editing either
// signature.
HRESULT CPellix::GetDriveModeConfiguration(LoopConfigurations LoopConfiguration, DriveModeConfiguration* Configuration,
                                           DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Configuration, Result))
            return E_POINTER;
        *Result = m_session->GetDriveModeConfiguration(Option, LoopConfiguration, Configuration);
        return S_OK;
    });
}

// The structure comes by value, so there is no input pointer to check and the caller's copy cannot
// be changed. Unlike in the getter, the session takes Option last here.
HRESULT CPellix::SetDriveModeConfiguration(LoopConfigurations Configuration, DriveModeConfiguration ModeConfiguration,
                                           DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Get(
        Result, [&] { return m_session->SetDriveModeConfiguration(Configuration, ModeConfiguration, Option); });
}

// The session takes the target first and Option second here, the reverse of most getters in this
// group, such as GetCaptureStates.
HRESULT CPellix::GetActiveDriveMode(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(DriveMode, Result))
            return E_POINTER;
        *Result = m_session->GetActiveDriveMode(DriveMode, Option);
        return S_OK;
    });
}

HRESULT CPellix::SetActiveDriveMode(ActiveDriveMode DriveMode, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->SetActiveDriveMode(DriveMode, Option); });
}

// ---------------------------------------------------------------------------
// Mode entry, jogging, homing, quick stop, bridge state and input switches
// ---------------------------------------------------------------------------

HRESULT CPellix::EnableQuickStop(SHORT Enable)
{
    // Enable is forwarded as the number it is, without being reduced to 0 or 1: a COM caller's
    // VARIANT_TRUE arrives as -1, a plain 1 as 1.
    return Boundary::Run([&] { m_session->EnableQuickStop(Enable); });
}

HRESULT CPellix::ActivateHomingMethod(UINT Active)
{
    return Boundary::Run([&] { m_session->ActivateHomingMethod(Active); });
}

HRESULT CPellix::SetBridgeState(USHORT PowerOn, USHORT PositiveEnable, USHORT NegativeEnable)
{
    // All three switches go down in one call, in the declared order and as given. Since they share
    // one type, the compiler would not notice if two were swapped.
    return Boundary::Run([&] { m_session->SetBridgeState(PowerOn, PositiveEnable, NegativeEnable); });
}

HRESULT CPellix::GetCaptureStates(CaptureStates* States, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // Both pointers are tested before the session is called, so a null one costs E_POINTER and
        // nothing else happens. The session's own code goes to Result, while the HRESULT stays
        // S_OK even if that code reports a failure.
        if (anyNull(States, Result))
            return E_POINTER;
        *Result = m_session->GetCaptureStates(Option, States);
        return S_OK;
    });
}

HRESULT CPellix::SetCaptureStates(CaptureStates States, DriveUpdateOptions Option, LONG* Result)
{
    // Takes the state by value; SetCaptureStatesByRef ends up here too, so a change in this method
    // affects both entry points.
    return Boundary::Get(Result, [&] { return m_session->SetCaptureStates(States, Option); });
}

HRESULT CPellix::GetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates* State, DriveUpdateOptions Option,
                                               LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(State, Result))
            return E_POINTER;
        *Result = m_session->GetAuxiliaryEncoderIndexState(Option, State);
        return S_OK;
    });
}

HRESULT CPellix::SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates State, DriveUpdateOptions Option,
                                               LONG* Result)
{
    // Whatever the session returns becomes Result unchanged; the state is not checked against a
    // range here.
    return Boundary::Get(Result, [&] { return m_session->SetAuxiliaryEncoderIndexState(State, Option); });
}

HRESULT CPellix::GetPwmInputState(PwmInputStates* PwmInputState, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(PwmInputState, Result))
            return E_POINTER;
        *Result = m_session->GetPwmInputState(Option, PwmInputState);
        return S_OK;
    });
}

HRESULT CPellix::SetPwmInputState(PwmInputStates PwmInputState, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->SetPwmInputState(PwmInputState, Option); });
}

HRESULT CPellix::GetPwmDirectionState(PwmDirectionStates* State, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(State, Result))
            return E_POINTER;
        *Result = m_session->GetPwmDirectionState(Option, State);
        return S_OK;
    });
}

HRESULT CPellix::SetPwmDirectionState(PwmDirectionStates State, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->SetPwmDirectionState(State, Option); });
}

HRESULT CPellix::ActivateJogging(JogDirections Direction, USHORT JogSelection, LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->ActivateJogging(Direction, JogSelection); });
}

HRESULT CPellix::EnterMode(EnterModes Mode, LoopConfigurations Configuration, LONG Enter, LONG* Result)
{
    // Mode, configuration and the Enter number are passed on unchecked and in the same order; the
    // session's return value is the only verdict on them.
    return Boundary::Get(Result, [&] { return m_session->EnterMode(Mode, Configuration, Enter); });
}

HRESULT CPellix::SetCaptureStatesByRef(CaptureStates* States, DriveUpdateOptions Option, LONG* Result)
{
    // Exists for callers that hold a pointer. The outer boundary is given States, which the lambda
    // dereferences without a test of its own, and the inner call deals with Result inside its own
    // boundary. The structure is copied on the way, so the caller's stays unchanged.
    return Boundary::Guarded(States, [&]() -> HRESULT { return SetCaptureStates(*States, Option, Result); });
}

HRESULT CPellix::SetDriveModeConfigurationByRef(LoopConfigurations Configuration,
                                                DriveModeConfiguration* ModeConfiguration, DriveUpdateOptions Option,
                                                LONG* Result)
{
    // ModeConfiguration is the pointer to guard here, not Result, because it is dereferenced in
    // this lambda. The inner method's HRESULT is returned as it is.
    return Boundary::Guarded(ModeConfiguration, [&]() -> HRESULT {
        return SetDriveModeConfiguration(Configuration, *ModeConfiguration, Option, Result);
    });
}

HRESULT CPellix::SetActiveDriveModeByRef(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result)
{
    // Passing Result to this Guarded instead would leave the dereference of DriveMode without its
    // guard.
    return Boundary::Guarded(DriveMode, [&]() -> HRESULT { return SetActiveDriveMode(*DriveMode, Option, Result); });
}
