/*
 * Implements connection, motion, parameter and storage access to a drive through one COM server
 * pointer. Failed COM calls are thrown by Check, while a refusal by the server or the drive comes
 * back as false. ApplyChannel sets up the link that Connect then opens. The parameter getters and
 * setters work on the server's cached values, and ReadParameterFromDrive and WriteParameterToDrive
 * exchange those with the drive. Unverified writes are counted and settled together by
 * ConfirmWrites; the reason for a failed write waits in m_writeFailure until TakeWriteFailure
 * fetches it.
 */
#include "app/connection/COMDriveAdapter.h"

#include <cstdio>

#include "app/connection/DriveModeCalls.h"

#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/ParameterCodes.h"
#include "app/model/host/CANChannel.h"
#include "app/model/host/Channel.h"
#include "app/model/host/SerialChannel.h"
#include "app/model/host/USBChannel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/com/TextConversion.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace kv_drive {

namespace {

// Success codes other than S_OK, such as S_FALSE, do not throw, which is why several callers also
// compare the result with S_OK.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

int ParameterClass(int code)
{
    // The class is in bits 16 to 23: 0x1C0005 gives 0x1C, which is 28, the status-reset class.
    return (static_cast<uint32_t>(code) >> 16) & 0xFF;
}

// The status block and its power-bridge bit.
constexpr int kDriveStatusWord = 0xD0000;
// The quick-stop command of the status-reset block, and its value.
constexpr int kQuickStopCommand = 0x1C0005;
constexpr int kQuickStopValue = 64;
// The COB-ID of the PVT stream.
constexpr int kPvtCobId = 0x490014;
// The command source of each loop configuration; 19 there means PVT.
constexpr int kConfiguration0Source = 0x2F004D;
constexpr int kConfiguration1Source = 0x2F004E;
constexpr int kPvtSourceCode = 19;
// Where each channel kind keeps the drive address in the server's cache.
// On CAN that is the node id, 0x460000; its neighbour 0x460001 is the bit
// rate, which must keep its value when the node changes.
constexpr int kRs485AddressCode = 2;
constexpr int kCanNodeCode = qvx_drive::codes::kCanAddress;
constexpr int kDynamicStepBytes = 56;
// Classes written even when the drive does not list them: the scope data
// block and the status-reset block (which carries the quick stop).
constexpr int kScopeDataClass = 6;
constexpr int kStatusResetClass = 28;

// Drive texts lose these bytes on the way in.
std::string WithoutFillBytes(std::string text)
{
    // Removes these bytes anywhere in the text, not just at its end. The cast is needed because a
    // signed char holding 0xFF would compare as -1.
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == '\0' || static_cast<unsigned char>(c) == 0xFF; }),
               text.end());
    return text;
}

}  // namespace

// Starts on the channel last stored in lastChannel, so a new adapter can carry on with its
// predecessor's. Without a clock it uses the shared steady one.
COMDriveAdapter::COMDriveAdapter(IPellix* pellix, qvx_drive::IDriveReporter* reporter, qvx_drive::IDriveClock* clock)
    : m_pellix(pellix),
      m_reporter(reporter),
      m_channel(lastChannel.load()),
      m_clock(clock ? clock : &qvx_drive::GetSteadyDriveClock())
{
    // The adapter holds its own reference, released in the destructor. A null server is accepted
    // here and makes Server() throw on first use.
    if (m_pellix)
        m_pellix->AddRef();
}

COMDriveAdapter::~COMDriveAdapter()
{
    // Hands the channel to the next adapter. Just the pointer is kept, so the channel object must
    // live on.
    lastChannel = m_channel;
    // The manager keyed by this adapter calls its parameter part: it must
    // not outlive it.
    ReleaseTransferManager(static_cast<qvx_drive::IDataRequester*>(this));
    // Comes after the manager is released, because the manager may still call this adapter and
    // through it the server.
    if (m_pellix)
        m_pellix->Release();
}

