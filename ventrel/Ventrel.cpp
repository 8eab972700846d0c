/*
 * Carries out the calls of a COM client on a drive transport and reports each result on two
 * levels. The HRESULT tells of null pointers and exceptions, while the transport's own outcome
 * goes through StatusOf into Status, so a client has to look at both. A call runs inside a
 * Boundary wrapper, which keeps exceptions from the client, and reaches the transport through
 * selector_, the one piece of state an object holds. The transport selected at that moment also
 * decides how GetByteArray sizes the client's buffer and whether ReadMessage and WriteMessage go
 * through at all. The dispatch table serves calls by name and is also the source of the type
 * information.
 */
#include "ventrel/Ventrel.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/MethodBoundary.h"
#include "platform/com/TextConversion.h"
#include "platform/com/TypeInfo.h"

namespace {

// The record below keeps the address of this one, so it has to stay at namespace scope, where it
// lives as long as the library is loaded.
constexpr qvx::com::TypeLibRecord kTypeLib{LIBID_QVX_VENTRELLib, VENTREL_TYPELIB_MAJOR, VENTREL_TYPELIB_MINOR,
                                           "QVX_Ventrel300 7.3 Type Library"};
constexpr qvx::com::InterfaceRecord kInterfaces[] = {{IID_IVentrel, "IVentrel", false}};

// Ties the class to its CLSID, its two ProgIDs, the type library and the interface list.
// Registration() hands out a reference to this one constant, so nothing is copied or freed.
constexpr qvx::com::ServerRecord kRecord{
    .clsid = CLSID_Ventrel300,
    .description = "Ventrel300 Class",
    .progId = PROGID_Ventrel300.narrow,
    .versionIndependentProgId = PROGID_Ventrel300_VersionIndependent.narrow,
    .threadingModel = "both",
    .typeLib = &kTypeLib,
    .interfaces = kInterfaces,
    .currentVersion = false,
};

// A transport's status as the client's enumeration names it. A port the transport found gone
// (hung up) is closed: the client sees it as a port not open.
Tag_VENTREL_ERRORS StatusOf(std::int32_t code)
{
    // This code has to be caught before the cast below, which would pass it on as a number instead
    // of the status a client knows for a port that is not open.
    if (code == CCommunicationInterface::kPortLost)
        return NO_COM_PORT_INITIALIZED;
    // Every other code passes through with its number unchanged, so the transports' codes and the
    // client's enumeration have to keep the same values.
    return static_cast<Tag_VENTREL_ERRORS>(code);
}

// What a method answers when something below it threw: it never lets an exception out.
HRESULT FailureFromException()
{
    // Rethrows the exception now being handled so that the handlers below can sort it by type. It
    // may only be called from inside a catch block: with no exception active, a bare throw ends
    // the process through std::terminate.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        // Takes whatever is not a std::bad_alloc, including types not derived from std::exception,
        // so nothing gets past this function.
        return E_UNEXPECTED;
    }
}

using Boundary = qvx::com::MethodBoundary<&FailureFromException>;

}  // namespace

// Once construction succeeds selector_ is not null, which is why the methods use it without a
// test. If the check throws, the object never existed and its destructor does not run.
Ventrel::Ventrel() : selector_(CreateInterfaceSelector())
{
    if (!selector_)
        throw std::bad_alloc();
}

Ventrel::~Ventrel()
{
    // The selector's own destruction frees the transport; its port is closed first.
    try {
        // A destructor is noexcept by default, so an exception leaving this call would end the
        // client's process. It is swallowed, and the selector is still destroyed afterwards as a
        // member.
        selector_->CloseComPort();
    } catch (...) {
    }
}

const qvx::com::ServerRecord& Ventrel::Registration()
{
    return kRecord;
}

