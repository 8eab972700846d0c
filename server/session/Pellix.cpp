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

namespace {

constexpr const char16_t* kSource = u"QVX_Pellix300.Pellix";

// What leaves a method when an exception reaches its boundary: every method
// of the class runs inside the boundary (MethodBoundary.h), which ends here, so no exception
// crosses into the caller. Out of memory is E_OUTOFMEMORY, anything else
// E_FAIL, each with the reason as error information.
HRESULT FailureFromException() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return qvx::com::ReportError(kSource, IID_IPellix, u"out of memory", E_OUTOFMEMORY);
        } catch (const std::exception& e) {
            return qvx::com::ReportError(kSource, IID_IPellix, qvx::com::utf8ToUtf16(e.what()), E_FAIL);
        }
    } catch (...) {
    }
    return E_FAIL;
}

using Boundary = qvx::com::MethodBoundary<&FailureFromException>;

template <class... P>
bool anyNull(P*... pointers)
{
    return ((pointers == nullptr) || ...);
}

// A parameter code as the store and the manager take it: the caller's 32
// bits unchanged, option bits included.
uint32_t Code(LONG parameter)
{
    return static_cast<uint32_t>(parameter);
}

// A drive text as a new BSTR for an out-parameter (null when it fails).
HRESULT TextOut(const std::string& text, BSTR* out)
{
    *out = NarrowToWide(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A file or device name as a new BSTR for an out-parameter (null when it
// fails).
HRESULT PathOut(const std::string& path, BSTR* out)
{
    bool invalid = false;
    *out = ::PathOut(path, &invalid);
    if (invalid)
        return qvx::com::ReportError(kSource, IID_IPellix, u"the name held is not UTF-8", E_FAIL);
    return *out ? S_OK : E_OUTOFMEMORY;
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

// The type information of the class, built once from the dispatch table.
std::shared_ptr<const qvx::com::TypeDescription> PellixType()
{
    static const auto type = std::make_shared<const qvx::com::TypeDescription>(
        qvx::com::TypeDescription{IID_IPellix,
                                  TKIND_DISPATCH,
                                  "IPellix",
                                  "IPellix Interface",
                                  static_cast<WORD>(TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE),
                                  PELLIX_TYPELIB_MAJOR,
                                  PELLIX_TYPELIB_MINOR,
                                  qvx::com::TypeDescription::MembersOf(CPellix::DispatchMap()),
                                  {}});
    return type;
}

std::shared_ptr<const qvx::com::TypeDescription> EventsType()
{
    using Param = qvx::com::TypeMember::Param;
    static const auto type = std::make_shared<const qvx::com::TypeDescription>(
        qvx::com::TypeDescription{DIID__IPellixErrorEvents,
                                  TKIND_DISPATCH,
                                  "_IPellixErrorEvents",
                                  "_IPellixErrorEvents Interface",
                                  TYPEFLAG_FDISPATCHABLE,
                                  PELLIX_TYPELIB_MAJOR,
                                  PELLIX_TYPELIB_MINOR,
                                  {{"ErrorEvent",
                                    DISPID_ErrorEvent,
                                    INVOKE_FUNC,
                                    "",
                                    {Param{"ErrorCode", VT_I4, false, false, PARAMFLAG_FIN},
                                     Param{"ErrorValue", VT_I4, false, false, PARAMFLAG_FIN}}}},
                                  {}});
    return type;
}

std::shared_ptr<const qvx::com::TypeDescription> ClassType()
{
    static const auto type = std::make_shared<const qvx::com::TypeDescription>(qvx::com::TypeDescription{
        CLSID_Pellix300,
        TKIND_COCLASS,
        "Pellix300",
        "Pellix300 Class",
        TYPEFLAG_FCANCREATE,
        PELLIX_TYPELIB_MAJOR,
        PELLIX_TYPELIB_MINOR,
        {},
        {{PellixType(), IMPLTYPEFLAG_FDEFAULT}, {EventsType(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}});
    return type;
}

// Makes a failed sink call's exception record the thread's error information.
void SetErrorFromException(EXCEPINFO& exception)
{
    if (exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create)))
        return;
    create->SetGUID(DIID__IPellixErrorEvents);
    create->SetSource(exception.bstrSource);
    create->SetDescription(exception.bstrDescription);
    create->SetHelpFile(exception.bstrHelpFile);
    create->SetHelpContext(exception.dwHelpContext);
    CComQIPtr<IErrorInfo> info(create.p);
    SetErrorInfo(0, info);
}

// One "ErrorEvent" call on one sink.
HRESULT InvokeErrorEvent(IDispatch* sink, ERROR_EVENTS code, LONG value)
{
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
    if (FAILED(hr))
        SetErrorFromException(exception);
    ClearExcepInfo(&exception);
    return hr;
}

}  // namespace

CPellix::CPellix()
{
    // The manager's log folder comes from the program's registry settings,
    // read once here.
    const CRegistryLinkSettings settings;
    m_session = std::make_unique<CDriveSession>(settings);
    m_session->SetErrorCallback(ErrorEventCallback());
}

CPellix::~CPellix() = default;

const qvx::com::ServerRecord& CPellix::Registration()
{
    return kRecord;
}

HRESULT CPellix::Fire_ErrorEvent(ERROR_EVENTS ErrorCode, LONG ErrorValue)
{
    return Boundary::Guarded([&]() -> HRESULT {
        HRESULT result = S_OK;
        // Sinks() holds a reference to each sink, so a sink that disconnects
        // itself (or is disconnected by another thread) lives through its call.
        for (const CComPtr<IUnknown>& sink : m_errorEvents.Sinks()) {
            const HRESULT hr = InvokeErrorEvent(static_cast<IDispatch*>(sink.p), ErrorCode, ErrorValue);
            if (FAILED(hr))
                result = hr;
        }
        return result;
    });
}

HRESULT CPellix::CreateTypeInfo(ITypeInfo** ppTInfo)
{
    return Boundary::Guarded(
        [&]() -> HRESULT { return qvx::com::TypeInfo::Create(GetModule(), PellixType(), ppTInfo); });
}

HRESULT CPellix::CreateClassTypeInfo(ITypeInfo** ppTInfo)
{
    return Boundary::Guarded(
        [&]() -> HRESULT { return qvx::com::TypeInfo::Create(GetModule(), ClassType(), ppTInfo); });
}

SessionErrorCallback CPellix::ErrorEventCallback()
{
    return [this](int32_t code, int32_t value) { Fire_ErrorEvent(static_cast<ERROR_EVENTS>(code), value); };
}

HRESULT CPellix::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    return Boundary::Guarded([&]() -> HRESULT {
        return qvx::com::ConnectionPoint::Enumerate({&m_errorEvents, &m_propertyNotify}, ppEnum);
    });
}

HRESULT CPellix::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    return Boundary::Guarded([&]() -> HRESULT {
        return qvx::com::ConnectionPoint::Find({&m_errorEvents, &m_propertyNotify}, riid, ppCP);
    });
}

// ---------------------------------------------------------------------------
// Parameter values in the store
// ---------------------------------------------------------------------------

// The typed getters leave the caller's variable untouched unless the store
// answers PARAMETER_OK.
HRESULT CPellix::GetParameterValueInt(LONG Parameter, LONG* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        std::lock_guard guard(m_session->ParameterLock());
        int32_t value = *Value;
        const int32_t result = m_session->Store().GetParameterValueInt(Code(Parameter), value);
        if (result == PARAMETER_OK)
            *Value = value;
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::GetParameterValueDouble(LONG Parameter, DOUBLE* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        std::lock_guard guard(m_session->ParameterLock());
        CDriveParameterStore& store = m_session->Store();
        double value = *Value;
        int32_t result = store.GetParameterValueDouble(Code(Parameter), value);
        if (result == PARAMETER_OK) {
            *Value = value;
        } else {
            // A text parameter has no double: the answer is OK and the value
            // stays as it was.
            std::string text;
            if (store.GetParameterString(Code(Parameter), text) == PARAMETER_OK)
                result = PARAMETER_OK;
        }
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueInt(LONG Parameter, LONG Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueInt(Code(Parameter), Value));
        return S_OK;
    });
}

