/*
 * Holds one transport at a time and passes link calls through to it. Each forwarded call takes its
 * own counted reference from Current() under lock_, drops the lock and then runs on the transport,
 * so a slow call does not block a switch. SetInterface builds the replacement first and swaps the
 * pointer and type together. The free functions at the end add a null check on the selector before
 * calling the matching method. Port settings live in the transport, not here.
 */
#include "server/link/InterfaceSelector.h"

#include <new>

#include "server/link/CanInterface.h"
#include "server/link/PowerLinkInterface.h"
#include "server/link/Rs232Ventrel.h"
#include "server/link/SynqNetTransport.h"
#include "server/link/TestVentrel.h"
#include "server/link/UDPInterface.h"
#include "server/link/USBSerialInterface.h"

namespace {

// The transport of one interface type, unopened; null when this build has
// none for the type.
std::unique_ptr<CCommunicationInterface> CreateTransport(std::int32_t type)
{
    switch (type) {
    // Both serial types get the same class; which of the two was asked for is kept only in the
    // selector's currentType_.
    case RS_232:
    case RS_485:
        return std::make_unique<CRs232Ventrel>();
    case SYNQ_NET:
        return CreateSynqNetTransport();
    case COMM_GATEWAY:
        return std::make_unique<CTestVentrel>();
    case POWER_LINK:
        return std::make_unique<CPowerLinkInterface>();
    case CAN_KVASER:
        return std::make_unique<CCanInterface>();
    case ETHERNET:
        return std::make_unique<CUDPInterface>();
    case USB:
        return std::make_unique<CUSBSerialInterface>();
    default:
        return nullptr;
    }
}

}  // namespace

// transport_ is filled here, and SetInterface replaces it only with a non-null pointer, so the
// forwarding methods can call through Current() directly. A failed allocation leaves the
// constructor as an exception, which CreateInterfaceSelector handles.
CInterfaceSelector::CInterfaceSelector()
    : currentType_(RS_232),
      transport_(std::make_shared<CRs232Ventrel>()),
      supportedTypes_{RS_232, SYNQ_NET, COMM_GATEWAY, CAN_KVASER, ETHERNET, POWER_LINK, USB}
{
}

CInterfaceSelector::~CInterfaceSelector() = default;

// Copies the pointer under the lock; the copy's reference count is what keeps the transport alive
// after the lock is released. In the one-line forwarders below, that temporary lives until the end
// of the full expression, so it covers the whole call. Returning a raw pointer or a reference
// would lose this protection.
std::shared_ptr<CCommunicationInterface> CInterfaceSelector::Current() const
{
    std::lock_guard guard(lock_);
    return transport_;
}

// Asking for the type already in use is not a shortcut: it also builds a fresh transport and
// closes the old one. Nothing is copied across, so port, rate and time-outs set on the old
// transport must be set again.
std::int32_t CInterfaceSelector::SetInterface(std::int32_t type)
{
    if (type < RS_232 || type > USB)
        return COULD_NOT_CONNECT_TO_DRIVE;
    std::shared_ptr<CCommunicationInterface> created;
    // An exception while building the transport becomes a null pointer, so it gives the same
    // answer as a type without a transport. Nothing has been swapped yet, so the current link
    // keeps working.
    try {
        created = CreateTransport(type);
    } catch (...) {
        created.reset();
    }
    if (!created)
        return COULD_NOT_CONNECT_TO_DRIVE;

    // Declared outside the locked block so that the old transport is closed, and possibly
    // destroyed, after lock_ is released.
    std::shared_ptr<CCommunicationInterface> old;
    {
        std::lock_guard guard(lock_);
        old = std::move(transport_);
        transport_ = std::move(created);
        // Changed under the same lock as the pointer, so the recorded type and the transport agree
        // whenever the lock is free.
        currentType_ = type;
    }
    // Another thread may still be inside the old transport here; its own reference keeps the
    // object valid through the close. The close result is dropped, because the new transport is
    // already in place.
    if (old)
        old->CloseComPort();
    return INTERFACE_OK;
}

// The type is a snapshot: another thread may switch the interface right after the lock is
// released. The pointer must not be null.
std::int32_t CInterfaceSelector::GetCurrentInterface(std::int32_t* type) const
{
    std::lock_guard guard(lock_);
    *type = currentType_;
    return INTERFACE_OK;
}