IPellix& COMDriveAdapter::Server() const
{
    // Turns a missing server into a COM exception, so callers can use the reference without a
    // check.
    if (!m_pellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return *m_pellix;
}

// ---- IDriveConnector ----

bool COMDriveAdapter::SetDriveAddress(int address)
{
    m_driveAddress = address;
    Check(Server().SetDriveAddress(address));
    if (!m_channel)
        return true;
    // The address also goes into the cache, at the code that the channel kind uses. Kinds other
    // than RS-485 and CAN keep code 0. The result is not looked at, so a code the drive lacks does
    // not fail the call.
    int code = 0;
    if (m_channel->GetKind() == qvx_host::kChannelRS485)
        code = kRs485AddressCode;
    else if (m_channel->GetKind() == qvx_host::kChannelCAN)
        code = kCanNodeCode;
    SetParameterValueInt(code, address);
    return true;
}

bool COMDriveAdapter::ApplyChannel()
{
    if (!m_channel)
        return false;
    const int kind = m_channel->GetKind();
    // The kind is used as an index into kChannelKindToInterface below, so it has to be inside the
    // table.
    if (kind < 0 || kind >= static_cast<int>(kChannelKindToInterface.size()))
        return false;
    IPellix& server = Server();
    PELLIX_COMMUNICATION_INTERFACES current = RS_232;
    PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
    Check(server.GetDriveCommunicationInterface(&current, &error));
    const PELLIX_COMMUNICATION_INTERFACES wanted = kChannelKindToInterface[static_cast<std::size_t>(kind)];
    // An interface that is already selected is left alone, except for Ethernet.
    if (current != wanted) {
        Check(server.SetDriveCommunicationInterface(wanted, &error));
    } else if (wanted == ETHERNET) {
        // Away and back, so that the Ethernet transport is set up afresh.
        Check(server.SetDriveCommunicationInterface(RS_232, &error));
        Check(server.SetDriveCommunicationInterface(ETHERNET, &error));
    }

    std::string port;
    // The formatted port text stays in use for all kinds but USB, which replaces it below.
    m_channel->Format(port);
    std::string rate;
    if (kind == qvx_host::kChannelRS232 || kind == qvx_host::kChannelRS485) {
        if (const auto* serial = dynamic_cast<const qvx_host::SerialChannel*>(m_channel))
            rate = std::to_string(serial->GetBaudRate());
    } else if (kind == qvx_host::kChannelUSB) {
        // A USB device is chosen by its index, so index 2 is passed as the port text "2". The rate
        // stays empty when the channel object is not of the expected class.
        if (const auto* usb = dynamic_cast<const qvx_host::USBChannel*>(m_channel)) {
            rate = std::to_string(usb->GetBaudRate());
            port = std::to_string(usb->GetDeviceIndex());
        }
    } else if (kind == qvx_host::kChannelCAN) {
        if (const auto* can = dynamic_cast<const qvx_host::CANChannel*>(m_channel))
            rate = std::to_string(can->GetBitRate());
    }

    PELLIX_INTERFACE_ERRORS rateResult = INTERFACE_OK;
    Check(server.SetBaudRate(CComBSTR(qvx::com::cp1252ToUtf16(rate)), &rateResult));
    // Port names are device paths: UTF-8, as every path of this system.
    PELLIX_INTERFACE_ERRORS portResult = INTERFACE_OK;
    Check(server.SetComPort(CComBSTR(qvx::com::utf8ToUtf16(port)), &portResult));
    if (rateResult != INTERFACE_OK)
        return false;
    PELLIX_INTERFACE_ERRORS opened = INTERFACE_OK;
    // Opening comes last, since it works with the interface, rate and port set before.
    Check(server.InitComPort(&opened));
    return opened == INTERFACE_OK;
}

bool COMDriveAdapter::Connect()
{
    if (!m_channel)
        return false;
    Check(Server().AttemptToConnect());
    // The result is the connection status after this one pause; a link that needs longer is
    // reported as not connected.
    m_clock->SleepMilliseconds(kConnectPause);
    return IsConnected();
}

bool COMDriveAdapter::IsConnected()
{
    LONG status = 0;
    Check(Server().GetConnectionStatus(&status));
    return status != 0;
}

void COMDriveAdapter::Disconnect()
{
    if (IsConnected()) {
        LONG result = 0;
        Check(Server().Disconnect(&result));
    }
    // Adapters created from now on start without a channel, until this adapter's destructor stores
    // its own again.
    lastChannel = nullptr;
}

bool COMDriveAdapter::IsCanInterface()
{
    PELLIX_COMMUNICATION_INTERFACES current = RS_232;
    PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
    Check(Server().GetDriveCommunicationInterface(&current, &error));
    // An interface reported with an error does not count as CAN.
    return current == CAN_KVASER && error == INTERFACE_OK;
}

// ---- IMotionController ----

bool COMDriveAdapter::GetBridgeState()
{
    // Refreshes the cached status word first. The result is ignored, so when offline or after a
    // failed read the last cached value decides, and 0 stands in when there is none.
    ReadParameterFromDrive(kDriveStatusWord, true);
    int status = 0;
    if (!GetParameterValueInt(kDriveStatusWord, status))
        status = 0;
    // Bit 0 is the power bridge: a status of 5 means on, 4 means off.
    return (status & 1) != 0;
}

bool COMDriveAdapter::SetBridgeState(bool powerOn)
{
    m_directionsSet = true;
    // The server takes power and both direction enables in one call, so the directions stored by
    // SetBridgeDirections are sent along here.
    const HRESULT hr = Server().SetBridgeState(powerOn ? 1 : 0, m_positiveEnable ? 1 : 0, m_negativeEnable ? 1 : 0);
    Check(hr);
    m_clock->SleepMilliseconds(kBridgePause);
    return hr == S_OK;
}

void COMDriveAdapter::SetBridgeDirections(bool positive, bool negative)
{
    // Just stores the directions; nothing reaches the drive before the next SetBridgeState.
    m_positiveEnable = positive;
    m_negativeEnable = negative;
    m_directionsSet = true;
}

bool COMDriveAdapter::EnableQuickStop(bool enable)
{
    PARAMETER_ERRORS error = PARAMETER_OK;
    // The command is set and sent for enabling and disabling alike; just the server call at the
    // end depends on the argument. It goes straight to the server, without the availability check
    // in SetParameterValueInt.
    Check(Server().SetParameterValueInt(kQuickStopCommand, kQuickStopValue, &error));
    // A verified write, so the drive has accepted the command before the server is switched. When
    // offline this step succeeds without sending.
    if (!WriteParameterToDrive(kQuickStopCommand, true))
        return false;
    const HRESULT hr = Server().EnableQuickStop(enable ? 1 : 0);
    Check(hr);
    return hr == S_OK;
}

bool COMDriveAdapter::GetExtendPosition(double& position)
{
    // The caller's value is passed in as the starting value. On any result but 1 the position is
    // set to 0.0, so the old one is lost.
    DOUBLE value = position;
    LONG result = 0;
    Check(Server().GetExtendPosition(&value, &result));
    if (result == 1) {
        position = value;
        return true;
    }
    position = 0.0;
    return false;
}

bool COMDriveAdapter::GetActiveDriveMode(ActiveDriveMode& mode, int option)
{
    // Read into a local, so the caller's mode stays unchanged when the server refuses.
    ActiveDriveMode read{};
    LONG result = 0;
    Check(Server().GetActiveDriveMode(&read, static_cast<DriveUpdateOptions>(option), &result));
    if (result != 1)
        return false;
    mode = read;
    return true;
}

bool COMDriveAdapter::SetActiveDriveMode(const ActiveDriveMode& mode, int option)
{
    // The namespace is needed to reach the free function; the plain name would find this method.
    // The same holds in EnterMode.
    return kv_drive::SetActiveDriveMode(Server(), mode, static_cast<DriveUpdateOptions>(option)) == 1;
}

bool COMDriveAdapter::EnterMode(int mode, bool enter)
{
    ActiveDriveMode active{};
    LONG result = 0;
    // The mode switch needs the present loop configuration, so that is fetched first.
    Check(Server().GetActiveDriveMode(&active, UseCurrentValues, &result));
    if (result == 0)
        return false;
    // 1 is done; a refusal answers a negative code.
    return kv_drive::EnterMode(Server(), static_cast<EnterModes>(mode), active.LoopConfiguration, enter ? 1 : 0) == 1;
}

bool COMDriveAdapter::ActivateHomingMethod(bool active)
{
    const HRESULT hr = Server().ActivateHomingMethod(active ? 1u : 0u);
    Check(hr);
    // A success code other than S_OK is reported as false, not thrown.
    return hr == S_OK;
}

bool COMDriveAdapter::ActivateJogging(int direction, int selection)
{
    LONG result = 0;
    Check(Server().ActivateJogging(static_cast<JogDirections>(direction), static_cast<USHORT>(selection), &result));
    return result == 1;
}

bool COMDriveAdapter::InitializePvt()
{
    const HRESULT hr = Server().InitializePvt();
    Check(hr);
    return hr == S_OK;
}

bool COMDriveAdapter::SendPvtPointsToDrive(PvtDataStruct* points, int count)
{
    PVT_SPOOLER_ERRORS error = SPOOLER_OK;
    Check(Server().SendPvtPointsToDrive(points, count, &error));
    return error == SPOOLER_OK;
}

unsigned COMDriveAdapter::GetNumberOfPointsInPvtSpooler()
{
    ULONG count = 0;
    Check(Server().GetNumberOfPointsInPvtSpooler(&count));
    return count;
}

bool COMDriveAdapter::GetLastPvtPointSentToDrive(PvtDataStruct* point)
{
    // The spooler is stopped before its last point is asked for and is not restarted here;
    // PreparePvtMode(true) switches it on again.
    Check(Server().EnablePvtSpooler(0));
    const HRESULT hr = Server().GetLastPvtPointSentToDrive(point);
    Check(hr);
    return hr == S_OK;
}

bool COMDriveAdapter::GetLastPvtPointConsumedByTheDrive(PvtDataStruct* point)
{
    PvtDataStruct consumed{};
    Check(Server().GetLastPvtPointConsumedByTheDrive(&consumed));
    // A null pointer is allowed: the server is still asked, but the point is dropped.
    if (point)
        std::memcpy(point, &consumed, sizeof consumed);
    return true;
}

bool COMDriveAdapter::ClearPvtBuffer(bool inDrive, bool inSpooler)
{
    const HRESULT hr = Server().ClearPvtBuffer(inDrive ? 1 : 0, inSpooler ? 1 : 0);
    Check(hr);
    return hr == S_OK;
}

// Enters or leaves PVT mode together with the spooler. The present mode is read from the drive, so
// a drive that is already in PVT mode is not switched a second time.
bool COMDriveAdapter::PreparePvtMode(bool enter)
{
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(Server().GetActiveDriveMode(&mode, ReadValuesFromTheDrive, &result));
    int source = mode.CommandSourceControl;
    // Zero means that the active mode names no source of its own, so the setting of the active
    // loop configuration decides: a value of 19 there counts as PVT mode.
    if (source == 0) {
        // The configuration's own source: PVT when it names the interpolated
        // command generator.
        int configured = 0;
        const int code = mode.LoopConfiguration == Configuration0 ? kConfiguration0Source : kConfiguration1Source;
        if (GetParameterValueInt(code, configured) && configured == kPvtSourceCode)
            source = EnterPVTMode;
    }
    if (enter) {
        // The mode comes before the spooler, so a drive that refuses the mode never gets its
        // spooler enabled here.
        if (source != EnterPVTMode) {
            LONG entered = 0;
            Check(Server().EnterMode(EnterPVTMode, mode.LoopConfiguration, 1, &entered));
            if (entered != 1)
                return false;
        }
        const HRESULT hr = Server().EnablePvtSpooler(1);
        Check(hr);
        return hr == S_OK;
    }
    // Leaving runs in reverse order, so the spooler stops before the mode ends.
    const HRESULT hr = Server().EnablePvtSpooler(0);
    Check(hr);
    bool left = hr == S_OK;
    if (source == EnterPVTMode) {
        LONG entered = 0;
        Check(Server().EnterMode(EnterPVTMode, mode.LoopConfiguration, 0, &entered));
        // The mode is left even when the spooler was not stopped cleanly, but success needs both
        // steps.
        left = left && entered == 1;
    }
    return left;
}

bool COMDriveAdapter::ArmPvtGenerator()
{
    PVT_ARM_WARNINGS status = PVT_ARMED;
    Check(Server().ArmPvtGenerator(&status));
    return status == PVT_ARMED;
}

bool COMDriveAdapter::StartPvtMotion()
{
    // The COB-ID comes from the cached parameter; 0 is passed on when the drive does not offer it.
    int cobId = 0;
    if (!GetParameterValueInt(kPvtCobId, cobId))
        cobId = 0;
    const HRESULT hr = Server().StartPvtMotion(static_cast<UINT>(cobId));
    Check(hr);
    return hr == S_OK;
}

uint16_t COMDriveAdapter::GetPvtQuickStatus()
{
    // The result code is not evaluated, so the caller gets whatever status the server filled in,
    // starting from 0.
    USHORT status = 0;
    ULONG result = 0;
    Check(Server().GetPvtQuickStatus(&status, &result));
    return status;
}

// ---- IParamTransfer ----

bool COMDriveAdapter::IsAvailable(int code)
{
    LONG result = 0;
    Check(Server().IsAvailable(code, &result));
    return result == 1;
}

bool COMDriveAdapter::GetParameterString(int code, std::string& text)
{
    // An unavailable code leaves the caller's text as it was, while a failed read clears it.
    if (!IsAvailable(code))
        return false;
    // The CComBSTR takes ownership of the string the server allocates and frees it on return or on
    // an exception.
    CComBSTR value;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().GetParameterString(code, &value.m_str, &error));
    if (error != PARAMETER_OK) {
        text.clear();
        return false;
    }
    text = WithoutFillBytes(qvx::com::utf16ToCp1252(qvx::com::bstrView(value)));
    return true;
}