HRESULT CPellix::GetParameterString(LONG Parameter, BSTR* String, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(String, Error))
            return E_POINTER;
        std::string text;
        int32_t error = 0;
        {
            std::lock_guard guard(m_session->ParameterLock());
            error = m_session->Store().GetParameterString(Code(Parameter), text);
        }
        const HRESULT hr = TextOut(text, String);
        *Error = SUCCEEDED(hr) ? static_cast<PARAMETER_ERRORS>(error) : PARAMETER_ERRORS{};
        return hr;
    });
}

HRESULT CPellix::SetParameterString(LONG Parameter, BSTR String, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        const std::optional<std::string> text = DriveTextIn(String);
        if (!text) {
            *Error = PARAMETER_ERRORS{};
            return RefuseText(u"String");
        }
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterString(Code(Parameter), *text));
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueDouble(LONG Command, DOUBLE Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueDouble(Code(Command), Value));
        return S_OK;
    });
}

HRESULT CPellix::GetParameterValueFloat(LONG Parameter, FLOAT* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        // The float accessors run without the parameter lock; the store's own
        // lock keeps each call whole.
        float value = *Value;
        const int32_t result = m_session->Store().GetParameterValueFloat(Code(Parameter), value);
        if (result == PARAMETER_OK)
            *Value = value;
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueFloat(LONG Parameter, FLOAT Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Get(Error, [&] {
        return static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueFloat(Code(Parameter), Value));
    });
}

HRESULT CPellix::GetParameterValueLongLong(LONG Parameter, LONGLONG* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        std::lock_guard guard(m_session->ParameterLock());
        int64_t value = *Value;
        const int32_t result = m_session->Store().GetParameterValueLongLong(Code(Parameter), value);
        if (result == PARAMETER_OK)
            *Value = value;
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueLongLong(LONG Parameter, LONGLONG Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueLongLong(Code(Parameter), Value));
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // A negative size or a missing array carries no bytes.
        if (Size <= 0 || !ByteArray)
            return S_OK;
        m_session->Store().SetParameterValueByteArray(Code(Parameter), static_cast<uint32_t>(Size), ByteArray);
        return S_OK;
    });
}

HRESULT CPellix::GetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The store writes at most Size bytes; without room nothing is written.
        if (Size <= 0 || !ByteArray)
            return S_OK;
        m_session->Store().GetParameterValueByteArray(Code(Parameter), static_cast<uint32_t>(Size), ByteArray);
        return S_OK;
    });
}

HRESULT CPellix::LoadEpromParametersDefaults()
{
    return Boundary::Run([&] { m_session->Store().LoadEpromParametersDefaults(); });
}

HRESULT CPellix::IsAvailable(LONG Parameter, LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->IsAvailable(Code(Parameter)) ? 1 : 0; });
}

HRESULT CPellix::GetDriveMode(DRIVE_CONTROL_LOOP_MODES* DriveMode)
{
    return Boundary::Guarded(DriveMode, [&]() -> HRESULT {
        const uint32_t flags = m_session->Store().GetDriveModeFlags();
        // Without any of the three bits the store is as newly built: torque.
        if (flags & 4u)
            *DriveMode = PositionMode;
        else if (flags & 2u)
            *DriveMode = VelocityMode;
        else
            *DriveMode = TorqueMode;
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// Drive requests through the communication manager
// ---------------------------------------------------------------------------

HRESULT CPellix::WriteParameterToDrive(LONG Parameter, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // Result is optional: the write is queued even without it.
        const bool connected = m_session->QueueWrite(Code(Parameter));
        if (Result)
            *Result = connected ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPellix::ReadParameterFromDrive(ULONG Command, LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->Manager().QueueRead(Command) ? 1 : 0; });
}

HRESULT CPellix::WriteParameterVerifiedToDrive(ULONG Command, ULONG* Handle, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Handle, Result))
            return E_POINTER;
        uint32_t ticket = 0;
        *Result = m_session->QueueVerifiedWrite(Command, &ticket) ? 1 : 0;
        *Handle = ticket;
        return S_OK;
    });
}

HRESULT CPellix::ReadParameterVerifiedFromDrive(ULONG Command, ULONG* Handle, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Handle, Result))
            return E_POINTER;
        uint32_t ticket = 0;
        *Result = m_session->QueueVerifiedRead(Command, &ticket) ? 1 : 0;
        *Handle = ticket;
        return S_OK;
    });
}

HRESULT CPellix::MessageVerifiedSentStatus(ULONG Handle, ULONG* MessageStatus, ULONG TimeOut, ULONG* Sent)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!MessageStatus)
            return E_INVALIDARG;
        if (!Sent)
            return E_POINTER;
        // Sent := 1 once the ticket has its final status (then in MessageStatus);
        // 0 when none came within TimeOut milliseconds or the ticket is unknown.
        // A ticket whose status was taken before gets status 0, as one that
        // never got any.
        int32_t status = 0;
        const bool done = m_session->GetVerifiedMessageStatus(Handle, &status, TimeOut);
        *MessageStatus = done ? static_cast<ULONG>(status) : 0;
        *Sent = done ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPellix::GetConnectionStatus(LONG* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!Status)
            return E_INVALIDARG;
        *Status = m_session->IsConnected() ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPellix::AttemptToConnect()
{
    return Boundary::Run([&] { m_session->AttemptToConnect(); });
}

HRESULT CPellix::ExtendTimeOut()
{
    return Boundary::Run([&] { m_session->Manager().ExtendTimeOut(); });
}

HRESULT CPellix::SetNormalTimeOut()
{
    return Boundary::Run([&] { m_session->Manager().SetNormalTimeOut(); });
}

HRESULT CPellix::SetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES Interface,
                                                PELLIX_INTERFACE_ERRORS* Error)
{
    return Boundary::Get(Error, [&] {
        return static_cast<PELLIX_INTERFACE_ERRORS>(m_session->SetDriveCommunicationInterface(Interface));
    });
}

HRESULT CPellix::SendWriteMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, ULONG* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!Status || (!Data && LengthOfData != 0))
            return E_POINTER;
        *Status = m_session->SendWriteMessage(CobId, Data, LengthOfData);
        return S_OK;
    });
}

HRESULT CPellix::SendReadMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, LONG* ReceivedByteCount, ULONG* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(ReceivedByteCount, Status) || (!Data && LengthOfData != 0))
            return E_POINTER;
        int32_t received = *ReceivedByteCount;
        *Status = m_session->SendReadMessage(CobId, Data, LengthOfData, &received);
        *ReceivedByteCount = received;
        return S_OK;
    });
}

HRESULT CPellix::SendMessageToDrive(LONG Read, BYTE* DataBuffer, UINT DataLength, UINT ResponseLength, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(DataBuffer, Result) || DataLength == 0)
            return E_POINTER;
        // No link frames more than five header bytes and 255 words, nor waits
        // for more than its receive buffer; a message needs its third byte.
        constexpr UINT kMaxMessage = 515;
        constexpr UINT kMaxResponse = 512;
        if (DataLength < 3 || DataLength > kMaxMessage || ResponseLength > kMaxResponse) {
            *Result = 0;
            return E_INVALIDARG;
        }
        *Result = m_session->SendMessageToDrive(Read != 0, DataBuffer, DataLength, ResponseLength);
        return S_OK;
    });
}

HRESULT CPellix::GetExtendPosition(DOUBLE* ExtendPosition, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(ExtendPosition, Result))
            return E_POINTER;
        double position = 0.0;
        *Result = m_session->GetExtendPosition(&position);
        *ExtendPosition = position;
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// Port, transport and connection settings
// ---------------------------------------------------------------------------

