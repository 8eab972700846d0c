/*
 * Joins the session to COM: it describes the class for registration and type information, passes
 * session errors to connected event sinks, and lists the members that late-bound clients can call.
 * The constructor creates the session and gives it two callbacks that fire ErrorEvent. Each event
 * goes through Fire_ErrorEvent to the sinks in m_errorEvents, on the thread that raised it. The
 * dispatch table also feeds the type description of the main interface, so both are changed in one
 * place. The descriptions and the table are built on first use and kept.
 */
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

namespace {

// The version numbers are the same macros that the three type descriptions below use, so the
// registered library and the run-time type information agree. The number inside the text is a
// separate literal and does not follow the macros.
constexpr qvx::com::TypeLibRecord kTypeLib{LIBID_QVX_Pellix300, PELLIX_TYPELIB_MAJOR, PELLIX_TYPELIB_MINOR,
                                           "QVX_Pellix300 7.3 Type Library"};
constexpr qvx::com::InterfaceRecord kInterfaces[] = {
    {IID_IPellix, "IPellix", false},
    {DIID__IPellixErrorEvents, "_IPellixErrorEvents", true},
};
// The record points at kTypeLib, kInterfaces and the application ID instead of copying them, so
// these must have static storage. The threading model "both" lets COM create the object directly
// in the caller's apartment, single-threaded or multithreaded, so calls may arrive on several
// threads.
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
    // The language makes the first initialization of a local static thread-safe, so concurrent
    // first callers get the same object. If building throws, the static stays unset and the next
    // call tries again. MembersOf takes names, IDs and parameters from DispatchMap, so a member
    // added there appears here without further work.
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

// The event interface is described by hand because sinks implement it, not CPellix, and so no
// dispatch table covers it. The parameters stand in declaration order, ErrorCode before
// ErrorValue, both VT_I4. InvokeErrorEvent has to pass the same two types in reverse order; change
// the two places together.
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

// Ties the main interface and the event interface to the class. IMPLTYPEFLAG_FSOURCE marks the
// events as an interface the object calls instead of implementing, and together with
// IMPLTYPEFLAG_FDEFAULT it is how script hosts and similar clients find the events to connect to.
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
    // A server may postpone filling in the record and leave a function for it instead. It has to
    // run before the fields are read below, or source and description would be empty.
    if (exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    CComPtr<ICreateErrorInfo> create;
    // Without an error object there is nothing to fill, and the thread's error information stays
    // as it was.
    if (FAILED(CreateErrorInfo(&create)))
        return;
    // Names the event interface as the origin, so a reader can tell a sink's failure from an error
    // of IPellix itself, which is reported under IID_IPellix.
    create->SetGUID(DIID__IPellixErrorEvents);
    create->SetSource(exception.bstrSource);
    create->SetDescription(exception.bstrDescription);
    create->SetHelpFile(exception.bstrHelpFile);
    create->SetHelpContext(exception.dwHelpContext);
    // SetErrorInfo takes an IErrorInfo, which the same object offers through a query. It keeps its
    // own reference, so both smart pointers can release theirs on return. The earlier error
    // information of this thread is replaced.
    CComQIPtr<IErrorInfo> info(create.p);
    SetErrorInfo(0, info);
}

// One "ErrorEvent" call on one sink.
HRESULT InvokeErrorEvent(IDispatch* sink, ERROR_EVENTS code, LONG value)
{
    // For an event with code 5 and value 7, args[0] holds 7 and args[1] holds 5. Both are plain
    // integers, so neither needs to be cleared after the call.
    VARIANT args[2];  // IDispatch order: the last argument first
    VariantInit(&args[0]);
    args[0].vt = VT_I4;
    args[0].lVal = value;
    VariantInit(&args[1]);
    args[1].vt = VT_I4;
    args[1].lVal = code;
    // Two positional arguments and no named ones; a method call, unlike a property put, needs no
    // named argument.
    DISPPARAMS params{args, nullptr, 2, 0};
    // Starts as VT_EMPTY, because a sink may leave it untouched and VariantClear below must find a
    // valid variant either way.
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
    // The event has no result to use, but a sink may still return one that owns a string or an
    // object, which would leak without this.
    VariantClear(&result);
    // The record's strings are read here, so this must come before ClearExcepInfo. After a caught
    // C++ exception hr is a failure as well, and the record is used as far as the sink filled it;
    // it was zeroed at the start.
    if (FAILED(hr))
        SetErrorFromException(exception);
    ClearExcepInfo(&exception);
    return hr;
}

}  // namespace

// Creates the session first and installs the callbacks after it, so nothing raised while the
// session is being constructed can reach a sink. An exception from here means that no object comes
// into being.
CPellix::CPellix()
{
    // The manager's log folder comes from the program's registry settings,
    // read once here.
    const CRegistryLinkSettings settings;
    m_session = std::make_unique<CDriveSession>(settings);
    // Both callbacks hold a plain pointer to this object and no COM reference. A reference would
    // form a cycle, with the session keeping alive the object that owns it. In return, the session
    // must not call them once this object is gone.
    m_session->SetErrorCallback(ErrorEventCallback());
    m_session->SetFileErrorCallback(FileErrorEventCallback());
}

// Defined here, where DriveSession.h is included, because deleting the session through its
// unique_ptr needs the complete type.
CPellix::~CPellix() = default;

const qvx::com::ServerRecord& CPellix::Registration()
{
    return kRecord;
}