bool COMDriveAdapter::GetParameterValueDouble(int code, double& value)
{
    // Asked first, so the server is not queried for a parameter the drive lacks and the caller's
    // value stays unchanged.
    if (!IsAvailable(code))
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().GetParameterValueDouble(code, &value, &error));
    return error == PARAMETER_OK;
}

bool COMDriveAdapter::GetParameterValueFloat(int code, float& value)
{
    if (!IsAvailable(code))
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().GetParameterValueFloat(code, &value, &error));
    return error == PARAMETER_OK;
}

bool COMDriveAdapter::GetParameterValueInt(int code, int& value)
{
    if (!IsAvailable(code))
        return false;
    LONG read = 0;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().GetParameterValueInt(code, &read, &error));
    // Assigned even when the server reports an error, so callers must check the return value
    // before using it.
    value = read;
    return error == PARAMETER_OK;
}

bool COMDriveAdapter::GetParameterValueLongLong(int code, int64_t& value)
{
    if (!IsAvailable(code))
        return false;
    LONGLONG read = 0;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().GetParameterValueLongLong(code, &read, &error));
    value = read;
    return error == PARAMETER_OK;
}

// ParameterClass ignores the top byte, so that is tested separately: 0x280003 passes, but
// 0x01280003 has class 0x28 too and is refused.
bool COMDriveAdapter::GetFaultActionsAvailable(int code, int& mask)
{
    // Event-action parameters only.
    if (ParameterClass(code) != 0x28 || (static_cast<uint32_t>(code) >> 24) != 0)
        return false;
    if (!IsAvailable(code))
        return false;
    UINT available = 0;
    Check(Server().GetFaultActionsAvailable(code, &available));
    mask = static_cast<int>(available);
    return true;
}