HRESULT CPellix::InitComPort(PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Get(Result, [&] { return static_cast<PELLIX_INTERFACE_ERRORS>(m_session->InitComPort()); });
}

HRESULT CPellix::InitComPortByID(ULONG Id, PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Get(
        Result, [&] { return static_cast<PELLIX_INTERFACE_ERRORS>(m_session->Link().InitializeComPortByID(Id)); });
}

HRESULT CPellix::PurgeRxQueue()
{
    return Boundary::Run([&] { m_session->Link().PurgeRxQueue(); });
}

HRESULT CPellix::ReadByteArray(LONG BytesToRead, LONG* BytesRead, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(BytesRead, Error))
            return E_POINTER;
        if (BytesToRead > 0 && !Array)
            return E_POINTER;
        // The transport writes at most BytesToRead bytes into the caller's array.
        int32_t count = 0;
        BYTE none[1] = {};
        *Error = static_cast<PELLIX_INTERFACE_ERRORS>(
            ReadLinkRawBytes(&m_session->Link(), std::max<LONG>(BytesToRead, 0), &count, Array ? Array : none));
        *BytesRead = std::clamp<LONG>(count, 0, std::max<LONG>(BytesToRead, 0));
        return S_OK;
    });
}

HRESULT CPellix::WriteByteArray(LONG BytesToWrite, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        if (BytesToWrite > 0 && !Array)
            return E_POINTER;
        BYTE none[1] = {};
        *Error = static_cast<PELLIX_INTERFACE_ERRORS>(
            WriteLinkRawBytes(&m_session->Link(), std::max<LONG>(BytesToWrite, 0), Array ? Array : none));
        return S_OK;
    });
}

HRESULT CPellix::SetDriveAddress(LONG Address)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The low byte: on CAN the node the communication thread addresses.
        const auto address = static_cast<uint8_t>(Address & 0xFF);
        SetLinkDriveAddress(&m_session->Link(), address);
        m_session->Manager().SetDriveAddress(address);
        return S_OK;
    });
}

HRESULT CPellix::GetDriveAddress(LONG* DriveAddress)
{
    return Boundary::Guarded(DriveAddress, [&]() -> HRESULT {
        int32_t address = 0;
        m_session->Link().GetDriveAddress(&address);
        *DriveAddress = address;
        return S_OK;
    });
}

HRESULT CPellix::GetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES* Interface,
                                                PELLIX_INTERFACE_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Interface, Error))
            return E_POINTER;
        int32_t type = 0;
        m_session->GetDriveCommunicationInterface(&type);
        *Interface = static_cast<PELLIX_COMMUNICATION_INTERFACES>(type);
        *Error = INTERFACE_OK;
        return S_OK;
    });
}

HRESULT CPellix::GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* DeviceList,
                                   PELLIX_INTERFACE_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(NumDevices, Error))
            return E_POINTER;
        int32_t type = 0;
        m_session->GetDriveCommunicationInterface(&type);
        if (type != USB) {
            // Only USB lists devices; DeviceList stays untouched.
            *NumDevices = 0;
            *Error = INTERFACE_OK;
            return S_OK;
        }
        if (!DeviceList && MaxNumDevices > 0)
            return E_POINTER;
        int32_t count = 0;
        *Error = static_cast<PELLIX_INTERFACE_ERRORS>(
            m_session->Link().GetNetworkDevices(std::max<LONG>(MaxNumDevices, 0), &count, DeviceList));
        *NumDevices = count;
        return S_OK;
    });
}

// Port names are device paths: UTF-8 file names.
HRESULT CPellix::GetComPort(BSTR* ComPort)
{
    return Boundary::Guarded(ComPort, [&]() -> HRESULT { return PathOut(m_session->GetComPort(), ComPort); });
}

HRESULT CPellix::SetComPort(BSTR ComPort, PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        const std::optional<std::string> port = PathIn(ComPort);
        if (!port) {
            *Result = PELLIX_INTERFACE_ERRORS{};
            return RefuseText(u"ComPort");
        }
        *Result = static_cast<PELLIX_INTERFACE_ERRORS>(m_session->SetComPort(*port));
        return S_OK;
    });
}

HRESULT CPellix::GetBaudRate(BSTR* BaudRate)
{
    return Boundary::Guarded(BaudRate, [&]() -> HRESULT { return TextOut(m_session->GetBaudRate(), BaudRate); });
}

HRESULT CPellix::SetBaudRate(BSTR BaudRate, PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        const std::optional<std::string> text = DriveTextIn(BaudRate);
        if (!text) {
            *Result = PELLIX_INTERFACE_ERRORS{};
            return RefuseText(u"BaudRate");
        }
        *Result = static_cast<PELLIX_INTERFACE_ERRORS>(m_session->SetBaudRate(*text));
        return S_OK;
    });
}

HRESULT CPellix::SetDriveDatabasePath(BSTR DatabasePath)
{
    return Boundary::Guarded([&]() -> HRESULT {
        const std::optional<std::string> folder = PathIn(DatabasePath);
        if (!folder)
            return RefuseText(u"DatabasePath");
        m_session->SetDriveDatabasePath(*folder);
        return S_OK;
    });
}

HRESULT CPellix::SetDefaultProjectPath(BSTR Path)
{
    return Boundary::Guarded([&]() -> HRESULT {
        const std::optional<std::string> folder = PathIn(Path);
        if (!folder)
            return RefuseText(u"Path");
        m_session->SetDefaultProjectPath(*folder);
        return S_OK;
    });
}

HRESULT CPellix::GetVersion(BSTR* Version)
{
    return Boundary::Guarded(Version, [&]() -> HRESULT { return TextOut(CDriveSession::GetVersion(), Version); });
}

HRESULT CPellix::GetOrvaneSettings(BSTR* Settings)
{
    return Boundary::Guarded(Settings, [&]() -> HRESULT { return TextOut(m_session->GetOrvaneSettings(), Settings); });
}

HRESULT CPellix::SetOrvaneSettings(BSTR Settings)
{
    return Boundary::Guarded([&]() -> HRESULT {
        const std::optional<std::string> text = DriveTextIn(Settings);
        if (!text)
            return RefuseText(u"Settings");
        m_session->SetOrvaneSettings(*text);
        return S_OK;
    });
}

HRESULT CPellix::Connect(ULONG, BSTR FileName, LONG* Status)
{
    return Boundary::Guarded(Status, [&]() -> HRESULT {
        const std::optional<std::string> project = PathIn(FileName);
        if (!project) {
            *Status = 0;
            return RefuseText(u"FileName");
        }
        *Status = m_session->Connect(*project);
        return S_OK;
    });
}

HRESULT CPellix::Disconnect(LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->Disconnect(); });
}

// ---------------------------------------------------------------------------
// Identity blocks
// ---------------------------------------------------------------------------

HRESULT CPellix::GetNumberOfDigitalInputs(LONG* NumberOfDigitalInputs)
{
    // control-board values block
    return Boundary::Get(NumberOfDigitalInputs, [&] { return m_session->GetStoreInt(0x230006); });
}

HRESULT CPellix::GetNumberOfDigitalOutputs(LONG* NumberOfDigitalOutputs)
{
    // control-board values block
    return Boundary::Get(NumberOfDigitalOutputs, [&] { return m_session->GetStoreInt(0x230007); });
}

HRESULT CPellix::GetNumberOfAnalogInputs(LONG* NumberOfAnalogInputs)
{
    // control-board values block
    return Boundary::Get(NumberOfAnalogInputs, [&] { return m_session->GetStoreInt(0x230008); });
}

HRESULT CPellix::GetNumberOfAnalogOutputs(LONG* NumberOfAnalogOutputs)
{
    // control-board values block
    return Boundary::Get(NumberOfAnalogOutputs, [&] { return m_session->GetStoreInt(0x230009); });
}

// ---------------------------------------------------------------------------
// Projects, versions and signatures
// ---------------------------------------------------------------------------