// Lists the methods with their dispids, parameter names in declaration order, array pairs and help
// texts. CreateTypeInfo builds its description from this same table, so a change here shows in
// both places and has to agree with the IVentrel declaration.
const qvx::com::DispatchTable& Ventrel::DispatchMap()
{
    using D = qvx::com::DispatchBuilder<Ventrel>;
    constexpr auto R = D::Retval;
    // Built on the first call and shared by all objects; C++ makes that first initialisation safe
    // between threads. In a pair such as {2, 0} the first number is the position of the array
    // parameter and the second that of the parameter with its size, counted from 0: for
    // GetByteArray these are ByteArray and BytesToRead. Inserting or moving a parameter means
    // renumbering its pair.
    static const qvx::com::DispatchTable table{
        D::Method<&Ventrel::PurgeRxQueue, R>("PurgeRxQueue", DISPID_Ventrel_PurgeRxQueue, {"Status"}, {},
                                             "method PurgeRxQueue"),
        D::Method<&Ventrel::PurgeTxQueue, R>("PurgeTxQueue", DISPID_Ventrel_PurgeTxQueue, {"Status"}, {},
                                             "method PurgeTxQueue"),
        D::Method<&Ventrel::SendByteArray, R>("SendByteArray", DISPID_Ventrel_SendByteArray,
                                              {"ArraySize", "ByteArray", "Status"}, {{1, 0}}, "method SendByteArray"),
        D::Method<&Ventrel::GetByteArray, R>("GetByteArray", DISPID_Ventrel_GetByteArray,
                                             {"BytesToRead", "BtyeRead", "ByteArray", "Status"}, {{2, 0}},
                                             "method GetByteArray"),
        D::Method<&Ventrel::SetTxTimeOut, R>("SetTxTimeOut", DISPID_Ventrel_SetTxTimeOut, {"TxTimeOut", "Status"}, {},
                                             "method SetTxTimeOut"),
        D::Method<&Ventrel::GetTxTimeout, R>("GetTxTimeout", DISPID_Ventrel_GetTxTimeout, {"TxTimeOut", "Status"}, {},
                                             "method GetTxTimeout"),
        D::Method<&Ventrel::SetRxTimeOut, R>("SetRxTimeOut", DISPID_Ventrel_SetRxTimeOut, {"TimeOut", "Status"}, {},
                                             "method SetRxTimeOut"),
        D::Method<&Ventrel::GetRxTimeOut, R>("GetRxTimeOut", DISPID_Ventrel_GetRxTimeOut, {"TimeOut", "Status"}, {},
                                             "method GetRxTimeOut"),
        D::Method<&Ventrel::SetComPort, R>("SetComPort", DISPID_Ventrel_SetComPort, {"ComPort", "Status"}, {},
                                           "method SetComPort"),
        D::Method<&Ventrel::InitializeComPort, R>("InitializeComPort", DISPID_Ventrel_InitializeComPort, {"Status"}, {},
                                                  "method InitializeComPort"),
        D::Method<&Ventrel::SetBaudRate, R>("SetBaudRate", DISPID_Ventrel_SetBaudRate, {"BaudRate", "Status"}, {},
                                            "method SetBaudRate"),
        D::Method<&Ventrel::GetComPort, R>("GetComPort", DISPID_Ventrel_GetComPort, {"ComPort", "Status"}, {},
                                           "method GetComPort"),
        D::Method<&Ventrel::GetBaudRate, R>("GetBaudRate", DISPID_Ventrel_GetBaudRate, {"BaudRate", "Status"}, {},
                                            "method GetBaudRate"),
        D::Method<&Ventrel::GetSupportedBaudRates, R>("GetSupportedBaudRates", DISPID_Ventrel_GetSupportedBaudRates,
                                                      {"NumberOfBaudRates", "BaudRates", "Status"}, {{1, 0}},
                                                      "method GetSupportedBaudRates"),
        D::Method<&Ventrel::CloseComPort, R>("CloseComPort", DISPID_Ventrel_CloseComPort, {"Status"}, {},
                                             "method CloseComPort"),
        D::Method<&Ventrel::GetSupportedInterfaces, R>("GetSupportedInterfaces", DISPID_Ventrel_GetSupportedInterfaces,
                                                       {"MaxInterfaces", "Interfaces", "Status"}, {{1, 0}},
                                                       "method GetSupportedInterfaces"),
        D::Method<&Ventrel::SetInterface, R>("SetInterface", DISPID_Ventrel_SetInterface, {"Interface", "Status"}, {},
                                             "method SetInterface"),
        D::Method<&Ventrel::GetCurrentInterface, R>("GetCurrentInterface", DISPID_Ventrel_GetCurrentInterface,
                                                    {"Interface", "Status"}, {}, "method GetCurrentInterface"),
        D::Method<&Ventrel::SetDriveAddress, R>("SetDriveAddress", DISPID_Ventrel_SetDriveAddress,
                                                {"Address", "Status"}, {}, "method SetDriveAddress"),
        D::Method<&Ventrel::GetDriveAddress, R>("GetDriveAddress", DISPID_Ventrel_GetDriveAddress,
                                                {"Address", "Status"}, {}, "method GetDriveAddress"),
        D::Method<&Ventrel::ReadMessage, R>("ReadMessage", DISPID_Ventrel_ReadMessage,
                                            {"MaxMessageSize", "MessageSize", "Message", "Status"}, {{2, 0}},
                                            "method ReadMessage"),
        D::Method<&Ventrel::WriteMessage, R>("WriteMessage", DISPID_Ventrel_WriteMessage,
                                             {"MessageSize", "Message", "Status"}, {{1, 0}}, "method WriteMessage"),
        D::Method<&Ventrel::GetNetworkDevices, R>("GetNetworkDevices", DISPID_Ventrel_GetNetworkDevices,
                                                  {"MaxNumDevices", "NumDevices", "deviceList", "Status"}, {{2, 0}},
                                                  "method GetNetworkDevices"),
        D::Method<&Ventrel::InitializeComPortByID, R>("InitializeComPortByID", DISPID_Ventrel_InitializeComPortByID,
                                                      {"id", "Status"}, {}, "method InitializeComPortByID"),
    };
    return table;
}