bool COMDriveAdapter::SetParameterString(int code, const std::string& text)
{
    if (!IsAvailable(code))
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    // Uses the same cp1252 encoding as GetParameterString. The temporary BSTR lives until the call
    // has returned.
    Check(Server().SetParameterString(code, CComBSTR(qvx::com::cp1252ToUtf16(text)), &error));
    return error == PARAMETER_OK;
}

bool COMDriveAdapter::SetParameterValueDouble(int code, double value)
{
    if (!IsAvailable(code))
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().SetParameterValueDouble(code, value, &error));
    return error == PARAMETER_OK;
}

bool COMDriveAdapter::SetParameterValueFloat(int code, float value)
{
    if (!IsAvailable(code))
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().SetParameterValueFloat(code, value, &error));
    return error == PARAMETER_OK;
}

// Changes the server's copy alone; WriteParameterToDrive is the step that sends it to the drive.
bool COMDriveAdapter::SetParameterValueInt(int code, int value)
{
    if (!IsAvailable(code))
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().SetParameterValueInt(code, value, &error));
    return error == PARAMETER_OK;
}

bool COMDriveAdapter::SetParameterValueLongLong(int code, int64_t value)
{
    if (!IsAvailable(code))
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    Check(Server().SetParameterValueLongLong(code, value, &error));
    return error == PARAMETER_OK;
}