HRESULT CPellix::OpenProject(BSTR ProjectName, LONG* Status)
{
    return Boundary::Guarded(Status, [&]() -> HRESULT {
        const std::optional<std::string> project = PathIn(ProjectName);
        if (!project) {
            *Status = 0;
            return RefuseText(u"ProjectName");
        }
        *Status = m_session->OpenProject(*project);
        return S_OK;
    });
}

HRESULT CPellix::SaveProject(BSTR ProjectName, LONG CheckForUpdate)
{
    return Boundary::Guarded([&]() -> HRESULT {
        const std::optional<std::string> project = PathIn(ProjectName);
        if (!project)
            return RefuseText(u"ProjectName");
        m_session->SaveProject(*project, CheckForUpdate);
        return S_OK;
    });
}

HRESULT CPellix::WriteProjectToDrive(LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->WriteProjectToDrive(); });
}

HRESULT CPellix::ReadProjectFromDrive(LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->ReadProjectFromDrive(); });
}

HRESULT CPellix::CompareCurrentProjectAndDriveProjectSignature(LONG* CompareResult)
{
    return Boundary::Get(CompareResult, [&] { return m_session->CompareCurrentProjectAndDriveProjectSignature(); });
}

HRESULT CPellix::CompareTheProjectVersionAndTheDriveVersion(LONG* CompareResult)
{
    return Boundary::Get(CompareResult, [&] { return m_session->CompareTheProjectVersionAndTheDriveVersion(); });
}

HRESULT CPellix::IsProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result)
{
    return Boundary::Get(Result, [&] { return m_session->IsProjectVersionEarlierThan(ProjectVersion); });
}

HRESULT CPellix::ConvertProjectVersionTo(ProjectVersions ProjectVersion, CHAR* Result)
{
    return Boundary::Get(Result, [&] { return m_session->ConvertProjectVersionTo(ProjectVersion); });
}

HRESULT CPellix::IsDriveProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result)
{
    return Boundary::Get(Result, [&] { return m_session->IsDriveProjectVersionEarlierThan(ProjectVersion); });
}

// ---------------------------------------------------------------------------
// Store, restore, bridge, firmware burn and mode state
// ---------------------------------------------------------------------------

HRESULT CPellix::StoreDriveParameter()
{
    return Boundary::Run([&] { m_session->StoreDriveParameter(); });
}

HRESULT CPellix::RestoreDriveParameter()
{
    return Boundary::Run([&] { m_session->RestoreDriveParameter(); });
}

HRESULT CPellix::GetDriveModeState(DRIVE_CONTROL_LOOP_MODES* DriveModeState)
{
    return Boundary::Get(DriveModeState,
                         [&] { return static_cast<DRIVE_CONTROL_LOOP_MODES>(m_session->GetDriveModeState()); });
}

HRESULT CPellix::GetFaultActionsAvailable(LONG Parameter, UINT* available)
{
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

HRESULT CPellix::GetFirmwareBurnProgress(LONG* ErrorCode, BSTR* ErrorString, LONG* Progress)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(ErrorCode, ErrorString, Progress))
            return E_POINTER;
        int32_t code = *ErrorCode;
        std::string text;
        const int32_t progress = m_session->GetFirmwareBurnProgress(&code, &text);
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
        const std::optional<std::string> upgrade = PathIn(UpgradeFileName);
        const std::optional<std::string> downgrade = PathIn(DowngradeFileName);
        if (!upgrade || !downgrade) {
            *BurnError = BURN_FIRMWARE_CODES{};
            *Result = PELLIX_INTERFACE_ERRORS{};
            return RefuseText(upgrade ? u"DowngradeFileName" : u"UpgradeFileName");
        }
        int32_t code = ERRORS_NO_ERROR;
        *Result = static_cast<PELLIX_INTERFACE_ERRORS>(
            m_session->BurnFirmwareFile(*upgrade, *downgrade, ReconfigureDrive, &code));
        *BurnError = static_cast<BURN_FIRMWARE_CODES>(code);
        return S_OK;
    });
}

HRESULT CPellix::AbortFirmwareBurn(PELLIX_INTERFACE_ERRORS* Result)
{
    // A burn cannot be aborted: say so instead of reporting success.
    return Boundary::Get(Result, [&] { return FUNCTION_NOT_AVAILABLE; });
}

HRESULT CPellix::ClearFirmwareBurnData()
{
    return Boundary::Guarded([&]() -> HRESULT {
        CDriveParameterStore& store = m_session->Store();
        store.firmwareBurnData.ClearQueuedBlocks();
        store.fpgaFirmwareBurnData.ClearQueuedBlocks();
        store.SyncDerivedMotorValues();
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// Auto-commutation record and drive values
// ---------------------------------------------------------------------------

HRESULT CPellix::SetAutoCommutationData(VARIANT* AutoCommData)
{
    return Boundary::Guarded(AutoCommData, [&]() -> HRESULT {
        // One form only: a one-dimensional byte array of exactly the record's size.
        if (AutoCommData->vt != (VT_ARRAY | VT_UI1))
            return E_INVALIDARG;
        SAFEARRAY* array = AutoCommData->parray;
        if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1 ||
            array->rgsabound[0].cElements != sizeof(AutoCommutationData))
            return E_INVALIDARG;
        void* bytes = nullptr;
        if (FAILED(SafeArrayAccessData(array, &bytes)) || !bytes)
            return E_INVALIDARG;
        {
            CDriveParameterStore& store = m_session->Store();
            std::lock_guard lock(store.StoreLock());
            std::memcpy(&store.projectAutoCommutation, bytes, sizeof(AutoCommutationData));
        }
        SafeArrayUnaccessData(array);
        return S_OK;
    });
}

HRESULT CPellix::GetAutoCommutationData(VARIANT* AutoCommData)
{
    return Boundary::Guarded(AutoCommData, [&]() -> HRESULT {
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, sizeof(AutoCommutationData));
        if (!array)
            return E_OUTOFMEMORY;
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
    });
}

HRESULT CPellix::GetDriveValues(VARIANT*)
{
    return Boundary::Guarded([&]() -> HRESULT {
        return E_NOTIMPL;  // not offered; the VARIANT is left as it is
    });
}

// ---------------------------------------------------------------------------
// Scope trace
// ---------------------------------------------------------------------------

HRESULT CPellix::ClearTraceData()
{
    return Boundary::Run([&] { m_session->ClearTraceData(); });
}

HRESULT CPellix::SetRollModeBlockSize(LONG Size)
{
    return Boundary::Run([&] { m_session->SetRollModeBlockSize(Size); });
}

// TraceData holds TraceDepth rows of the traced channels; a negative depth
// converts and consumes nothing.
HRESULT CPellix::GetTraceData(LONG TraceDepth, DOUBLE* TraceData)
{
    return Boundary::Guarded(TraceData, [&]() -> HRESULT {
        m_session->GetTraceData(TraceDepth, TraceData);
        return S_OK;
    });
}

HRESULT CPellix::GetTraceDataSize(LONG* TraceSize)
{
    return Boundary::Get(TraceSize, [&] { return m_session->GetTraceDataSize(); });
}

// ---------------------------------------------------------------------------
// PVT streaming
// ---------------------------------------------------------------------------

HRESULT CPellix::GetStatusOfPvtPointsSent(PVT_STATUS* PvtStatus)
{
    return Boundary::Get(PvtStatus, [&] { return static_cast<PVT_STATUS>(m_session->GetStatusOfPvtPointsSent()); });
}

HRESULT CPellix::SendPvtPointsToDrive(PvtDataStruct* PvtDataArray, LONG NumberOfPvtPoints,
                                      PVT_SPOOLER_ERRORS* SpoolerError)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(PvtDataArray, SpoolerError))
            return E_POINTER;
        *SpoolerError =
            static_cast<PVT_SPOOLER_ERRORS>(m_session->SendPvtPointsToDrive(PvtDataArray, NumberOfPvtPoints));
        return S_OK;
    });
}