bool Ventrel::RawBytesOffered() const
{
    // The serial line is the drive's framed channel here: its raw bytes belong to the
    // drive-access server's own uses (boot loader, firmware), not to this server's clients.
    std::int32_t type = RS_232_INTERFACE;
    // The type starts as RS-232, so if the selector writes nothing the answer is no and raw access
    // stays refused.
    selector_->GetCurrentInterface(&type);
    return type != RS_232_INTERFACE && type != RS_485_INTERFACE;
}

HRESULT Ventrel::CreateTypeInfo(ITypeInfo** ppTInfo)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The description is made once and shared by later calls through the shared_ptr. Should
        // building it throw, the static stays uninitialised and the next call tries again.
        static const auto type = std::make_shared<const qvx::com::TypeDescription>(
            qvx::com::TypeDescription{IID_IVentrel,
                                      TKIND_DISPATCH,
                                      "IVentrel",
                                      "IVentrel Interface",
                                      static_cast<WORD>(TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE),
                                      VENTREL_TYPELIB_MAJOR,
                                      VENTREL_TYPELIB_MINOR,
                                      qvx::com::TypeDescription::MembersOf(DispatchMap()),
                                      {}});
        return qvx::com::TypeInfo::Create(GetModule(), type, ppTInfo);
    });
}

HRESULT Ventrel::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IVentrel ? S_OK : S_FALSE;
}

// Methods whose only output is Status mostly take this short form: the lambda yields the
// translated status and Boundary::Get receives the pointer it belongs in. Methods with further
// outputs use Guarded and test their pointers themselves.
HRESULT Ventrel::PurgeRxQueue(Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->PurgeRxQueue()); });
}

HRESULT Ventrel::PurgeTxQueue(Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->PurgeTxQueue()); });
}

HRESULT Ventrel::SendByteArray(LONG ArraySize, BYTE* ByteArray, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The pointers are tested before the transport is touched, so a call answered with
        // E_POINTER has sent nothing and leaves Status unwritten.
        if (!ByteArray || !Status)
            return E_POINTER;
        *Status = StatusOf(selector_->SendByteArray(ArraySize, ByteArray));
        return S_OK;
    });
}

HRESULT Ventrel::GetByteArray(LONG BytesToRead, LONG* BtyeRead, BYTE* ByteArray, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!BtyeRead || !ByteArray || !Status)
            return E_POINTER;
        // The client's buffer holds the BytesToRead bytes it asks for, and nothing more. On CAN it
        // also carries the request (node, index and sub-index in its first five bytes), so it holds
        // at least those.
        std::int32_t type = RS_232_INTERFACE;
        selector_->GetCurrentInterface(&type);
        // The capacity is the room in the buffer, not the number of bytes wanted, which is still
        // passed separately. On CAN a request for 2 bytes gets kHeaderLength as its capacity,
        // while one for 64 keeps 64; on the other transports the two numbers are equal.
        const LONG capacity = type == KVASER_CAN_INTERFACE
                                  ? std::max<LONG>(BytesToRead, CCommunicationInterface::kHeaderLength)
                                  : BytesToRead;
        *Status = StatusOf(selector_->GetByteArray(BytesToRead, BtyeRead, ByteArray, capacity));
        return S_OK;
    });
}