// Sends the cached value to the drive. A verified write waits for the drive's answer; an
// unverified one returns once the server has taken it and leaves the answer to ConfirmWrites. Each
// false result goes through FailWrite, so a reason is stored with it.
bool COMDriveAdapter::WriteParameterToDrive(int code, bool verified)
{
    const int cls = ParameterClass(code);
    if (cls != kScopeDataClass && cls != kStatusResetClass && !IsAvailable(code)) {
        char text[96];
        std::snprintf(text, sizeof text, "The drive does not have this setting (parameter 0x%X).",
                      static_cast<unsigned>(code));
        return FailWrite(text);
    }
    // Offline, the value stays in the server's cache and the write counts as done.
    if (!IsConnected())
        return true;
    LONG result = 0;
    if (!verified) {
        Check(Server().WriteParameterToDrive(code, &result));
        if (result != 1)
            return FailWrite("The server did not send the write: the drive is not connected.");
        // Just sent, not answered; ConfirmWrites uses this count to decide whether it has to ask
        // the drive.
        ++m_unconfirmedWrites;
        return true;
    }
    ULONG handle = 0;
    // The handle identifies this message in the status wait that follows.
    Check(Server().WriteParameterVerifiedToDrive(static_cast<ULONG>(code), &handle, &result));
    if (result == 0)
        return FailWrite("The server did not send the write: the drive is not connected.");
    ULONG status = 0;
    ULONG sent = 0;
    Check(Server().MessageVerifiedSentStatus(handle, &status, kVerifiedBudget, &sent));
    // Zero means that the wait ran out, so the status holds nothing to judge yet.
    if (sent == 0)
        return FailWrite("The drive did not answer the write (no answer within " + std::to_string(kVerifiedBudget) +
                         " ms).");
    // Just status 1 is a success. The cast restores the server's negative codes: 0xFFFFFFFF
    // becomes -1, which TicketStatusText has a text for.
    if (status != 1)
        return FailWrite(TicketStatusText(static_cast<LONG>(status)));
    return true;
}

