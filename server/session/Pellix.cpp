#include "server/session/Pellix.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/RegistryLinkSettings.h"
#include "server/session/DriveSession.h"
#include "server/session/PellixText.h"
#include "server/store/DriveParameterStore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// What a method answers, after its argument checks, until the drive session
// carries it. The comment beside each use names the area that will.
constexpr HRESULT kAwaitingSession = E_NOTIMPL;

template <class... P>
bool anyNull(P*... pointers) {
    return ((pointers == nullptr) || ...);
}

// A parameter code as the store and the manager take it: the caller's 32
// bits unchanged, option bits included.
uint32_t Code(LONG parameter) {
    return static_cast<uint32_t>(parameter);
}

// A narrow result as a new BSTR for an out-parameter.
HRESULT TextOut(const std::string& text, BSTR* out) {
    BSTR result = NarrowToWide(text);
    if (!result) return E_OUTOFMEMORY;
    *out = result;
    return S_OK;
}

constexpr qvx::com::TypeLibRecord kTypeLib{LIBID_QVX_Pellix300, PELLIX_TYPELIB_MAJOR, PELLIX_TYPELIB_MINOR,
                                           "QVX_Pellix300 7.3 Type Library"};
constexpr qvx::com::InterfaceRecord kInterfaces[] = {
    {IID_IPellix, "IPellix", false},
    {DIID__IPellixErrorEvents, "_IPellixErrorEvents", true},
};
constexpr qvx::com::ServerRecord kRecord{
    .clsid = CLSID_Pellix300,
    .description = "CPellix Object",
    .progId = PROGID_Pellix300.narrow,
    .versionIndependentProgId = PROGID_Pellix300_VersionIndependent.narrow,
    .threadingModel = "both",
    .programmable = true,
    .appId = &APPID_QVX_Pellix,
    .appName = "QVX_Pellix",
    .appModuleName = "QVX_Pellix.DLL",
    .typeLib = &kTypeLib,
    .interfaces = kInterfaces,
};

// Makes a failed sink call's exception record the thread's error information.
void SetErrorFromException(EXCEPINFO& exception) {
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create))) return;
    create->SetGUID(DIID__IPellixErrorEvents);
    create->SetSource(exception.bstrSource);
    create->SetDescription(exception.bstrDescription);
    create->SetHelpFile(exception.bstrHelpFile);
    create->SetHelpContext(exception.dwHelpContext);
    CComQIPtr<IErrorInfo> info(create.p);
    SetErrorInfo(0, info);
}

// One "ErrorEvent" call on one sink.
HRESULT InvokeErrorEvent(IDispatch* sink, ERROR_EVENTS code, LONG value) {
    VARIANT args[2];  // IDispatch order: the last argument first
    VariantInit(&args[0]);
    args[0].vt = VT_I4;
    args[0].lVal = value;
    VariantInit(&args[1]);
    args[1].vt = VT_I4;
    args[1].lVal = code;
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    HRESULT hr;
    try {
        hr = sink->Invoke(DISPID_ErrorEvent, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                          &exception, nullptr);
    } catch (...) {
        hr = E_UNEXPECTED;  // a sink's exception must not end the firing thread
    }
    VariantClear(&result);
    if (FAILED(hr)) SetErrorFromException(exception);
    ClearExcepInfo(&exception);
    return hr;
}

}  // namespace

CPellix::CPellix() {
    // The manager's log folder comes from the program's registry settings,
    // read once here.
    const CRegistryLinkSettings settings;
    m_session = std::make_unique<CDriveSession>(settings);
    m_session->SetErrorCallback(ErrorEventCallback());
}

CPellix::~CPellix() = default;

const qvx::com::ServerRecord& CPellix::Registration() {
    return kRecord;
}

HRESULT CPellix::Fire_ErrorEvent(ERROR_EVENTS ErrorCode, LONG ErrorValue) {
    HRESULT result = S_OK;
    // Sinks() holds a reference to each sink, so a sink that disconnects
    // itself (or is disconnected by another thread) lives through its call.
    for (const CComPtr<IUnknown>& sink : m_errorEvents.Sinks()) {
        const HRESULT hr = InvokeErrorEvent(static_cast<IDispatch*>(sink.p), ErrorCode, ErrorValue);
        if (FAILED(hr)) result = hr;
    }
    return result;
}

SessionErrorCallback CPellix::ErrorEventCallback() {
    return [this](int32_t code, int32_t value) { Fire_ErrorEvent(static_cast<ERROR_EVENTS>(code), value); };
}

HRESULT CPellix::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT CPellix::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    return qvx::com::ConnectionPoint::Find({&m_errorEvents, &m_propertyNotify}, riid, ppCP);
}

// ---------------------------------------------------------------------------
// Parameter values in the store
// ---------------------------------------------------------------------------

HRESULT CPellix::GetParameterValueInt(LONG Parameter, LONG* Value, PARAMETER_ERRORS* Error) {
    if (anyNull(Value, Error)) return E_POINTER;
    std::lock_guard guard(m_session->ParameterLock());
    int32_t value = 0;
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().GetParameterValueInt(Code(Parameter), value));
    *Value = value;
    return S_OK;
}

HRESULT CPellix::GetParameterValueDouble(LONG Parameter, DOUBLE* Value, PARAMETER_ERRORS* Error) {
    if (anyNull(Value, Error)) return E_POINTER;
    std::lock_guard guard(m_session->ParameterLock());
    double value = 0;
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().GetParameterValueDouble(Code(Parameter), value));
    *Value = value;
    return S_OK;
}

HRESULT CPellix::SetParameterValueInt(LONG Parameter, LONG Value, PARAMETER_ERRORS* Error) {
    if (!Error) return E_POINTER;
    std::lock_guard guard(m_session->ParameterLock());
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueInt(Code(Parameter), Value));
    return S_OK;
}