HRESULT Ventrel::SetTxTimeOut(LONG TxTimeOut, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->SetTxTimeOut(TxTimeOut)); });
}

HRESULT Ventrel::GetTxTimeout(LONG* TxTimeOut, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!TxTimeOut || !Status)
            return E_POINTER;
        *Status = StatusOf(selector_->GetTxTimeout(TxTimeOut));
        return S_OK;
    });
}

HRESULT Ventrel::SetRxTimeOut(LONG TimeOut, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->SetRxTimeOut(TimeOut)); });
}

HRESULT Ventrel::GetRxTimeOut(LONG* TimeOut, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!TimeOut || !Status)
            return E_POINTER;
        *Status = StatusOf(selector_->GetRxTimeOut(TimeOut));
        return S_OK;
    });
}

HRESULT Ventrel::SetComPort(BSTR ComPort, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded(Status, [&]() -> HRESULT {
        // A null text is the empty one; the text ends at its first NUL.
        std::u16string_view wide =
            ComPort ? std::u16string_view(ComPort, SysStringLen(ComPort)) : std::u16string_view();
        // A BSTR carries its own length and may hold NULs inside, so the text is cut here: "COM3",
        // a NUL and "x" become "COM3". Without a NUL, find gives npos and substr keeps the whole
        // text.
        wide = wide.substr(0, wide.find(u'\0'));
        // A character the code page lacks would name another device: nothing is opened.
        const std::optional<std::string> narrow = qvx::com::utf16ToCp1252Exact(wide);
        // The call itself still succeeds and the refusal is told in Status alone. The selector is
        // not called, so this request changes nothing in it.
        if (!narrow) {
            *Status = UNABLE_TO_OPEN_COM_PORT;
            return S_OK;
        }
        *Status = StatusOf(selector_->SetComPort(*narrow));
        return S_OK;
    });
}

HRESULT Ventrel::InitializeComPort(Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->InitializeComPort()); });
}

HRESULT Ventrel::SetBaudRate(LONG BaudRate, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->SetBaudRate(BaudRate)); });
}

HRESULT Ventrel::GetComPort(BSTR* ComPort, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!ComPort || !Status)
            return E_POINTER;
        // Transports without a port text write nothing: the text stays empty.
        std::string port;
        const std::int32_t status = selector_->GetComPort(&port);
        // Takes the smallest of three lengths, so the text can only shrink. With no NUL, find
        // gives npos, the largest value, and drops out: 250 characters are cut to 199, and 4
        // characters followed by a NUL leave 4. Each code page 1252 byte becomes one UTF-16 unit,
        // so the limit still holds after the conversion.
        port.resize(std::min({port.find('\0'), port.size(), kMaxPortText}));
        const std::u16string wide = qvx::com::cp1252ToUtf16(port);
        // The client owns this string and releases it with SysFreeString. Both outputs are written
        // only once the allocation has succeeded, so a failure leaves them as they were.
        BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (!text)
            return E_OUTOFMEMORY;
        *ComPort = text;
        *Status = StatusOf(status);
        return S_OK;
    });
}

HRESULT Ventrel::GetBaudRate(LONG* BaudRate, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!BaudRate || !Status)
            return E_POINTER;
        *Status = StatusOf(selector_->GetBaudRate(BaudRate));
        return S_OK;
    });
}

HRESULT Ventrel::GetSupportedBaudRates(LONG* NumberOfBaudRates, LONG* BaudRates, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!NumberOfBaudRates || !BaudRates || !Status)
            return E_POINTER;
        *Status = StatusOf(selector_->GetSupportedBaudRates(NumberOfBaudRates, BaudRates));
        return S_OK;
    });
}

HRESULT Ventrel::CloseComPort(Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->CloseComPort()); });
}