bool COMDriveAdapter::FailWrite(std::string reason)
{
    // Keeps just the latest reason; a second failure before TakeWriteFailure replaces the first.
    // Returning false lets callers fail in one statement.
    m_writeFailure = std::move(reason);
    return false;
}

std::string COMDriveAdapter::TakeWriteFailure()
{
    std::string reason;
    // The swap leaves the member empty, so each reason is handed out once.
    reason.swap(m_writeFailure);
    return reason;
}

std::string COMDriveAdapter::TicketStatusText(LONG status)
{
    // The drive's own refusals (the low four bits of its reply's status),
    // the block checksum, and the server's statuses of a message that got
    // no usable answer (negative).
    switch (status) {
    // Status 1 is success and has no text.
    case 1:
        return {};
    case 2:
        return "The drive refused the write: incomplete command execution (status 2).";
    case 4:
        return "The drive refused the write: command not valid (status 4).";
    case 6:
        return "The drive refused the write: the program does not have write access to the drive (status 6).";
    case 8:
        return "The drive refused the write: a frame or CRC error occurred in sending the message to the drive "
               "(status 8).";
    case 16:
        return "The drive's answer failed its block checksum.";
    case 0:
    case -1:
        return "The drive did not answer (no answer to the message after every try).";
    case -2:
        return "The drive's answer failed its frame checksum.";
    case -3:
        return "The server did not send the message: the drive does not have the parameter or the operation.";
    case -4:
        return "The message was dropped: the connection to the drive was lost or restarted before it was sent.";
    case -5:
        return "The server did not send the message: it is longer than the link can carry.";
    // Statuses without a text of their own are shown by number, so 3 ends in "(status 3)".
    default:
        return "The drive refused the write (status " + std::to_string(status) + ").";
    }
}