HRESULT CPellix::GetParameterString(LONG Parameter, BSTR* String, PARAMETER_ERRORS* Error) {
    if (anyNull(String, Error)) return E_POINTER;
    std::string text;
    int32_t error = 0;
    {
        std::lock_guard guard(m_session->ParameterLock());
        error = m_session->Store().GetParameterString(Code(Parameter), text);
    }
    BSTR result = NarrowToWide(text);
    if (!result) return E_OUTOFMEMORY;
    *String = result;
    *Error = static_cast<PARAMETER_ERRORS>(error);
    return S_OK;
}

HRESULT CPellix::SetParameterString(LONG Parameter, BSTR String, PARAMETER_ERRORS* Error) {
    if (!Error) return E_POINTER;
    const std::string text = WideToNarrow(String);
    std::lock_guard guard(m_session->ParameterLock());
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterString(Code(Parameter), text));
    return S_OK;
}

HRESULT CPellix::SetParameterValueDouble(LONG Command, DOUBLE Value, PARAMETER_ERRORS* Error) {
    if (!Error) return E_POINTER;
    std::lock_guard guard(m_session->ParameterLock());
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueDouble(Code(Command), Value));
    return S_OK;
}

HRESULT CPellix::GetParameterValueFloat(LONG Parameter, FLOAT* Value, PARAMETER_ERRORS* Error) {
    if (anyNull(Value, Error)) return E_POINTER;
    // The float accessors run without the parameter lock; the store's own
    // lock keeps each call whole.
    float value = 0;
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().GetParameterValueFloat(Code(Parameter), value));
    *Value = value;
    return S_OK;
}

HRESULT CPellix::SetParameterValueFloat(LONG Parameter, FLOAT Value, PARAMETER_ERRORS* Error) {
    if (!Error) return E_POINTER;
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueFloat(Code(Parameter), Value));
    return S_OK;
}

HRESULT CPellix::GetParameterValueLongLong(LONG Parameter, LONGLONG* Value, PARAMETER_ERRORS* Error) {
    if (anyNull(Value, Error)) return E_POINTER;
    std::lock_guard guard(m_session->ParameterLock());
    int64_t value = 0;
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().GetParameterValueLongLong(Code(Parameter), value));
    *Value = value;
    return S_OK;
}

HRESULT CPellix::SetParameterValueLongLong(LONG Parameter, LONGLONG Value, PARAMETER_ERRORS* Error) {
    if (!Error) return E_POINTER;
    std::lock_guard guard(m_session->ParameterLock());
    *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueLongLong(Code(Parameter), Value));
    return S_OK;
}

HRESULT CPellix::SetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) {
    // A negative size or a missing array carries no bytes.
    if (Size <= 0 || !ByteArray) return S_OK;
    m_session->Store().SetParameterValueByteArray(Code(Parameter), static_cast<uint32_t>(Size), ByteArray);
    return S_OK;
}

HRESULT CPellix::GetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) {
    // The store writes at most Size bytes; without room nothing is written.
    if (Size <= 0 || !ByteArray) return S_OK;
    m_session->Store().GetParameterValueByteArray(Code(Parameter), static_cast<uint32_t>(Size), ByteArray);
    return S_OK;
}

HRESULT CPellix::LoadEpromParametersDefaults() {
    m_session->Store().LoadEpromParametersDefaults();
    return S_OK;
}

HRESULT CPellix::IsAvailable(LONG Parameter, LONG* Result) {
    if (!Result) return E_POINTER;
    *Result = m_session->IsAvailable(Code(Parameter)) ? 1 : 0;
    return S_OK;
}

HRESULT CPellix::GetDriveMode(DRIVE_CONTROL_LOOP_MODES* DriveMode) {
    if (!DriveMode) return E_POINTER;
    const uint32_t flags = m_session->Store().GetDriveModeFlags();
    // Without any of the three bits the store is as newly built: torque.
    if (flags & 4u)
        *DriveMode = PositionMode;
    else if (flags & 2u)
        *DriveMode = VelocityMode;
    else
        *DriveMode = TorqueMode;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Drive requests through the communication manager
// ---------------------------------------------------------------------------

HRESULT CPellix::WriteParameterToDrive(LONG Parameter, LONG* Result) {
    // Result is optional: the write is queued even without it.
    const bool connected = m_session->QueueWrite(Code(Parameter));
    if (Result) *Result = connected ? 1 : 0;
    return S_OK;
}

HRESULT CPellix::ReadParameterFromDrive(ULONG Command, LONG* Result) {
    if (!Result) return E_POINTER;
    *Result = m_session->Manager().QueueRead(Command) ? 1 : 0;
    return S_OK;
}

HRESULT CPellix::WriteParameterVerifiedToDrive(ULONG Command, ULONG* Handle, LONG* Result) {
    if (anyNull(Handle, Result)) return E_POINTER;
    uint32_t ticket = 0;
    *Result = m_session->QueueVerifiedWrite(Command, &ticket) ? 1 : 0;
    *Handle = ticket;
    return S_OK;
}

HRESULT CPellix::ReadParameterVerifiedFromDrive(ULONG Command, ULONG* Handle, LONG* Result) {
    if (anyNull(Handle, Result)) return E_POINTER;
    uint32_t ticket = 0;
    *Result = m_session->QueueVerifiedRead(Command, &ticket) ? 1 : 0;
    *Handle = ticket;
    return S_OK;
}

HRESULT CPellix::MessageVerifiedSentStatus(ULONG Handle, ULONG* MessageStatus, ULONG TimeOut, ULONG* Sent) {
    if (!MessageStatus) return E_INVALIDARG;
    if (!Sent) return E_POINTER;
    // Sent := 1 once the ticket has its final status (then in MessageStatus);
    // 0 when none came within TimeOut milliseconds or the ticket is unknown.
    int32_t status = 0;
    const bool done = m_session->WaitTicket(Handle, std::chrono::milliseconds(TimeOut), &status);
    if (done) *MessageStatus = static_cast<ULONG>(status);
    *Sent = done ? 1 : 0;
    return S_OK;
}

HRESULT CPellix::GetConnectionStatus(LONG* Status) {
    if (!Status) return E_INVALIDARG;
    *Status = m_session->IsConnected() ? 1 : 0;
    return S_OK;
}

HRESULT CPellix::AttemptToConnect() {
    m_session->AttemptToConnect();
    return S_OK;
}

HRESULT CPellix::ExtendTimeOut() {
    m_session->Manager().ExtendTimeOut();
    return S_OK;
}

HRESULT CPellix::SetNormalTimeOut() {
    m_session->Manager().SetNormalTimeOut();
    return S_OK;
}

HRESULT CPellix::SetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES Interface,
                                                PELLIX_INTERFACE_ERRORS* Error) {
    if (!Error) return E_POINTER;
    *Error = static_cast<PELLIX_INTERFACE_ERRORS>(m_session->SetDriveCommunicationInterface(Interface));
    return S_OK;
}