HRESULT CPellix::ClearPvtBuffer(USHORT InDrive, USHORT InSpooler)
{
    return Boundary::Run([&] { m_session->ClearPvtBuffer(InDrive != 0, InSpooler != 0); });
}

HRESULT CPellix::InitializePvt()
{
    return Boundary::Run([&] { m_session->InitializePvt(); });
}

HRESULT CPellix::GetNumberOfPvtPointsInDrive(LONG* NumberOfPoints, PVT_STATUS* PvtStatus)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(NumberOfPoints, PvtStatus))
            return E_POINTER;
        int32_t count = *NumberOfPoints;
        *PvtStatus = static_cast<PVT_STATUS>(m_session->GetNumberOfPvtPointsInDrive(&count));
        *NumberOfPoints = count;
        return S_OK;
    });
}

HRESULT CPellix::StartPvtMotion(UINT CobId)
{
    return Boundary::Run([&] { m_session->StartPvtMotion(CobId); });
}

HRESULT CPellix::GetNumberOfPointsInPvtSpooler(ULONG* NumberOfPoints)
{
    return Boundary::Get(NumberOfPoints, [&] { return m_session->GetNumberOfPointsInPvtSpooler(); });
}

HRESULT CPellix::GetLastPvtPointSentToDrive(PvtDataStruct* LastPvtPoint)
{
    return Boundary::Get(LastPvtPoint, [&] { return m_session->GetLastPvtPointSentToDrive(); });
}

HRESULT CPellix::GetPvtQuickStatus(USHORT* PvtQuickStatus, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(PvtQuickStatus, Result))
            return E_POINTER;
        uint16_t word = *PvtQuickStatus;
        *Result = m_session->GetPvtQuickStatus(&word);
        *PvtQuickStatus = word;
        return S_OK;
    });
}

HRESULT CPellix::EnablePvtSpooler(USHORT Enable)
{
    return Boundary::Run([&] { m_session->EnablePvtSpooler(Enable != 0); });
}

HRESULT CPellix::ArmPvtGenerator(PVT_ARM_WARNINGS* PvtArmStatus)
{
    return Boundary::Get(PvtArmStatus, [&] { return static_cast<PVT_ARM_WARNINGS>(m_session->ArmPvtGenerator()); });
}

HRESULT CPellix::GetLastPvtPointConsumedByTheDrive(PvtDataStruct* LastPvtPoint)
{
    return Boundary::Get(LastPvtPoint, [&] { return m_session->GetLastPvtPointConsumedByTheDrive(); });
}

// ---------------------------------------------------------------------------
// PDO configuration and CAN objects
// ---------------------------------------------------------------------------

HRESULT CPellix::GetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        if (!Pdos) {
            *Result = -1;
            return S_OK;
        }
        *Result = CPdoConfigurationAccess(*m_session).GetPdoConfiguration(PdoType, *Pdos);
        return S_OK;
    });
}

HRESULT CPellix::SetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        if (!Pdos) {
            *Result = -1;
            return S_OK;
        }
        *Result = CPdoConfigurationAccess(*m_session).SetPdoConfiguration(PdoType, *Pdos);
        return S_OK;
    });
}

HRESULT CPellix::GetCanObjects(CanObjectTypes ObjectType, UINT* NumberOfCanObjects, CanObject* CanObjects, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // A null CanObjects asks for the count only; with an array the count
        // says how many records it holds.
        if (anyNull(NumberOfCanObjects, Result))
            return E_POINTER;
        uint32_t count = *NumberOfCanObjects;
        *Result =
            CPdoConfigurationAccess(*m_session).GetCanObjects(static_cast<uint32_t>(ObjectType), count, CanObjects);
        *NumberOfCanObjects = count;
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

HRESULT CPellix::SetDriveModeConfiguration(LoopConfigurations Configuration, DriveModeConfiguration ModeConfiguration,
                                           DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Get(
        Result, [&] { return m_session->SetDriveModeConfiguration(Configuration, ModeConfiguration, Option); });
}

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
    return Boundary::Run([&] { m_session->EnableQuickStop(Enable); });
}

HRESULT CPellix::ActivateHomingMethod(UINT Active)
{
    return Boundary::Run([&] { m_session->ActivateHomingMethod(Active); });
}

HRESULT CPellix::SetBridgeState(USHORT PowerOn, USHORT PositiveEnable, USHORT NegativeEnable)
{
    return Boundary::Run([&] { m_session->SetBridgeState(PowerOn, PositiveEnable, NegativeEnable); });
}

HRESULT CPellix::GetCaptureStates(CaptureStates* States, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(States, Result))
            return E_POINTER;
        *Result = m_session->GetCaptureStates(Option, States);
        return S_OK;
    });
}

HRESULT CPellix::SetCaptureStates(CaptureStates States, DriveUpdateOptions Option, LONG* Result)
{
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
    return Boundary::Get(Result, [&] { return m_session->EnterMode(Mode, Configuration, Enter); });
}

HRESULT CPellix::SetCaptureStatesByRef(CaptureStates* States, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded(States, [&]() -> HRESULT { return SetCaptureStates(*States, Option, Result); });
}

HRESULT CPellix::SetDriveModeConfigurationByRef(LoopConfigurations Configuration,
                                                DriveModeConfiguration* ModeConfiguration, DriveUpdateOptions Option,
                                                LONG* Result)
{
    return Boundary::Guarded(ModeConfiguration, [&]() -> HRESULT {
        return SetDriveModeConfiguration(Configuration, *ModeConfiguration, Option, Result);
    });
}

HRESULT CPellix::SetActiveDriveModeByRef(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result)
{
    return Boundary::Guarded(DriveMode, [&]() -> HRESULT { return SetActiveDriveMode(*DriveMode, Option, Result); });
}

// Through IDispatch a PDO configuration is a byte array of its record: the
// address of a mapping array inside it is nothing the boundary could check,
// so a record that carries one is refused.
HRESULT CPellix::GetPdoConfigurationByDispatch(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (Pdos && Pdos->PdoMappings) {
            if (Result)
                *Result = 0;
            return qvx::com::ReportError(kSource, IID_IPellix, u"PdoMappings cannot cross IDispatch", E_INVALIDARG);
        }
        return GetPdoConfiguration(PdoType, Pdos, Result);
    });
}

HRESULT CPellix::SetPdoConfigurationByDispatch(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (Pdos && Pdos->PdoMappings) {
            if (Result)
                *Result = 0;
            return qvx::com::ReportError(kSource, IID_IPellix, u"PdoMappings cannot cross IDispatch", E_INVALIDARG);
        }
        return SetPdoConfiguration(PdoType, Pdos, Result);
    });
}

// ---------------------------------------------------------------------------
// Storage areas, user memory and serial encoder
// ---------------------------------------------------------------------------

HRESULT CPellix::ReadUserMemoryStorage(UINT StartAdress, UINT NumberOfWords, BYTE* ReadBuffer, UINT* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(ReadBuffer, Result))
            return E_POINTER;
        *Result = m_session->ReadUserMemoryStorage(StartAdress, NumberOfWords, ReadBuffer);
        return S_OK;
    });
}

HRESULT CPellix::WriteUserMemoryStorage(UINT StartAddress, UINT NumberOfWords, BYTE* WriteBuffer, UINT* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(WriteBuffer, Result))
            return E_POINTER;
        *Result = m_session->WriteUserMemoryStorage(StartAddress, NumberOfWords, WriteBuffer);
        return S_OK;
    });
}

HRESULT CPellix::SerialEncoderAccess(SerialEncoderCommands CommandEnum, ULONG MemoryAddress, USHORT* Buffer,
                                     UINT* BufferSize, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Buffer, BufferSize, Result))
            return E_POINTER;
        *Result = m_session->SerialEncoderAccess(static_cast<uint32_t>(CommandEnum), MemoryAddress, Buffer, BufferSize);
        return S_OK;
    });
}