bool COMDriveAdapter::ConfirmWrites(std::string& reason)
{
    reason.clear();
    const unsigned writes = m_unconfirmedWrites;
    // Reset before the drive is asked, so a failed confirmation is reported once and does not
    // burden the next batch of writes.
    m_unconfirmedWrites = 0;
    // Without pending writes, a connection or a readable status word there is nothing to check,
    // and that counts as confirmed.
    if (writes == 0 || !IsConnected() || !IsAvailable(kDriveStatusWord))
        return true;
    // The server serves its requests in order: once a read asked after the
    // writes is answered, the drive has answered them too. A write the drive
    // gave no answer to closes the connection and drops the read.
    LONG result = 0;
    ULONG handle = 0;
    Check(Server().ReadParameterVerifiedFromDrive(static_cast<ULONG>(kDriveStatusWord), &handle, &result));
    ULONG status = 0;
    ULONG sent = 0;
    // The wait needs a valid handle, so it is skipped when the read was not accepted; sent then
    // stays 0 and is handled below.
    if (result != 0)
        Check(Server().MessageVerifiedSentStatus(handle, &status, kConfirmBudget, &sent));
    // Tested before the read's own result, because a closed connection also leaves the read
    // unanswered and would otherwise be reported as a mere timeout.
    if (!IsConnected()) {
        reason = "The drive gave no valid answer to the write after every try (no answer, or a damaged one); the "
                 "connection to it was closed.";
        return false;
    }
    if (result == 0 || sent == 0) {
        reason = "The drive did not answer (no answer within " + std::to_string(kConfirmBudget) + " ms).";
        return false;
    }
    if (status != 1) {
        reason = TicketStatusText(static_cast<LONG>(status));
        return false;
    }
    return true;
}

bool COMDriveAdapter::ReadParameterFromDrive(int code, bool verified)
{
    if (!IsAvailable(code))
        return false;
    // Offline, the cached value is left as it is and the read counts as done, so true does not
    // prove a fresh value.
    if (!IsConnected())
        return true;
    LONG result = 0;
    if (!verified) {
        // Here true means that the request was accepted, not that the new value has arrived; a
        // verified read waits for that.
        Check(Server().ReadParameterFromDrive(static_cast<ULONG>(code), &result));
        return result == 1;
    }
    ULONG handle = 0;
    Check(Server().ReadParameterVerifiedFromDrive(static_cast<ULONG>(code), &handle, &result));
    if (result == 0)
        return false;
    return WaitVerified(handle);
}

bool COMDriveAdapter::WaitVerified(ULONG handle)
{
    // One deadline wait in the server over the whole budget.
    ULONG status = 0;
    ULONG sent = 0;
    Check(Server().MessageVerifiedSentStatus(handle, &status, kVerifiedBudget, &sent));
    // Both are needed: an answer within the budget, and a status of 1 in it.
    return sent != 0 && status == 1;
}

// ---- IStorageTransfer ----