HRESULT CPellix::SendWriteMessage(ULONG, BYTE*, BYTE, ULONG* Status) {
    if (!Status) return E_POINTER;
    return kAwaitingSession;  // messages: CAN frame through the transmit-message block
}

HRESULT CPellix::SendReadMessage(ULONG, BYTE*, BYTE, LONG* ReceivedByteCount, ULONG* Status) {
    if (anyNull(ReceivedByteCount, Status)) return E_POINTER;
    return kAwaitingSession;  // messages: CAN frame through the transmit-message block
}

HRESULT CPellix::SendMessageToDrive(LONG, BYTE* DataBuffer, UINT DataLength, UINT, LONG* Result) {
    if (anyNull(DataBuffer, Result) || DataLength == 0) return E_POINTER;
    return kAwaitingSession;  // messages: raw message through the transmit-message block
}

HRESULT CPellix::GetExtendPosition(DOUBLE* ExtendPosition, LONG* Result) {
    if (anyNull(ExtendPosition, Result)) return E_POINTER;
    return kAwaitingSession;  // messages: 64-bit position from the drive's 32-bit one
}

// ---------------------------------------------------------------------------
// Port, transport and connection settings
// ---------------------------------------------------------------------------

HRESULT CPellix::InitComPort(PELLIX_INTERFACE_ERRORS* Result) {
    if (!Result) return E_POINTER;
    *Result = static_cast<PELLIX_INTERFACE_ERRORS>(m_session->InitComPort());
    return S_OK;
}

HRESULT CPellix::InitComPortByID(ULONG Id, PELLIX_INTERFACE_ERRORS* Result) {
    if (!Result) return E_POINTER;
    *Result = static_cast<PELLIX_INTERFACE_ERRORS>(m_session->Link().InitializeComPortByID(Id));
    return S_OK;
}

HRESULT CPellix::PurgeRxQueue() {
    m_session->Link().PurgeRxQueue();
    return S_OK;
}

HRESULT CPellix::ReadByteArray(LONG, LONG* BytesRead, BYTE*, PELLIX_INTERFACE_ERRORS* Error) {
    if (anyNull(BytesRead, Error)) return E_POINTER;
    return kAwaitingSession;  // transport: raw read
}

HRESULT CPellix::WriteByteArray(LONG, BYTE*, PELLIX_INTERFACE_ERRORS* Error) {
    if (!Error) return E_POINTER;
    return kAwaitingSession;  // transport: raw write
}

HRESULT CPellix::SetDriveAddress(LONG) {
    return kAwaitingSession;  // transport and manager: the low byte as drive address
}

HRESULT CPellix::GetDriveAddress(LONG* DriveAddress) {
    if (!DriveAddress) return E_POINTER;
    int32_t address = 0;
    m_session->Link().GetDriveAddress(&address);
    *DriveAddress = address;
    return S_OK;
}

HRESULT CPellix::GetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES* Interface,
                                                PELLIX_INTERFACE_ERRORS* Error) {
    if (anyNull(Interface, Error)) return E_POINTER;
    int32_t type = 0;
    m_session->GetDriveCommunicationInterface(&type);
    *Interface = static_cast<PELLIX_COMMUNICATION_INTERFACES>(type);
    *Error = INTERFACE_OK;
    return S_OK;
}

HRESULT CPellix::GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* DeviceList,
                                   PELLIX_INTERFACE_ERRORS* Error) {
    if (anyNull(NumDevices, Error)) return E_POINTER;
    int32_t type = 0;
    m_session->GetDriveCommunicationInterface(&type);
    if (type != USB) {
        // Only USB lists devices; DeviceList stays untouched.
        *NumDevices = 0;
        *Error = INTERFACE_OK;
        return S_OK;
    }
    if (!DeviceList && MaxNumDevices > 0) return E_POINTER;
    int32_t count = 0;
    *Error = static_cast<PELLIX_INTERFACE_ERRORS>(
        m_session->Link().GetNetworkDevices(std::max<LONG>(MaxNumDevices, 0), &count, DeviceList));
    *NumDevices = count;
    return S_OK;
}

HRESULT CPellix::GetComPort(BSTR* ComPort) {
    if (!ComPort) return E_POINTER;
    return TextOut(m_session->GetComPort(), ComPort);
}

HRESULT CPellix::SetComPort(BSTR ComPort, PELLIX_INTERFACE_ERRORS* Result) {
    if (!Result) return E_POINTER;
    *Result = static_cast<PELLIX_INTERFACE_ERRORS>(m_session->SetComPort(WideToNarrow(ComPort)));
    return S_OK;
}

HRESULT CPellix::GetBaudRate(BSTR* BaudRate) {
    if (!BaudRate) return E_POINTER;
    return TextOut(m_session->GetBaudRate(), BaudRate);
}

HRESULT CPellix::SetBaudRate(BSTR BaudRate, PELLIX_INTERFACE_ERRORS* Result) {
    if (!Result) return E_POINTER;
    *Result = static_cast<PELLIX_INTERFACE_ERRORS>(m_session->SetBaudRate(WideToNarrow(BaudRate)));
    return S_OK;
}