HRESULT CPellix::PutStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(DataArray, Result))
            return E_POINTER;
        *Result = m_session->PutStorage(StorageType, Length, DataArray);
        return S_OK;
    });
}

HRESULT CPellix::GetStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(DataArray, Result) || Length == 0)
            return E_POINTER;
        *Result = m_session->GetStorage(StorageType, Length, DataArray);
        return S_OK;
    });
}

HRESULT CPellix::GetStorageLength(StorageTypes StorageType, ULONG* Length, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Length, Result))
            return E_POINTER;
        uint32_t length = 0;
        *Result = m_session->GetStorageLength(StorageType, &length);
        *Length = length;
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// IDispatch
// ---------------------------------------------------------------------------

const qvx::com::DispatchTable& CPellix::DispatchMap()
{
    using D = qvx::com::DispatchBuilder<CPellix>;
    constexpr auto R = D::Retval;
    // Per member: its parameter names (the result last), the buffers whose
    // lengths the boundary checks against their counts ({buffer, count,
    // second count, elements per count, elements read whatever the count})
    // and its help text. Records travel as byte arrays of their exact size.
    static const qvx::com::DispatchTable table{
        D::Method<&CPellix::GetParameterValueInt, R>("GetParameterValueInt", 1, {"Parameter", "Value", "Error"}, {},
                                                     "method GetParameterValueInt"),
        D::Method<&CPellix::GetParameterValueDouble, R>("GetParameterValueDouble", 2, {"Parameter", "Value", "Error"},
                                                        {}, "method GetParameterValueDouble"),
        D::Method<&CPellix::SetParameterValueInt, R>("SetParameterValueInt", 3, {"Parameter", "Value", "Error"}, {},
                                                     "method SetParameterValueInt"),
        D::Method<&CPellix::GetParameterString, R>("GetParameterString", 4, {"Parameter", "String", "Error"}, {},
                                                   "method GetParameterString"),
        D::Method<&CPellix::SetParameterString, R>("SetParameterString", 5, {"Parameter", "String", "Error"}, {},
                                                   "method SetParameterString"),
        D::Method<&CPellix::WriteParameterToDrive, R>("WriteParameterToDrive", 6, {"Parameter", "Result"}, {},
                                                      "method WriteParameterToDrive"),
        D::Method<&CPellix::InitComPort, R>("InitComPort", 7, {"Result"}, {}, "method InitComPort"),
        D::Method<&CPellix::AttemptToConnect>("AttemptToConnect", 8, {}, {}, "method AttemptToConnect"),
        D::Method<&CPellix::GetNumberOfDigitalInputs, R>("GetNumberOfDigitalInputs", 10, {"NumberOfDigitalInputs"}, {},
                                                         "method GetNumberOfDigitalInputs"),
        D::Method<&CPellix::GetNumberOfDigitalOutputs, R>("GetNumberOfDigitalOutputs", 11, {"NumberOfDigitalOutputs"},
                                                          {}, "method GetNumberOfDigitalOutputs"),
        D::Method<&CPellix::GetNumberOfAnalogInputs, R>("GetNumberOfAnalogInputs", 12, {"NumberOfAnalogInputs"}, {},
                                                        "method GetNumberOfAnalogInputs"),
        D::Method<&CPellix::GetNumberOfAnalogOutputs, R>("GetNumberOfAnalogOutputs", 13, {"NumberOfAnalogOutputs"}, {},
                                                         "method GetNumberOfAnalogOutputs"),
        D::Method<&CPellix::OpenProject, R>("OpenProject", 14, {"ProjectName", "Status"}, {}, "method OpenProject"),
        D::Method<&CPellix::Disconnect, R>("Disconnect", 15, {"Result"}, {}, "method Disconnect"),
        D::Method<&CPellix::SaveProject>("SaveProject", 16, {"ProjectName", "CheckForUpdate"}, {},
                                         "method SaveProject"),
        D::Method<&CPellix::GetConnectionStatus, R>("GetConnectionStatus", 17, {"Status"}, {},
                                                    "method GetConnectionStatus"),
        D::Method<&CPellix::GetDriveMode, R>("GetDriveMode", 18, {"DriveMode"}, {}, "method GetDriveMode"),
        D::Method<&CPellix::GetDriveModeState, R>("GetDriveModeState", 19, {"DriveModeState"}, {},
                                                  "method GetDriveModeState"),
        D::Method<&CPellix::SetParameterValueDouble, R>("SetParameterValueDouble", 20, {"Command", "Value", "Error"},
                                                        {}, "method SetParameterValueDouble"),
        D::Method<&CPellix::SetAutoCommutationData>("SetAutoCommutationData", 21, {"AutoCommData"}, {},
                                                    "method SetAutoCommutationData"),
        D::Method<&CPellix::GetAutoCommutationData, R>("GetAutoCommutationData", 22, {"AutoCommData"}, {},
                                                       "method GetAutoCommutationData"),
        D::Method<&CPellix::ClearTraceData>("ClearTraceData", 23, {}, {}, "method ClearTraceData"),
        D::Method<&CPellix::SetRollModeBlockSize>("SetRollModeBlockSize", 24, {"Size"}, {},
                                                  "method SetRollModeBlockSize"),
        // Room for eight channels a row: the call writes a double per row and
        // traced channel, and the channels are not known here.
        D::Method<&CPellix::GetTraceData>("GetTraceData", 26, {"TraceDepth", "TraceData"}, {{1, 0, -1, 8}},
                                          "method GetTraceData"),
        D::Method<&CPellix::GetTraceDataSize, R>("GetTraceDataSize", 27, {"TraceSize"}, {}, "method GetTraceDataSize"),
        D::Method<&CPellix::SetParameterValueByteArray>("SetParameterValueByteArray", 29,
                                                        {"Parameter", "Size", "ByteArray"}, {{2, 1}},
                                                        "method SetParameterValueByteArray"),
        D::Method<&CPellix::ExtendTimeOut>("ExtendTimeOut", 30, {}, {}, "method ExtendTimeOut"),
        D::Method<&CPellix::GetFirmwareBurnProgress, R>("GetFirmwareBurnProgress", 31,
                                                        {"ErrorCode", "ErrorString", "Progress"}, {},
                                                        "method GetFirmwareBurnProgress"),
        D::Method<&CPellix::SetNormalTimeOut>("SetNormalTimeOut", 32, {}, {}, "method SetNormalTimeOut"),
        D::Method<&CPellix::WriteProjectToDrive, R>("WriteProjectToDrive", 33, {"Result"}, {},
                                                    "method WriteProjectToDrive"),
        D::Method<&CPellix::StoreDriveParameter>("StoreDriveParameter", 34, {}, {}, "method StoreDriveParameter"),
        D::Method<&CPellix::RestoreDriveParameter>("RestoreDriveParameter", 35, {}, {}, "method RestoreDriveParameter"),
        D::Method<&CPellix::ReadProjectFromDrive, R>("ReadProjectFromDrive", 36, {"Result"}, {},
                                                     "method ReadProjectFromDrive"),
        D::Method<&CPellix::ClearFirmwareBurnData>("ClearFirmwareBurnData", 37, {}, {}, "method ClearFirmwareBurnData"),
        D::Method<&CPellix::IsAvailable, R>("IsAvailable", 38, {"Parameter", "Result"}, {}, "method IsAvailable"),
        D::Method<&CPellix::GetParameterValueFloat, R>("GetParameterValueFloat", 39, {"Parameter", "Value", "Error"},
                                                       {}, "method GetParameterValueFloat"),
        D::Method<&CPellix::SetParameterValueFloat, R>("SetParameterValueFloat", 40, {"Parameter", "Value", "Error"},
                                                       {}, "method SetParameterValueFloat"),
        D::Method<&CPellix::GetComPort, R>("GetComPort", 41, {"ComPort"}, {}, "method GetComPort"),
        D::Method<&CPellix::SetComPort, R>("SetComPort", 42, {"ComPort", "Result"}, {}, "method SetComPort"),
        D::Method<&CPellix::GetBaudRate, R>("GetBaudRate", 43, {"BaudRate"}, {}, "method GetBaudRate"),
        D::Method<&CPellix::SetBaudRate, R>("SetBaudRate", 44, {"BaudRate", "Result"}, {}, "method SetBaudRate"),
        D::Method<&CPellix::SetDriveAddress>("SetDriveAddress", 45, {"Address"}, {}, "method SetDriveAddress"),
        D::Method<&CPellix::SetDriveDatabasePath>("SetDriveDatabasePath", 46, {"DatabasePath"}, {},
                                                  "method SetDriveDatabasePath"),
        D::Method<&CPellix::SetDefaultProjectPath>("SetDefaultProjectPath", 47, {"Path"}, {},
                                                   "method SetDefaultProjectPath"),
        D::Method<&CPellix::GetDriveValues, R>("GetDriveValues", 48, {"DriveValues"}, {}, "method GetDriveValues"),
        D::Method<&CPellix::SetDisableBridgeOption>("SetDisableBridgeOption", 49, {"Option"}, {},
                                                    "method SetDisableBridgeOption"),
        D::Method<&CPellix::CommandDisableBridge>("CommandDisableBridge", 50, {}, {}, "method CommandDisableBridge"),
        D::Method<&CPellix::CommandEnableBridge>("CommandEnableBridge", 51, {}, {}, "method CommandEnableBridge"),
        D::Method<&CPellix::PurgeRxQueue>("PurgeRxQueue", 52, {}, {}, "method PurgeRxQueue"),
        D::Method<&CPellix::SetDriveCommunicationInterface, R>(
            "SetDriveCommunicationInterface", 53, {"Interface", "Error"}, {}, "method SetDriveCommunicationInterface"),
        D::Method<&CPellix::ReadByteArray, R>("ReadByteArray", 54, {"BytesToRead", "BytesRead", "Array", "Error"},
                                              {{2, 0}}, "method ReadByteArray"),
        D::Method<&CPellix::WriteByteArray, R>("WriteByteArray", 55, {"BytesToWrite", "Array", "Error"}, {{1, 0}},
                                               "method WriteByteArray"),
        D::Method<&CPellix::BurnFirmwareFile, R>(
            "BurnFirmwareFile", 56, {"UpgradeFileName", "DowngradeFileName", "ReconfigureDrive", "BurnError", "Result"},
            {}, "method BurnFirmwareFile"),
        D::Method<&CPellix::AbortFirmwareBurn, R>("AbortFirmwareBurn", 57, {"Result"}, {}, "method AbortFirmwareBurn"),
        D::Method<&CPellix::GetDriveCommunicationInterface, R>(
            "GetDriveCommunicationInterface", 58, {"Interface", "Error"}, {}, "method GetDriveCommunicationInterface"),
        D::Method<&CPellix::GetDriveAddress>("GetDriveAddress", 59, {"DriveAddress"}, {}, "method GetDriveAddress"),
        D::Method<&CPellix::GetVersion, R>("GetVersion", 60, {"Version"}, {}, "method GetVersion"),
        D::Method<&CPellix::ReadParameterFromDrive, R>("ReadParameterFromDrive", 61, {"Command", "Result"}, {},
                                                       "method ReadParameterFromDrive"),
        D::Method<&CPellix::GetFaultActionsAvailable, R>("GetFaultActionsAvailable", 62, {"Parameter", "available"}, {},
                                                         "method GetFaultActionsAvailable"),
        D::Method<&CPellix::SetDriveControlLoopMode, R>("SetDriveControlLoopMode", 63, {"ControlLoopMode", "Result"},
                                                        {}, "method SetDriveControlLoopMode"),
        D::Method<&CPellix::GetStatusOfPvtPointsSent, R>("GetStatusOfPvtPointsSent", 64, {"PvtStatus"}, {},
                                                         "method GetStatusOfPvtPointsSent"),
        D::Method<&CPellix::SendPvtPointsToDrive, R>("SendPvtPointsToDrive", 65,
                                                     {"PvtDataArray", "NumberOfPvtPoints", "SpoolerError"}, {{0, 1}},
                                                     "method SendPvtPointsToDrive"),
        D::Method<&CPellix::ClearPvtBuffer>("ClearPvtBuffer", 66, {"InDrive", "InSpooler"}, {},
                                            "method ClearPvtBuffer"),
        D::Method<&CPellix::InitializePvt>("InitializePvt", 67, {}, {}, "method InitializePvt"),
        D::Method<&CPellix::GetNumberOfPvtPointsInDrive, R>("GetNumberOfPvtPointsInDrive", 68,
                                                            {"NumberOfPoints", "PvtStatus"}, {},
                                                            "method GetNumberOfPvtPointsInDrive"),
        D::Method<&CPellix::StartPvtMotion>("StartPvtMotion", 69, {"CobId"}, {}, "method StartPvtMotion"),
        D::Method<&CPellix::EnableQuickStop>("EnableQuickStop", 70, {"Enable"}, {}, "method EnableQuickStop"),
        D::Method<&CPellix::ActivateHomingMethod>("ActivateHomingMethod", 71, {"Active"}, {},
                                                  "method ActivateHomingMethod"),
        D::Method<&CPellix::LoadEpromParametersDefaults>("LoadEpromParametersDefaults", 72, {}, {},
                                                         "method LoadEpromParametersDefaults"),
        D::Method<&CPellix::GetParameterValueLongLong, R>(
            "GetParameterValueLongLong", 73, {"Parameter", "Value", "Error"}, {}, "method GetParameterValueLongLong"),
        D::Method<&CPellix::SetParameterValueLongLong, R>(
            "SetParameterValueLongLong", 74, {"Parameter", "Value", "Error"}, {}, "method SetParameterValueLongLong"),
        D::Method<&CPellix::SetBridgeState>("SetBridgeState", 75,
                                            {"PowerOn", "PositiveDirectionEnable", "NegativeDirectionEnable"}, {},
                                            "method SetBridgeState"),
        D::Method<&CPellix::GetNumberOfPointsInPvtSpooler, R>("GetNumberOfPointsInPvtSpooler", 76, {"NumberOfPoints"},
                                                              {}, "method GetNumberOfPointsInPvtSpooler"),
        D::Method<&CPellix::GetLastPvtPointSentToDrive>("GetLastPvtPointSentToDrive", 77, {"LastPvtPoint"}, {},
                                                        "method GetLastPvtPointSentToDrive"),
        D::Method<&CPellix::GetPvtQuickStatus, R>("GetPvtQuickStatus", 78, {"PvtQuickStatus", "Result"}, {},
                                                  "method GetPvtQuickStatus"),
        D::Method<&CPellix::EnablePvtSpooler>("EnablePvtSpooler", 79, {"Enable"}, {}, "method EnablePvtSpooler"),
        D::Method<&CPellix::GetOrvaneSettings, R>("GetOrvaneSettings", 80, {"Settings"}, {},
                                                  "method GetOrvaneSettings"),
        D::Method<&CPellix::SetOrvaneSettings>("SetOrvaneSettings", 81, {"Settings"}, {}, "method SetOrvaneSettings"),
        D::Method<&CPellix::Connect, R>("Connect", 82, {"Id", "FileName", "Status"}, {}, "method Connect"),
        D::Method<&CPellix::ArmPvtGenerator, R>("ArmPvtGenerator", 83, {"PvtArmStatus"}, {}, "method ArmPvtGenerator"),
        D::Method<&CPellix::SendWriteMessage, R>("SendWriteMessage", 84, {"CobId", "Data", "LengthOfData", "Status"},
                                                 {{1, 2}}, "method SendWriteMessage"),
        D::Method<&CPellix::SendReadMessage, R>("SendReadMessage", 85,
                                                {"CobId", "Data", "LengthOfData", "ReceivedByteCount", "Status"},
                                                {{1, 2}}, "method SendReadMessage"),
        D::Method<&CPellix::MessageVerifiedSentStatus, R>("MessageVerifiedSentStatus", 86,
                                                          {"Handle", "MessageStatus", "TimeOut", "Sent"}, {},
                                                          "method MessageVerifiedSentStatus"),
        D::Method<&CPellix::WriteParameterVerifiedToDrive, R>("WriteParameterVerifiedToDrive", 87,
                                                              {"Command", "Handle", "Result"}, {},
                                                              "method WriteParameterVerifiedToDrive"),
        D::Method<&CPellix::ReadParameterVerifiedFromDrive, R>("ReadParameterVerifiedFromDrive", 88,
                                                               {"Command", "Handle", "Result"}, {},
                                                               "method ReadParameterVerifiedFromDrive"),
        D::Method<&CPellix::CompareCurrentProjectAndDriveProjectSignature, R>(
            "CompareCurrentProjectAndDriveProjectSignature", 89, {"CompareResult"}, {},
            "method CompareCurrentProjectAndDriveProjectSignature"),
        D::Method<&CPellix::GetExtendPosition, R>("GetExtendPosition", 90, {"ExtendPosition", "Result"}, {},
                                                  "method GetExtendPosition"),
        D::Method<&CPellix::CompareTheProjectVersionAndTheDriveVersion, R>(
            "CompareTheProjectVersionAndTheDriveVersion", 91, {"CompareResult"}, {},
            "method CompareTheProjectVersionAndTheDriveVersion"),
        D::Method<&CPellix::GetLastPvtPointConsumedByTheDrive>(
            "GetLastPvtPointConsumedByTheDrive", 92, {"LastPvtPoint"}, {}, "method GetLastPvtPointConsumedByTheDrive"),
        D::Method<&CPellix::GetNetworkDevices, R>("GetNetworkDevices", 93,
                                                  {"MaxNumDevices", "NumDevices", "DeviceList", "Error"}, {{2, 0}},
                                                  "method GetNetworkDevices"),
        D::Method<&CPellix::InitComPortByID, R>("InitComPortByID", 94, {"Id", "Result"}, {}, "method InitComPortByID"),
        D::Method<&CPellix::ReadUserMemoryStorage, R>("ReadUserMemoryStorage", 95,
                                                      {"StartAdress", "NumberOfWords", "ReadBuffer", "Result"},
                                                      {{2, 1, -1, 2}}, "method ReadUserMemoryStorage"),
        D::Method<&CPellix::WriteUserMemoryStorage, R>("WriteUserMemoryStorage", 96,
                                                       {"StartAddress", "NumberOfWords", "WriteBuffer", "Result"},
                                                       {{2, 1, -1, 2}}, "method WriteUserMemoryStorage"),
        D::Method<&CPellix::SendMessageToDrive, R>("SendMessageToDrive", 97,
                                                   {"Read", "DataBuffer", "DataLength", "ResponseLength", "Result"},
                                                   {{1, 2, 3}}, "method SendMessageToDrive"),
        D::Method<&CPellix::SerialEncoderAccess, R>("SerialEncoderAccess", 98,
                                                    {"CommandEnum", "MemoryAddress", "Buffer", "BufferSize", "Result"},
                                                    {{2, 3, -1, 1, 1}}, "method SerialEncoderAccess"),
        D::Method<&CPellix::GetPdoConfigurationByDispatch, R>("GetPdoConfiguration", 99, {"PdoType", "Pdos", "Result"},
                                                              {}, "method GetPdoConfiguration"),
        D::Method<&CPellix::SetPdoConfigurationByDispatch, R>("SetPdoConfiguration", 100, {"PdoType", "Pdos", "Result"},
                                                              {}, "method SetPdoConfiguration"),
        D::Method<&CPellix::GetCanObjects, R>("GetCanObjects", 101,
                                              {"ObjectType", "NumberOfCanObjects", "CanObjects", "Result"}, {{2, 1}},
                                              "method GetCanObjects"),
        D::Method<&CPellix::GetParameterValueByteArray>("GetParameterValueByteArray", 102,
                                                        {"Parameter", "Size", "ByteArray"}, {{2, 1}},
                                                        "method GetParameterValueByteArray"),
        D::Method<&CPellix::GetCaptureStates, R>("GetCaptureStates", 103, {"States", "Option", "Result"}, {}, nullptr),
        D::Method<&CPellix::SetCaptureStatesByRef, R>("SetCaptureStates", 104, {"States", "Option", "Result"}, {},
                                                      nullptr),
        D::Method<&CPellix::GetAuxiliaryEncoderIndexState, R>("GetAuxiliaryEncoderIndexState", 105,
                                                              {"State", "Option", "Result"}, {}, nullptr),
        D::Method<&CPellix::SetAuxiliaryEncoderIndexState, R>("SetAuxiliaryEncoderIndexState", 106,
                                                              {"State", "Option", "Result"}, {}, nullptr),
        D::Method<&CPellix::GetPwmInputState, R>("GetPwmInputState", 107, {"PwmInputState", "Option", "Result"}, {},
                                                 nullptr),
        D::Method<&CPellix::SetPwmInputState, R>("SetPwmInputState", 108, {"State", "Option", "Result"}, {}, nullptr),
        D::Method<&CPellix::GetPwmDirectionState, R>("GetPwmDirectionState", 109, {"State", "Option", "Result"}, {},
                                                     nullptr),
        D::Method<&CPellix::SetPwmDirectionState, R>("SetPwmDirectionState", 110, {"State", "Option", "Result"}, {},
                                                     nullptr),
        D::Method<&CPellix::GetDriveModeConfiguration, R>(
            "GetDriveModeConfiguration", 111, {"LoopConfiguration", "Configuration", "Option", "Result"}, {}, nullptr),
        D::Method<&CPellix::SetDriveModeConfigurationByRef, R>(
            "SetDriveModeConfiguration", 112, {"Configuration", "ModeConfiguration", "Option", "Result"}, {}, nullptr),
        D::Method<&CPellix::GetActiveDriveMode, R>("GetActiveDriveMode", 113, {"DriveMode", "Option", "Result"}, {},
                                                   nullptr),
        D::Method<&CPellix::SetActiveDriveModeByRef, R>("SetActiveDriveMode", 114, {"DriveMode", "Option", "Result"},
                                                        {}, nullptr),
        D::Method<&CPellix::IsProjectVersionEarlierThan, R>("IsProjectVersionEarlierThan", 115,
                                                            {"ProjectVersion", "Result"}, {}, nullptr),
        D::Method<&CPellix::ConvertProjectVersionTo, R>("ConvertProjectVersionTo", 116, {"ProjectVersion", "Result"},
                                                        {}, nullptr),
        D::Method<&CPellix::PutStorage, R>("PutStorage", 117, {"StorageType", "Length", "DataArray", "Result"},
                                           {{2, 1, -1, 2}}, nullptr),
        D::Method<&CPellix::GetStorage, R>("GetStorage", 118, {"StorageType", "Length", "DataArray", "Result"},
                                           {{2, 1, -1, 2}}, nullptr),
        D::Method<&CPellix::GetStorageLength, R>("GetStorageLength", 119, {"StorageType", "Length", "Result"}, {},
                                                 nullptr),
        D::Method<&CPellix::ActivateJogging, R>("ActivateJogging", 120, {"JogDirection", "JogSelection", "Result"}, {},
                                                nullptr),
        D::Method<&CPellix::EnterMode, R>("EnterMode", 121, {"Mode", "LoopConfiguration", "Enter", "Result"}, {},
                                          nullptr),
        D::Method<&CPellix::IsDriveProjectVersionEarlierThan, R>("IsDriveProjectVersionEarlierThan", 122,
                                                                 {"ProjectVersion", "Result"}, {}, nullptr),
    };
    return table;
}