HRESULT Ventrel::GetSupportedInterfaces(INT* MaxInterfaces, Tag_DRIVE_COMMUNICATION_INTERFACES* Interfaces,
                                        Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!MaxInterfaces || !Interfaces || !Status)
            return E_POINTER;
        // The incoming count is the array's room: no more types are written than it holds.
        const std::vector<std::int32_t> types = selector_->GetSupportedInterfaces();
        // A negative count is raised to 0 before the cast, since -1 as a std::size_t would be a
        // huge room and let the loop run past the array.
        const std::size_t room = static_cast<std::size_t>(std::max<INT>(*MaxInterfaces, 0));
        // With room for 2 and three types, two are written, the count comes back as 2 and the
        // status is still STATUS_OK. A count of 0 writes no types.
        const std::size_t copied = std::min(room, types.size());
        for (std::size_t i = 0; i < copied; ++i)
            Interfaces[i] = static_cast<Tag_DRIVE_COMMUNICATION_INTERFACES>(types[i]);
        *MaxInterfaces = static_cast<INT>(copied);
        *Status = STATUS_OK;
        return S_OK;
    });
}

HRESULT Ventrel::SetInterface(Tag_DRIVE_COMMUNICATION_INTERFACES Interface, Tag_VENTREL_ERRORS* Status)
{
    // This method does its own catching instead of using Boundary, because an exception here has
    // to become a status with S_OK rather than a failed HRESULT. The null test therefore comes
    // first: both the normal path and the handler write through Status.
    if (!Status)
        return E_POINTER;
    // Every failure keeps the old transport and answers 15; none ends the process.
    try {
        *Status = StatusOf(selector_->SetInterface(Interface));
    } catch (...) {
        *Status = FAILED_CREATING_INTERFACE;
    }
    return S_OK;
}

HRESULT Ventrel::GetCurrentInterface(Tag_DRIVE_COMMUNICATION_INTERFACES* Interface, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!Interface || !Status)
            return E_POINTER;
        // Gives the client a defined value, RS-232, even if the selector leaves the variable
        // alone.
        std::int32_t type = RS_232_INTERFACE;
        selector_->GetCurrentInterface(&type);
        *Interface = static_cast<Tag_DRIVE_COMMUNICATION_INTERFACES>(type);
        *Status = STATUS_OK;
        return S_OK;
    });
}

HRESULT Ventrel::SetDriveAddress(LONG Address, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->SetDriveAddress(Address)); });
}

HRESULT Ventrel::GetDriveAddress(LONG* Address, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!Address || !Status)
            return E_POINTER;
        *Status = StatusOf(selector_->GetDriveAddress(Address));
        return S_OK;
    });
}

HRESULT Ventrel::ReadMessage(LONG MaxMessageSize, LONG* MessageSize, BYTE* Message, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!MessageSize || !Message || !Status)
            return E_POINTER;
        // Asked anew on each call, so a change of transport through SetInterface takes effect at
        // once. The size is zeroed on refusal so that a client reading it finds no bytes to take
        // from Message, which is left untouched.
        if (!RawBytesOffered()) {
            *MessageSize = 0;
            *Status = STATUS_NA;
            return S_OK;
        }
        *Status = StatusOf(selector_->ReadMessage(MaxMessageSize, MessageSize, Message));
        return S_OK;
    });
}

HRESULT Ventrel::WriteMessage(LONG MessageSize, BYTE* Message, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (!Message || !Status)
            return E_POINTER;
        // The same gate as in ReadMessage. It stands after the pointer test, so a null pointer
        // answers E_POINTER on the serial line too.
        if (!RawBytesOffered()) {
            *Status = STATUS_NA;
            return S_OK;
        }
        *Status = StatusOf(selector_->WriteMessage(MessageSize, Message));
        return S_OK;
    });
}

HRESULT Ventrel::GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* deviceList, Tag_VENTREL_ERRORS* Status)
{
    // The room in deviceList comes in by value and the count goes back through NumDevices, unlike
    // GetSupportedInterfaces, where one parameter does both.
    return Boundary::Guarded([&]() -> HRESULT {
        if (!NumDevices || !deviceList || !Status)
            return E_POINTER;
        *Status = StatusOf(selector_->GetNetworkDevices(MaxNumDevices, NumDevices, deviceList));
        return S_OK;
    });
}

HRESULT Ventrel::InitializeComPortByID(ULONG id, Tag_VENTREL_ERRORS* Status)
{
    return Boundary::Get(Status, [&] { return StatusOf(selector_->InitializeComPortByID(id)); });
}