HRESULT CPellix::SetDriveDatabasePath(BSTR DatabasePath) {
    m_session->SetDriveDatabasePath(WideToNarrow(DatabasePath));
    return S_OK;
}

HRESULT CPellix::SetDefaultProjectPath(BSTR Path) {
    m_session->SetDefaultProjectPath(WideToNarrow(Path));
    return S_OK;
}

HRESULT CPellix::GetVersion(BSTR* Version) {
    if (!Version) return E_POINTER;
    return TextOut(CDriveSession::GetVersion(), Version);
}

HRESULT CPellix::GetOrvaneSettings(BSTR* Settings) {
    if (!Settings) return E_POINTER;
    return TextOut(m_session->GetOrvaneSettings(), Settings);
}

HRESULT CPellix::SetOrvaneSettings(BSTR Settings) {
    m_session->SetOrvaneSettings(WideToNarrow(Settings));
    return S_OK;
}

HRESULT CPellix::Connect(ULONG, BSTR FileName, LONG* Status) {
    if (!Status) return E_POINTER;
    *Status = m_session->Connect(WideToNarrow(FileName));
    return S_OK;
}

HRESULT CPellix::Disconnect(LONG* Result) {
    if (!Result) return E_POINTER;
    *Result = m_session->Disconnect();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Identity blocks
// ---------------------------------------------------------------------------

HRESULT CPellix::GetNumberOfDigitalInputs(LONG* NumberOfDigitalInputs) {
    if (!NumberOfDigitalInputs) return E_POINTER;
    *NumberOfDigitalInputs = m_session->GetStoreInt(0x230006);  // control-board values block
    return S_OK;
}

HRESULT CPellix::GetNumberOfDigitalOutputs(LONG* NumberOfDigitalOutputs) {
    if (!NumberOfDigitalOutputs) return E_POINTER;
    *NumberOfDigitalOutputs = m_session->GetStoreInt(0x230007);  // control-board values block
    return S_OK;
}

HRESULT CPellix::GetNumberOfAnalogInputs(LONG* NumberOfAnalogInputs) {
    if (!NumberOfAnalogInputs) return E_POINTER;
    *NumberOfAnalogInputs = m_session->GetStoreInt(0x230008);  // control-board values block
    return S_OK;
}

HRESULT CPellix::GetNumberOfAnalogOutputs(LONG* NumberOfAnalogOutputs) {
    if (!NumberOfAnalogOutputs) return E_POINTER;
    *NumberOfAnalogOutputs = m_session->GetStoreInt(0x230009);  // control-board values block
    return S_OK;
}

// ---------------------------------------------------------------------------
// Projects, versions and signatures
// ---------------------------------------------------------------------------

HRESULT CPellix::OpenProject(BSTR ProjectName, LONG* Status) {
    if (!Status) return E_POINTER;
    *Status = m_session->OpenProject(WideToNarrow(ProjectName));
    return S_OK;
}

HRESULT CPellix::SaveProject(BSTR ProjectName, LONG CheckForUpdate) {
    m_session->SaveProject(WideToNarrow(ProjectName), CheckForUpdate);
    return S_OK;
}

HRESULT CPellix::WriteProjectToDrive(LONG* Result) {
    if (!Result) return E_POINTER;
    *Result = m_session->WriteProjectToDrive();
    return S_OK;
}

HRESULT CPellix::ReadProjectFromDrive(LONG* Result) {
    if (!Result) return E_POINTER;
    *Result = m_session->ReadProjectFromDrive();
    return S_OK;
}

HRESULT CPellix::CompareCurrentProjectAndDriveProjectSignature(LONG* CompareResult) {
    if (!CompareResult) return E_POINTER;
    return kAwaitingSession;  // versions: project signatures
}

HRESULT CPellix::CompareTheProjectVersionAndTheDriveVersion(LONG* CompareResult) {
    if (!CompareResult) return E_POINTER;
    return kAwaitingSession;  // versions
}

HRESULT CPellix::IsProjectVersionEarlierThan(ProjectVersions, CHAR* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // versions
}

HRESULT CPellix::ConvertProjectVersionTo(ProjectVersions, CHAR* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // versions
}

HRESULT CPellix::IsDriveProjectVersionEarlierThan(ProjectVersions, CHAR* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // versions
}

// ---------------------------------------------------------------------------
// Store, restore, bridge, firmware burn and mode state
// ---------------------------------------------------------------------------

HRESULT CPellix::StoreDriveParameter() {
    return kAwaitingSession;  // store/restore: store command
}

HRESULT CPellix::RestoreDriveParameter() {
    return kAwaitingSession;  // store/restore: restore command
}

HRESULT CPellix::GetDriveModeState(DRIVE_CONTROL_LOOP_MODES* DriveModeState) {
    if (!DriveModeState) return E_POINTER;
    return kAwaitingSession;  // store/restore: the session's mode state
}

HRESULT CPellix::GetFaultActionsAvailable(LONG, UINT* available) {
    if (!available) return E_POINTER;
    return kAwaitingSession;  // store/restore: fault actions available
}

HRESULT CPellix::SetDisableBridgeOption(LONG) {
    return kAwaitingSession;  // amplifier enable block: bridge-disable option word
}

HRESULT CPellix::CommandDisableBridge() {
    return kAwaitingSession;  // bridge: disable
}

HRESULT CPellix::CommandEnableBridge() {
    return kAwaitingSession;  // bridge: enable
}

HRESULT CPellix::GetFirmwareBurnProgress(LONG* ErrorCode, BSTR* ErrorString, LONG* Progress) {
    if (anyNull(ErrorCode, ErrorString, Progress)) return E_POINTER;
    return kAwaitingSession;  // firmware burn: progress, error text through NarrowToWide
}

HRESULT CPellix::BurnFirmwareFile(BSTR, BSTR, LONG, BURN_FIRMWARE_CODES* BurnError, PELLIX_INTERFACE_ERRORS* Result) {
    if (anyNull(BurnError, Result)) return E_POINTER;
    return kAwaitingSession;  // firmware burn: both names through WideToNarrow
}

HRESULT CPellix::AbortFirmwareBurn(PELLIX_INTERFACE_ERRORS* Result) {
    if (!Result) return E_POINTER;
    // A burn cannot be aborted: say so instead of reporting success.
    *Result = FUNCTION_NOT_AVAILABLE;
    return S_OK;
}

HRESULT CPellix::ClearFirmwareBurnData() {
    return kAwaitingSession;  // firmware burn: clear queued images, then sync derived motor values
}

// ---------------------------------------------------------------------------
// Auto-commutation record and drive values
// ---------------------------------------------------------------------------

HRESULT CPellix::SetAutoCommutationData(VARIANT* AutoCommData) {
    if (!AutoCommData) return E_POINTER;
    // One form only: a one-dimensional byte array of exactly the record's size.
    if (AutoCommData->vt != (VT_ARRAY | VT_UI1)) return E_INVALIDARG;
    SAFEARRAY* array = AutoCommData->parray;
    if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1 ||
        array->rgsabound[0].cElements != sizeof(AutoCommutationData))
        return E_INVALIDARG;
    void* bytes = nullptr;
    if (FAILED(SafeArrayAccessData(array, &bytes)) || !bytes) return E_INVALIDARG;
    {
        CDriveParameterStore& store = m_session->Store();
        std::lock_guard lock(store.StoreLock());
        std::memcpy(&store.projectAutoCommutation, bytes, sizeof(AutoCommutationData));
    }
    SafeArrayUnaccessData(array);
    return S_OK;
}