std::vector<std::int32_t> CInterfaceSelector::GetSupportedInterfaces() const
{
    // Needs no lock, because the list is const after construction; the caller gets its own copy.
    return supportedTypes_;
}

std::int32_t CInterfaceSelector::GetDriveAddress(std::int32_t* Address)
{
    return Current()->GetDriveAddress(Address);
}

std::int32_t CInterfaceSelector::SetDriveAddress(std::int32_t Address)
{
    return Current()->SetDriveAddress(Address);
}

std::int32_t CInterfaceSelector::WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message)
{
    return Current()->WriteMessage(MessageSize, Message);
}

std::int32_t CInterfaceSelector::ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize,
                                             std::uint8_t* Message)
{
    return Current()->ReadMessage(MaxMessageSize, MessageSize, Message);
}

std::int32_t CInterfaceSelector::GetComPort(std::string* ComPort)
{
    return Current()->GetComPort(ComPort);
}

std::int32_t CInterfaceSelector::GetBaudRate(std::int32_t* BaudRate)
{
    return Current()->GetBaudRate(BaudRate);
}

// Reaches only the transport that is current now; the selector keeps no copy of the rate to give
// to a later one.
std::int32_t CInterfaceSelector::SetBaudRate(std::int32_t BaudRate)
{
    return Current()->SetBaudRate(BaudRate);
}

std::int32_t CInterfaceSelector::SetComPort(const std::string& ComPort)
{
    return Current()->SetComPort(ComPort);
}

std::int32_t CInterfaceSelector::SetRxTimeOut(std::int32_t TimeOut)
{
    return Current()->SetRxTimeOut(TimeOut);
}

std::int32_t CInterfaceSelector::GetRxTimeOut(std::int32_t* TimeOut)
{
    return Current()->GetRxTimeOut(TimeOut);
}

std::int32_t CInterfaceSelector::SetTxTimeOut(std::int32_t TxTimeOut)
{
    return Current()->SetTxTimeOut(TxTimeOut);
}

std::int32_t CInterfaceSelector::GetTxTimeout(std::int32_t* TxTimeOut)
{
    return Current()->GetTxTimeout(TxTimeOut);
}

std::int32_t CInterfaceSelector::GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates)
{
    return Current()->GetSupportedBaudRates(NumberOfBaudRates, BaudRates);
}

// Sending and reading fetch the transport separately. If SetInterface runs between SendByteArray
// and GetByteArray, the reply is asked of the new transport, so callers must keep the interface
// unchanged for a whole exchange.
std::int32_t CInterfaceSelector::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    return Current()->SendByteArray(ArraySize, ByteArray);
}

std::int32_t CInterfaceSelector::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                              std::int32_t Capacity)
{
    return Current()->GetByteArray(BytesToRead, BtyeRead, ByteArray, Capacity);
}

std::int32_t CInterfaceSelector::GetNetworkDevices(std::int32_t MaxNumDevices, std::int32_t* NumDevices,
                                                   std::uint32_t* deviceList)
{
    return Current()->GetNetworkDevices(MaxNumDevices, NumDevices, deviceList);
}

std::int32_t CInterfaceSelector::InitializeComPortByID(std::uint32_t id)
{
    return Current()->InitializeComPortByID(id);
}

// Closes the port but keeps the transport and its type, so a following InitializeComPort goes to
// the same object.
std::int32_t CInterfaceSelector::CloseComPort()
{
    return Current()->CloseComPort();
}

std::int32_t CInterfaceSelector::InitializeComPort()
{
    return Current()->InitializeComPort();
}

std::int32_t CInterfaceSelector::PurgeTxQueue()
{
    // Fetched once into a local, so the test and the call use the same transport even if a switch
    // happens between them.
    const auto transport = Current();
    return transport ? transport->PurgeTxQueue() : INTERFACE_NOT_SELECTED;
}

std::int32_t CInterfaceSelector::PurgeRxQueue()
{
    const auto transport = Current();
    return transport ? transport->PurgeRxQueue() : INTERFACE_NOT_SELECTED;
}

