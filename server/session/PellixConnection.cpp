// CPellix's methods on the port, the transport and the connection settings.
// The class, its events and its dispatch table are in Pellix.cpp.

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
// Port, transport and connection settings
// ---------------------------------------------------------------------------

HRESULT CPellix::InitComPort(PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Get(Result, [&] { return static_cast<PELLIX_INTERFACE_ERRORS>(m_session->InitComPort()); });
}

// The Id goes to the link object directly, whereas InitComPort goes through the session. Either
// way the returned code is cast and handed out as Result.
HRESULT CPellix::InitComPortByID(ULONG Id, PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Get(
        Result, [&] { return static_cast<PELLIX_INTERFACE_ERRORS>(m_session->Link().InitializeComPortByID(Id)); });
}

HRESULT CPellix::PurgeRxQueue()
{
    return Boundary::Run([&] { m_session->Link().PurgeRxQueue(); });
}

// Two answers travel separately: the HRESULT says whether the call could be made, Error carries
// the transport's own code. S_OK alone therefore does not mean that bytes arrived. The reported
// count is forced into the range from 0 to the requested length: with 8 bytes asked for, a
// transport count of -1 is reported as 0 and one of 12 as 8.
HRESULT CPellix::ReadByteArray(LONG BytesToRead, LONG* BytesRead, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(BytesRead, Error))
            return E_POINTER;
        // A null Array is refused only when bytes are wanted: 16 with a null Array gives
        // E_POINTER, while 0 or -5 goes on as a read of length 0.
        if (BytesToRead > 0 && !Array)
            return E_POINTER;
        // The transport writes at most BytesToRead bytes into the caller's array.
        int32_t count = 0;
        // Gives the transport a non-null pointer when the caller passed none. This one byte is
        // enough because the check above lets a null Array through only with a length that becomes
        // 0.
        BYTE none[1] = {};
        *Error = static_cast<PELLIX_INTERFACE_ERRORS>(
            ReadLinkRawBytes(&m_session->Link(), std::max<LONG>(BytesToRead, 0), &count, Array ? Array : none));
        *BytesRead = std::clamp<LONG>(count, 0, std::max<LONG>(BytesToRead, 0));
        return S_OK;
    });
}

HRESULT CPellix::WriteByteArray(LONG BytesToWrite, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error)
{
    // A negative length is raised to 0, so the transport is still called, with nothing to send,
    // and its code still reaches Error.
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        if (BytesToWrite > 0 && !Array)
            return E_POINTER;
        // Takes the place of a null Array, which can occur here only together with a length of 0,
        // so the transport has no byte to read from it.
        BYTE none[1] = {};
        *Error = static_cast<PELLIX_INTERFACE_ERRORS>(
            WriteLinkRawBytes(&m_session->Link(), std::max<LONG>(BytesToWrite, 0), Array ? Array : none));
        return S_OK;
    });
}

// Only the low eight bits count, whatever the caller passes: 0x17F becomes 0x7F, 256 becomes 0 and
// -1 becomes 255. No address is refused.
HRESULT CPellix::SetDriveAddress(LONG Address)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The low byte: on CAN the node the communication thread addresses.
        const auto address = static_cast<uint8_t>(Address & 0xFF);
        // The link and the manager are each told the address. Changing only one of them would
        // leave the other working with the earlier value.
        SetLinkDriveAddress(&m_session->Link(), address);
        m_session->Manager().SetDriveAddress(address);
        return S_OK;
    });
}

HRESULT CPellix::GetDriveAddress(LONG* DriveAddress)
{
    return Boundary::Guarded(DriveAddress, [&]() -> HRESULT {
        // Reads the link's copy of the address, not the manager's. Starting at 0 keeps the answer
        // defined if the link writes nothing.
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
        // The session fills a plain 32-bit integer, so the value is taken into a local and cast
        // afterwards. Error is INTERFACE_OK whenever the session call returns without an
        // exception.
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
        // The interface type decides whether DeviceList matters at all, so it is fetched before
        // that pointer is checked. On another interface a caller may pass a null list and still
        // gets a count of 0.
        int32_t type = 0;
        m_session->GetDriveCommunicationInterface(&type);
        if (type != USB) {
            // Only USB lists devices; DeviceList stays untouched.
            *NumDevices = 0;
            *Error = INTERFACE_OK;
            return S_OK;
        }
        // A null list is allowed when there is no room to fill: MaxNumDevices of 0 or -1 with a
        // null DeviceList reaches the link as a request for 0 entries.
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
    // The BSTR* argument selects the two-argument helper of pellix_method; the global PathOut
    // takes a bool* there. A held name that is not UTF-8 ends in E_FAIL with error information, a
    // failed allocation in E_OUTOFMEMORY.
    return Boundary::Guarded(ComPort, [&]() -> HRESULT { return PathOut(m_session->GetComPort(), ComPort); });
}

HRESULT CPellix::SetComPort(BSTR ComPort, PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        // An empty optional means the text could not be converted. Result then gets the zero value
        // so that it is defined, the refusal itself is told by the HRESULT, and the session keeps
        // its port.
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
    // The rate is handled as text, not as a number. TextOut has no UTF-8 check, so a null BSTR,
    // reported as E_OUTOFMEMORY, is its only failure.
    return Boundary::Guarded(BaudRate, [&]() -> HRESULT { return TextOut(m_session->GetBaudRate(), BaudRate); });
}

HRESULT CPellix::SetBaudRate(BSTR BaudRate, PELLIX_INTERFACE_ERRORS* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        // Uses the conversion for drive texts, not the one for paths that SetComPort needs.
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
        // There is no status parameter, so a refused path shows only in the HRESULT. The setter is
        // not reached and the earlier folder stays in force.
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
    // Called on the class and not through m_session, so the answer needs no session object.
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
        // Settings are taken whole or not at all: text that cannot be converted is refused before
        // the session sees it.
        if (!text)
            return RefuseText(u"Settings");
        m_session->SetOrvaneSettings(*text);
        return S_OK;
    });
}

// The first argument is unnamed and ignored, so its value makes no difference. FileName is
// converted as a path, and if that fails Status is 0 and the session is not asked to connect.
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