HRESULT CPellix::GetAutoCommutationData(VARIANT* AutoCommData) {
    if (!AutoCommData) return E_POINTER;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, sizeof(AutoCommutationData));
    if (!array) return E_OUTOFMEMORY;
    void* bytes = nullptr;
    if (FAILED(SafeArrayAccessData(array, &bytes))) {
        SafeArrayDestroy(array);
        return E_OUTOFMEMORY;
    }
    {
        CDriveParameterStore& store = m_session->Store();
        std::lock_guard lock(store.StoreLock());
        std::memcpy(bytes, &store.projectAutoCommutation, sizeof(AutoCommutationData));
    }
    SafeArrayUnaccessData(array);
    VariantInit(AutoCommData);
    AutoCommData->vt = VT_ARRAY | VT_UI1;
    AutoCommData->parray = array;  // the caller's copy; VariantClear frees it
    return S_OK;
}

HRESULT CPellix::GetDriveValues(VARIANT*) {
    return E_NOTIMPL;  // not offered; the VARIANT is left as it is
}

// ---------------------------------------------------------------------------
// Scope trace
// ---------------------------------------------------------------------------

HRESULT CPellix::ClearTraceData() {
    return kAwaitingSession;  // scope trace block: drop queued samples
}

HRESULT CPellix::SetRollModeBlockSize(LONG) {
    return kAwaitingSession;  // scope trace block: roll-mode block size
}

HRESULT CPellix::GetTraceData(LONG, DOUBLE*) {
    return kAwaitingSession;  // scope trace block: scaled samples into the caller's array
}

HRESULT CPellix::GetTraceDataSize(LONG* TraceSize) {
    if (!TraceSize) return E_POINTER;
    return kAwaitingSession;  // scope trace block: queued sample count
}

// ---------------------------------------------------------------------------
// PVT streaming
// ---------------------------------------------------------------------------