// Only a failed allocation becomes null; other exceptions pass to the caller. A null result can be
// handed to the link functions below, which answer INTERFACE_NOT_SELECTED.
std::unique_ptr<CInterfaceSelector> CreateInterfaceSelector()
{
    try {
        return std::make_unique<CInterfaceSelector>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// With a null link the output is left unwritten, here and in the other getters below, so callers
// must check the result before using it. The pointer is not owned: the selector must outlive the
// call.
std::int32_t GetLinkDriveAddress(CInterfaceSelector* link, std::int32_t* Address)
{
    return link ? link->GetDriveAddress(Address) : INTERFACE_NOT_SELECTED;
}

std::int32_t SetLinkDriveAddress(CInterfaceSelector* link, std::int32_t Address)
{
    return link ? link->SetDriveAddress(Address) : INTERFACE_NOT_SELECTED;
}

std::int32_t WriteLinkRawBytes(CInterfaceSelector* link, std::int32_t MessageSize, const std::uint8_t* Message)
{
    return link ? link->WriteMessage(MessageSize, Message) : INTERFACE_NOT_SELECTED;
}

std::int32_t ReadLinkRawBytes(CInterfaceSelector* link, std::int32_t MaxMessageSize, std::int32_t* MessageSize,
                              std::uint8_t* Message)
{
    return link ? link->ReadMessage(MaxMessageSize, MessageSize, Message) : INTERFACE_NOT_SELECTED;
}

std::int32_t GetLinkInterfaceType(CInterfaceSelector* link, std::int32_t* type)
{
    return link ? link->GetCurrentInterface(type) : INTERFACE_NOT_SELECTED;
}

std::int32_t SetLinkInterfaceType(CInterfaceSelector* link, std::int32_t type)
{
    return link ? link->SetInterface(type) : INTERFACE_NOT_SELECTED;
}

std::int32_t CloseLinkPort(CInterfaceSelector* link)
{
    return link ? link->CloseComPort() : INTERFACE_NOT_SELECTED;
}

std::int32_t GetLinkBaudRate(CInterfaceSelector* link, std::int32_t* BaudRate)
{
    return link ? link->GetBaudRate(BaudRate) : INTERFACE_NOT_SELECTED;
}

std::int32_t GetLinkComPort(CInterfaceSelector* link, std::string* ComPort)
{
    return link ? link->GetComPort(ComPort) : INTERFACE_NOT_SELECTED;
}

std::int32_t SetLinkBaudRate(CInterfaceSelector* link, std::int32_t BaudRate)
{
    return link ? link->SetBaudRate(BaudRate) : INTERFACE_NOT_SELECTED;
}

std::int32_t OpenLinkPort(CInterfaceSelector* link)
{
    return link ? link->InitializeComPort() : INTERFACE_NOT_SELECTED;
}

std::int32_t SetLinkComPort(CInterfaceSelector* link, const std::string& ComPort)
{
    return link ? link->SetComPort(ComPort) : INTERFACE_NOT_SELECTED;
}

std::int32_t SetLinkRxTimeOut(CInterfaceSelector* link, std::int32_t TimeOut)
{
    return link ? link->SetRxTimeOut(TimeOut) : INTERFACE_NOT_SELECTED;
}

std::int32_t ReadLinkReply(CInterfaceSelector* link, std::int32_t BytesToRead, std::int32_t* BtyeRead,
                           std::uint8_t* ByteArray, std::int32_t Capacity)
{
    return link ? link->GetByteArray(BytesToRead, BtyeRead, ByteArray, Capacity) : INTERFACE_NOT_SELECTED;
}

std::int32_t SendLinkMessage(CInterfaceSelector* link, std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    return link ? link->SendByteArray(ArraySize, ByteArray) : INTERFACE_NOT_SELECTED;
}

std::int32_t PurgeLinkTxQueue(CInterfaceSelector* link)
{
    return link ? link->PurgeTxQueue() : INTERFACE_NOT_SELECTED;
}

std::int32_t PurgeLinkRxQueue(CInterfaceSelector* link)
{
    return link ? link->PurgeRxQueue() : INTERFACE_NOT_SELECTED;
}

std::int32_t GetLinkNetworkDevices(CInterfaceSelector* link, std::int32_t MaxNumDevices, std::int32_t* NumDevices,
                                   std::uint32_t* deviceList)
{
    return link ? link->GetNetworkDevices(MaxNumDevices, NumDevices, deviceList) : INTERFACE_NOT_SELECTED;
}

std::int32_t OpenLinkPortById(CInterfaceSelector* link, std::uint32_t id)
{
    return link ? link->InitializeComPortByID(id) : INTERFACE_NOT_SELECTED;
}