int COMDriveAdapter::GetStorageSize(int area)
{
    // The manager and the model are looked up by this base-class pointer, the same one the
    // destructor uses to release the manager.
    auto* self = static_cast<qvx_drive::IDataRequester*>(this);
    // Transfer 8 is ensured before the board's resource counts are read from the model.
    if (qvx_drive::TransferManager* manager = GetTransferManager(self))
        manager->EnsureTransfer(8);
    qvx_drive::DriveModel* model = qvx_drive::GetDriveModel(self, 0);
    if (!model)
        return 0;
    const qvx_drive::ControlBoardSettings& board = model->GetControlBoard().GetBoard();
    switch (area) {
    case 0:
        return board.GetResourceCount(3);
    // This area has a fixed size, but it too reports 0 when there is no drive model.
    case 1:
        return kDynamicStepBytes;
    case 2:
        return board.GetResourceCount(0);
    default:
        return 0;
    }
}

// Returns the used length in bytes. The server counts area 0 in two-byte words and area 2 in
// bytes, so a length of 100 gives 200 or 100. Other areas give 0, as does a length that cannot be
// read.
int COMDriveAdapter::GetStorageLength(int area)
{
    StorageTypes type = UserStorage;
    ULONG bytesPerUnit = 0;
    if (area == 0) {
        type = UserStorage;
        bytesPerUnit = 2;
    } else if (area == 2) {
        type = MotionEngineStorage;
        bytesPerUnit = 1;
    } else {
        return 0;
    }
    ULONG length = 0;
    ULONG result = 0;
    Check(Server().GetStorageLength(type, &length, &result));
    // A length with all bits set is treated as no length, even with a good result.
    if (result != 1 || length == 0xFFFFFFFFu)
        return 0;
    // A length the caller's int cannot hold is no length.
    if (length > static_cast<ULONG>(INT_MAX) / bytesPerUnit)
        return 0;
    // The check above keeps this product within an int: area 0 allows up to 1073741823 words,
    // which is 2147483646 bytes.
    return static_cast<int>(length * bytesPerUnit);
}

// Reads from areas 0 and 2; area 1 can just be written, through PutStorage.
bool COMDriveAdapter::GetStorage(int area, void* buffer, int bytes)
{
    StorageTypes type = UserStorage;
    if (area == 0)
        type = UserStorage;
    else if (area == 2)
        type = MotionEngineStorage;
    else
        return false;
    if (!buffer || bytes <= 0)
        return false;
    // The server fills whole words: read into words of our own and hand the
    // caller exactly the bytes asked for.
    const ULONG words = (static_cast<ULONG>(bytes) + 1) / 2;
    // Rounded up to whole words: a request for 5 bytes reads 3 words into 6 bytes, and 5 of them
    // are copied.
    std::vector<BYTE> scratch(static_cast<std::size_t>(words) * 2);
    ULONG result = 0;
    Check(Server().GetStorage(type, words, scratch.data(), &result));
    // Copied before the result is judged, so the caller's buffer is overwritten even when false is
    // returned; the scratch starts out zeroed.
    std::memcpy(buffer, scratch.data(), static_cast<std::size_t>(bytes));
    return result != 0;
}

bool COMDriveAdapter::PutStorage(int area, const void* buffer, int bytes)
{
    StorageTypes type = UserStorage;
    if (area == 0)
        type = UserStorage;
    else if (area == 1)
        type = DynamicOpCodeStorage;
    else if (area == 2)
        type = MotionEngineStorage;
    else
        return false;
    // Unlike GetStorage, a count of zero is accepted and passed on to the server.
    if (!buffer || bytes < 0)
        return false;
    // Whole words: an odd last byte is not sent.
    ULONG result = 0;
    // A count of 5 sends 2 words, so callers that need the last byte must pad to an even length.
    // The const_cast is there because the server's parameter is a pointer to non-const bytes.
    Check(Server().PutStorage(type, static_cast<ULONG>(bytes) / 2, static_cast<BYTE*>(const_cast<void*>(buffer)),
                              &result));
    return result != 0;
}

}  // namespace kv_drive