HRESULT CPellix::GetStatusOfPvtPointsSent(PVT_STATUS* PvtStatus) {
    if (!PvtStatus) return E_POINTER;
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::SendPvtPointsToDrive(PvtDataStruct* PvtDataArray, LONG, PVT_SPOOLER_ERRORS* SpoolerError) {
    if (anyNull(PvtDataArray, SpoolerError)) return E_POINTER;
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::ClearPvtBuffer(USHORT, USHORT) {
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::InitializePvt() {
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::GetNumberOfPvtPointsInDrive(LONG* NumberOfPoints, PVT_STATUS* PvtStatus) {
    if (anyNull(NumberOfPoints, PvtStatus)) return E_POINTER;
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::StartPvtMotion(UINT) {
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::GetNumberOfPointsInPvtSpooler(ULONG* NumberOfPoints) {
    if (!NumberOfPoints) return E_POINTER;
    return kAwaitingSession;  // PVT: PVT data block's queue, CANopen command block's for CAN and Powerlink
}

HRESULT CPellix::GetLastPvtPointSentToDrive(PvtDataStruct* LastPvtPoint) {
    if (!LastPvtPoint) return E_POINTER;
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::GetPvtQuickStatus(USHORT* PvtQuickStatus, ULONG* Result) {
    if (anyNull(PvtQuickStatus, Result)) return E_POINTER;
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::EnablePvtSpooler(USHORT) {
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::ArmPvtGenerator(PVT_ARM_WARNINGS* PvtArmStatus) {
    if (!PvtArmStatus) return E_POINTER;
    return kAwaitingSession;  // PVT
}

HRESULT CPellix::GetLastPvtPointConsumedByTheDrive(PvtDataStruct* LastPvtPoint) {
    if (!LastPvtPoint) return E_POINTER;
    return kAwaitingSession;  // PVT
}

// ---------------------------------------------------------------------------
// PDO configuration and CAN objects
// ---------------------------------------------------------------------------

HRESULT CPellix::GetPdoConfiguration(PdoTypes, PdoConfiguration*, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // PDO: build the PDO table
}

HRESULT CPellix::SetPdoConfiguration(PdoTypes, PdoConfiguration* Pdos, LONG* Result) {
    if (!Result) return E_POINTER;
    if (!Pdos) {
        *Result = -1;
        return S_OK;
    }
    return kAwaitingSession;  // PDO: store and write the configuration
}

HRESULT CPellix::GetCanObjects(CanObjectTypes, UINT* NumberOfCanObjects, CanObject*, LONG* Result) {
    // A null CanObjects asks for the count only.
    if (anyNull(NumberOfCanObjects, Result)) return E_POINTER;
    return kAwaitingSession;  // PDO: CAN object table
}

// ---------------------------------------------------------------------------
// Control-loop modes and drive mode configuration
// ---------------------------------------------------------------------------

HRESULT CPellix::SetDriveControlLoopMode(ULONG, PARAMETER_ERRORS* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // modes: control-loop mode change
}

HRESULT CPellix::GetDriveModeConfiguration(LoopConfigurations, DriveModeConfiguration* Configuration,
                                           DriveUpdateOptions, LONG* Result) {
    if (anyNull(Configuration, Result)) return E_POINTER;
    return kAwaitingSession;  // modes
}

HRESULT CPellix::SetDriveModeConfiguration(LoopConfigurations, DriveModeConfiguration, DriveUpdateOptions,
                                           LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // modes
}

HRESULT CPellix::GetActiveDriveMode(ActiveDriveMode* DriveMode, DriveUpdateOptions, LONG* Result) {
    if (anyNull(DriveMode, Result)) return E_POINTER;
    return kAwaitingSession;  // modes
}

HRESULT CPellix::SetActiveDriveMode(ActiveDriveMode, DriveUpdateOptions, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // modes
}

// ---------------------------------------------------------------------------
// Mode entry, jogging, homing, quick stop, bridge state and input switches
// ---------------------------------------------------------------------------

HRESULT CPellix::EnableQuickStop(SHORT) {
    return kAwaitingSession;  // mode entry: quick stop
}

HRESULT CPellix::ActivateHomingMethod(UINT) {
    return kAwaitingSession;  // mode entry: homing
}

HRESULT CPellix::SetBridgeState(USHORT, USHORT, USHORT) {
    return kAwaitingSession;  // mode entry: bridge state
}

HRESULT CPellix::GetCaptureStates(CaptureStates* States, DriveUpdateOptions, LONG* Result) {
    if (anyNull(States, Result)) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::SetCaptureStates(CaptureStates, DriveUpdateOptions, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::GetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates* State, DriveUpdateOptions,
                                               LONG* Result) {
    if (anyNull(State, Result)) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates, DriveUpdateOptions, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::GetPwmInputState(PwmInputStates* PwmInputState, DriveUpdateOptions, LONG* Result) {
    if (anyNull(PwmInputState, Result)) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::SetPwmInputState(PwmInputStates, DriveUpdateOptions, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::GetPwmDirectionState(PwmDirectionStates* State, DriveUpdateOptions, LONG* Result) {
    if (anyNull(State, Result)) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::SetPwmDirectionState(PwmDirectionStates, DriveUpdateOptions, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // input switches
}

HRESULT CPellix::ActivateJogging(JogDirections, USHORT, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // mode entry: jogging
}

HRESULT CPellix::EnterMode(EnterModes, LoopConfigurations, LONG, LONG* Result) {
    if (!Result) return E_POINTER;
    return kAwaitingSession;  // mode entry
}

HRESULT CPellix::SetCaptureStatesByRef(CaptureStates* States, DriveUpdateOptions Option, LONG* Result) {
    if (!States) return E_POINTER;
    return SetCaptureStates(*States, Option, Result);
}

HRESULT CPellix::SetDriveModeConfigurationByRef(LoopConfigurations Configuration,
                                                DriveModeConfiguration* ModeConfiguration, DriveUpdateOptions Option,
                                                LONG* Result) {
    if (!ModeConfiguration) return E_POINTER;
    return SetDriveModeConfiguration(Configuration, *ModeConfiguration, Option, Result);
}

HRESULT CPellix::SetActiveDriveModeByRef(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result) {
    if (!DriveMode) return E_POINTER;
    return SetActiveDriveMode(*DriveMode, Option, Result);
}

// ---------------------------------------------------------------------------
// Storage areas, user memory and serial encoder
// ---------------------------------------------------------------------------

HRESULT CPellix::ReadUserMemoryStorage(UINT, UINT, BYTE* ReadBuffer, UINT* Result) {
    if (anyNull(ReadBuffer, Result)) return E_POINTER;
    return kAwaitingSession;  // storage: user memory
}

HRESULT CPellix::WriteUserMemoryStorage(UINT, UINT, BYTE* WriteBuffer, UINT* Result) {
    if (anyNull(WriteBuffer, Result)) return E_POINTER;
    return kAwaitingSession;  // storage: user memory
}

HRESULT CPellix::SerialEncoderAccess(SerialEncoderCommands, ULONG, USHORT* Buffer, UINT* BufferSize,
                                     ULONG* Result) {
    if (anyNull(Buffer, BufferSize, Result)) return E_POINTER;
    return kAwaitingSession;  // storage: serial encoder memory
}

HRESULT CPellix::PutStorage(StorageTypes, ULONG, BYTE* DataArray, ULONG* Result) {
    if (anyNull(DataArray, Result)) return E_POINTER;
    return kAwaitingSession;  // storage areas
}

HRESULT CPellix::GetStorage(StorageTypes, ULONG Length, BYTE* DataArray, ULONG* Result) {
    if (anyNull(DataArray, Result) || Length == 0) return E_POINTER;
    return kAwaitingSession;  // storage areas
}

HRESULT CPellix::GetStorageLength(StorageTypes, ULONG* Length, ULONG* Result) {
    if (anyNull(Length, Result)) return E_POINTER;
    return kAwaitingSession;  // storage areas
}

// ---------------------------------------------------------------------------
// IDispatch
// ---------------------------------------------------------------------------

const qvx::com::DispatchTable& CPellix::DispatchMap() {
    using D = qvx::com::DispatchBuilder<CPellix>;
    constexpr auto R = D::Retval;
    static const qvx::com::DispatchTable table{
        D::Method<&CPellix::GetParameterValueInt, R>("GetParameterValueInt", 1),
        D::Method<&CPellix::GetParameterValueDouble, R>("GetParameterValueDouble", 2),
        D::Method<&CPellix::SetParameterValueInt, R>("SetParameterValueInt", 3),
        D::Method<&CPellix::GetParameterString, R>("GetParameterString", 4),
        D::Method<&CPellix::SetParameterString, R>("SetParameterString", 5),
        D::Method<&CPellix::WriteParameterToDrive, R>("WriteParameterToDrive", 6),
        D::Method<&CPellix::InitComPort, R>("InitComPort", 7),
        D::Method<&CPellix::AttemptToConnect>("AttemptToConnect", 8),
        D::Method<&CPellix::GetNumberOfDigitalInputs, R>("GetNumberOfDigitalInputs", 10),
        D::Method<&CPellix::GetNumberOfDigitalOutputs, R>("GetNumberOfDigitalOutputs", 11),
        D::Method<&CPellix::GetNumberOfAnalogInputs, R>("GetNumberOfAnalogInputs", 12),
        D::Method<&CPellix::GetNumberOfAnalogOutputs, R>("GetNumberOfAnalogOutputs", 13),
        D::Method<&CPellix::OpenProject, R>("OpenProject", 14),
        D::Method<&CPellix::Disconnect, R>("Disconnect", 15),
        D::Method<&CPellix::SaveProject>("SaveProject", 16),
        D::Method<&CPellix::GetConnectionStatus, R>("GetConnectionStatus", 17),
        D::Method<&CPellix::GetDriveMode, R>("GetDriveMode", 18),
        D::Method<&CPellix::GetDriveModeState, R>("GetDriveModeState", 19),
        D::Method<&CPellix::SetParameterValueDouble, R>("SetParameterValueDouble", 20),
        D::Method<&CPellix::SetAutoCommutationData>("SetAutoCommutationData", 21),
        D::Method<&CPellix::GetAutoCommutationData, R>("GetAutoCommutationData", 22),
        D::Method<&CPellix::ClearTraceData>("ClearTraceData", 23),
        D::Method<&CPellix::SetRollModeBlockSize>("SetRollModeBlockSize", 24),
        D::Method<&CPellix::GetTraceData>("GetTraceData", 26),
        D::Method<&CPellix::GetTraceDataSize, R>("GetTraceDataSize", 27),
        D::Method<&CPellix::SetParameterValueByteArray>("SetParameterValueByteArray", 29),
        D::Method<&CPellix::ExtendTimeOut>("ExtendTimeOut", 30),
        D::Method<&CPellix::GetFirmwareBurnProgress, R>("GetFirmwareBurnProgress", 31),
        D::Method<&CPellix::SetNormalTimeOut>("SetNormalTimeOut", 32),
        D::Method<&CPellix::WriteProjectToDrive, R>("WriteProjectToDrive", 33),
        D::Method<&CPellix::StoreDriveParameter>("StoreDriveParameter", 34),
        D::Method<&CPellix::RestoreDriveParameter>("RestoreDriveParameter", 35),
        D::Method<&CPellix::ReadProjectFromDrive, R>("ReadProjectFromDrive", 36),
        D::Method<&CPellix::ClearFirmwareBurnData>("ClearFirmwareBurnData", 37),
        D::Method<&CPellix::IsAvailable, R>("IsAvailable", 38),
        D::Method<&CPellix::GetParameterValueFloat, R>("GetParameterValueFloat", 39),
        D::Method<&CPellix::SetParameterValueFloat, R>("SetParameterValueFloat", 40),
        D::Method<&CPellix::GetComPort, R>("GetComPort", 41),
        D::Method<&CPellix::SetComPort, R>("SetComPort", 42),
        D::Method<&CPellix::GetBaudRate, R>("GetBaudRate", 43),
        D::Method<&CPellix::SetBaudRate, R>("SetBaudRate", 44),
        D::Method<&CPellix::SetDriveAddress>("SetDriveAddress", 45),
        D::Method<&CPellix::SetDriveDatabasePath>("SetDriveDatabasePath", 46),
        D::Method<&CPellix::SetDefaultProjectPath>("SetDefaultProjectPath", 47),
        D::Method<&CPellix::GetDriveValues, R>("GetDriveValues", 48),
        D::Method<&CPellix::SetDisableBridgeOption>("SetDisableBridgeOption", 49),
        D::Method<&CPellix::CommandDisableBridge>("CommandDisableBridge", 50),
        D::Method<&CPellix::CommandEnableBridge>("CommandEnableBridge", 51),
        D::Method<&CPellix::PurgeRxQueue>("PurgeRxQueue", 52),
        D::Method<&CPellix::SetDriveCommunicationInterface, R>("SetDriveCommunicationInterface", 53),
        D::Method<&CPellix::ReadByteArray, R>("ReadByteArray", 54),
        D::Method<&CPellix::WriteByteArray, R>("WriteByteArray", 55),
        D::Method<&CPellix::BurnFirmwareFile, R>("BurnFirmwareFile", 56),
        D::Method<&CPellix::AbortFirmwareBurn, R>("AbortFirmwareBurn", 57),
        D::Method<&CPellix::GetDriveCommunicationInterface, R>("GetDriveCommunicationInterface", 58),
        D::Method<&CPellix::GetDriveAddress>("GetDriveAddress", 59),
        D::Method<&CPellix::GetVersion, R>("GetVersion", 60),
        D::Method<&CPellix::ReadParameterFromDrive, R>("ReadParameterFromDrive", 61),
        D::Method<&CPellix::GetFaultActionsAvailable, R>("GetFaultActionsAvailable", 62),
        D::Method<&CPellix::SetDriveControlLoopMode, R>("SetDriveControlLoopMode", 63),
        D::Method<&CPellix::GetStatusOfPvtPointsSent, R>("GetStatusOfPvtPointsSent", 64),
        D::Method<&CPellix::SendPvtPointsToDrive, R>("SendPvtPointsToDrive", 65),
        D::Method<&CPellix::ClearPvtBuffer>("ClearPvtBuffer", 66),
        D::Method<&CPellix::InitializePvt>("InitializePvt", 67),
        D::Method<&CPellix::GetNumberOfPvtPointsInDrive, R>("GetNumberOfPvtPointsInDrive", 68),
        D::Method<&CPellix::StartPvtMotion>("StartPvtMotion", 69),
        D::Method<&CPellix::EnableQuickStop>("EnableQuickStop", 70),
        D::Method<&CPellix::ActivateHomingMethod>("ActivateHomingMethod", 71),
        D::Method<&CPellix::LoadEpromParametersDefaults>("LoadEpromParametersDefaults", 72),
        D::Method<&CPellix::GetParameterValueLongLong, R>("GetParameterValueLongLong", 73),
        D::Method<&CPellix::SetParameterValueLongLong, R>("SetParameterValueLongLong", 74),
        D::Method<&CPellix::SetBridgeState>("SetBridgeState", 75),
        D::Method<&CPellix::GetNumberOfPointsInPvtSpooler, R>("GetNumberOfPointsInPvtSpooler", 76),
        D::Method<&CPellix::GetLastPvtPointSentToDrive>("GetLastPvtPointSentToDrive", 77),
        D::Method<&CPellix::GetPvtQuickStatus, R>("GetPvtQuickStatus", 78),
        D::Method<&CPellix::EnablePvtSpooler>("EnablePvtSpooler", 79),
        D::Method<&CPellix::GetOrvaneSettings, R>("GetOrvaneSettings", 80),
        D::Method<&CPellix::SetOrvaneSettings>("SetOrvaneSettings", 81),
        D::Method<&CPellix::Connect, R>("Connect", 82),
        D::Method<&CPellix::ArmPvtGenerator, R>("ArmPvtGenerator", 83),
        D::Method<&CPellix::SendWriteMessage, R>("SendWriteMessage", 84),
        D::Method<&CPellix::SendReadMessage, R>("SendReadMessage", 85),
        D::Method<&CPellix::MessageVerifiedSentStatus, R>("MessageVerifiedSentStatus", 86),
        D::Method<&CPellix::WriteParameterVerifiedToDrive, R>("WriteParameterVerifiedToDrive", 87),
        D::Method<&CPellix::ReadParameterVerifiedFromDrive, R>("ReadParameterVerifiedFromDrive", 88),
        D::Method<&CPellix::CompareCurrentProjectAndDriveProjectSignature, R>(
            "CompareCurrentProjectAndDriveProjectSignature", 89),
        D::Method<&CPellix::GetExtendPosition, R>("GetExtendPosition", 90),
        D::Method<&CPellix::CompareTheProjectVersionAndTheDriveVersion, R>(
            "CompareTheProjectVersionAndTheDriveVersion", 91),
        // The record travels by reference: automation results here are scalars, texts and VARIANTs.
        D::Method<&CPellix::GetLastPvtPointConsumedByTheDrive>("GetLastPvtPointConsumedByTheDrive", 92),
        D::Method<&CPellix::GetNetworkDevices, R>("GetNetworkDevices", 93),
        D::Method<&CPellix::InitComPortByID, R>("InitComPortByID", 94),
        D::Method<&CPellix::ReadUserMemoryStorage, R>("ReadUserMemoryStorage", 95),
        D::Method<&CPellix::WriteUserMemoryStorage, R>("WriteUserMemoryStorage", 96),
        D::Method<&CPellix::SendMessageToDrive, R>("SendMessageToDrive", 97),
        D::Method<&CPellix::SerialEncoderAccess, R>("SerialEncoderAccess", 98),
        D::Method<&CPellix::GetPdoConfiguration, R>("GetPdoConfiguration", 99),
        D::Method<&CPellix::SetPdoConfiguration, R>("SetPdoConfiguration", 100),
        D::Method<&CPellix::GetCanObjects, R>("GetCanObjects", 101),
        D::Method<&CPellix::GetParameterValueByteArray>("GetParameterValueByteArray", 102),
        D::Method<&CPellix::GetCaptureStates, R>("GetCaptureStates", 103),
        D::Method<&CPellix::SetCaptureStatesByRef, R>("SetCaptureStates", 104),
        D::Method<&CPellix::GetAuxiliaryEncoderIndexState, R>("GetAuxiliaryEncoderIndexState", 105),
        D::Method<&CPellix::SetAuxiliaryEncoderIndexState, R>("SetAuxiliaryEncoderIndexState", 106),
        D::Method<&CPellix::GetPwmInputState, R>("GetPwmInputState", 107),
        D::Method<&CPellix::SetPwmInputState, R>("SetPwmInputState", 108),
        D::Method<&CPellix::GetPwmDirectionState, R>("GetPwmDirectionState", 109),
        D::Method<&CPellix::SetPwmDirectionState, R>("SetPwmDirectionState", 110),
        D::Method<&CPellix::GetDriveModeConfiguration, R>("GetDriveModeConfiguration", 111),
        D::Method<&CPellix::SetDriveModeConfigurationByRef, R>("SetDriveModeConfiguration", 112),
        D::Method<&CPellix::GetActiveDriveMode, R>("GetActiveDriveMode", 113),
        D::Method<&CPellix::SetActiveDriveModeByRef, R>("SetActiveDriveMode", 114),
        D::Method<&CPellix::IsProjectVersionEarlierThan, R>("IsProjectVersionEarlierThan", 115),
        D::Method<&CPellix::ConvertProjectVersionTo, R>("ConvertProjectVersionTo", 116),
        D::Method<&CPellix::PutStorage, R>("PutStorage", 117),
        D::Method<&CPellix::GetStorage, R>("GetStorage", 118),
        D::Method<&CPellix::GetStorageLength, R>("GetStorageLength", 119),
        D::Method<&CPellix::ActivateJogging, R>("ActivateJogging", 120),
        D::Method<&CPellix::EnterMode, R>("EnterMode", 121),
        D::Method<&CPellix::IsDriveProjectVersionEarlierThan, R>("IsDriveProjectVersionEarlierThan", 122),
    };
    return table;
}