// Calls the sinks one after another on the current thread, so a slow sink holds up both the later
// ones and the caller. A failing sink does not stop the round. The answer is the last failure, or
// S_OK if there was none or no sink is connected: results S_OK, E_FAIL, S_OK give E_FAIL.
HRESULT CPellix::Fire_ErrorEvent(ERROR_EVENTS ErrorCode, LONG ErrorValue)
{
    return Boundary::Guarded([&]() -> HRESULT {
        HRESULT result = S_OK;
        // Sinks() holds a reference to each sink, so a sink that disconnects
        // itself (or is disconnected by another thread) lives through its call.
        for (const CComPtr<IUnknown>& sink : m_errorEvents.Sinks()) {
            // The cast makes no query for IDispatch. It relies on m_errorEvents keeping for each
            // sink the pointer of its event dispatch interface; a plain IUnknown stored there
            // would make the call go through the wrong function table.
            const HRESULT hr = InvokeErrorEvent(static_cast<IDispatch*>(sink.p), ErrorCode, ErrorValue);
            // Success codes such as S_FALSE are not passed on; only a failure replaces the result.
            if (FAILED(hr))
                result = hr;
        }
        return result;
    });
}

// Makes a type information object for IPellix from the shared description. The module is handed
// over along with it, and GetTypeInfo and name lookups then see the same members as the dispatch
// table.
HRESULT CPellix::CreateTypeInfo(ITypeInfo** ppTInfo)
{
    return Boundary::Guarded(
        [&]() -> HRESULT { return qvx::com::TypeInfo::Create(GetModule(), PellixType(), ppTInfo); });
}

// Same steps as CreateTypeInfo, but for the class itself. A client needs this one to learn which
// event interface is the default source, as the interface's own type information does not mention
// it.
HRESULT CPellix::CreateClassTypeInfo(ITypeInfo** ppTInfo)
{
    return Boundary::Guarded(
        [&]() -> HRESULT { return qvx::com::TypeInfo::Create(GetModule(), ClassType(), ppTInfo); });
}

// The session knows only integers, so the code is cast to the enumeration without a range check
// and an unknown code reaches the sinks as it is. The HRESULT of the round is dropped: a session
// error is reported once, whatever the sinks answer.
SessionErrorCallback CPellix::ErrorEventCallback()
{
    return [this](int32_t code, int32_t value) { Fire_ErrorEvent(static_cast<ERROR_EVENTS>(code), value); };
}

// Wraps the event in error information of the calling thread: clear, set the reason if there is
// one, fire, clear again. This works because the sinks are called synchronously on this thread, so
// a sink can fetch the reason with GetErrorInfo while its handler runs. Firing from another
// thread, or later, would lose it.
SessionFileErrorCallback CPellix::FileErrorEventCallback()
{
    return [this](int32_t code, const std::string& reason) {
        // The event carries a code and a value only: the reason travels as
        // the calling thread's error information, which is never left
        // stale for an event without one.
        SetErrorInfo(0, nullptr);
        // Session texts are UTF-8 and COM error descriptions UTF-16, hence the conversion. With an
        // empty reason nothing is reported, and a sink that asks finds no error information
        // instead of an empty text.
        if (!reason.empty())
            qvx::com::ReportError(pellix_method::kSource, IID_IPellix, qvx::com::utf8ToUtf16(reason), S_OK);
        // The value is 0 because a file error has none to give; what went wrong is in the code and
        // the reason.
        Fire_ErrorEvent(static_cast<ERROR_EVENTS>(code), 0);
        // Removes the reason, or whatever a failed sink put in its place, so that a later COM call
        // on this thread does not appear to have caused it.
        SetErrorInfo(0, nullptr);
    };
}

// Lists the points a client can connect to. FindConnectionPoint names the same two, and a new
// point must be added to both lists, or clients could enumerate it without finding it by its ID,
// or the reverse.
HRESULT CPellix::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    return Boundary::Guarded([&]() -> HRESULT {
        return qvx::com::ConnectionPoint::Enumerate({&m_errorEvents, &m_propertyNotify}, ppEnum);
    });
}

// Looks up one point by the ID of its event interface. Clients that know the interface in advance
// come this way and skip the enumeration.
HRESULT CPellix::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    return Boundary::Guarded([&]() -> HRESULT {
        return qvx::com::ConnectionPoint::Find({&m_errorEvents, &m_propertyNotify}, riid, ppCP);
    });
}

// ---------------------------------------------------------------------------
// IDispatch
// ---------------------------------------------------------------------------

const qvx::com::DispatchTable& CPellix::DispatchMap()
{
    using D = qvx::com::DispatchBuilder<CPellix>;
    // Marks members whose last parameter is the call's return value for script clients; rows
    // without it have none, even if they fill a parameter, as GetDriveAddress does. Indexes in the
    // buffer rules start at 0 and -1 means no second count. {2, 1, -1, 2} checks parameter 2
    // against twice parameter 1, so 10 words need 20 elements. {1, 0, -1, 8} asks for 800 doubles
    // at a trace depth of 100. {1, 2, 3} checks the buffer against two counts.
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
    // Built on the first call; later calls, PellixType among them, get the same table. Compiled
    // clients store the numeric IDs and late-bound ones the names, so neither may change for an
    // existing member. The numbers have gaps (9, 25 and 28), and a row's ID does not follow from
    // its position. Some rows publish a method under another name, such as
    // GetPdoConfigurationByDispatch as GetPdoConfiguration, so clients see the published name
    // while the method takes a form that fits IDispatch.
    return table;
}
