#pragma once
// Owns the session's current transport, creates a new one when the
// interface type changes, and forwards every call to it. The free functions
// below let the communication manager and the COM methods reach the
// selector without knowing its class.
//
// A call in progress keeps its transport alive: replacing the transport
// while another thread is inside it closes the old one and frees it when
// that call returns. The selector holds no lock while a transport works,
// so a transport that waits for another thread (the comm gateway) can be
// reached meanwhile.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/link/CommunicationInterface.h"

class CInterfaceSelector {
public:
    CInterfaceSelector();
    CInterfaceSelector(const CInterfaceSelector&) = delete;
    CInterfaceSelector& operator=(const CInterfaceSelector&) = delete;
    ~CInterfaceSelector();

    // Replaces the transport by a new, unopened one of `type`
    // (PELLIX_COMMUNICATION_INTERFACES). COULD_NOT_CONNECT_TO_DRIVE when the
    // type is unknown or its transport cannot be created; the current one
    // then stays.
    std::int32_t SetInterface(std::int32_t type);
    std::int32_t GetCurrentInterface(std::int32_t* type) const;
    std::vector<std::int32_t> GetSupportedInterfaces() const;

    std::int32_t GetDriveAddress(std::int32_t* Address);
    std::int32_t SetDriveAddress(std::int32_t Address);
    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message);
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message);
    std::int32_t GetComPort(std::string* ComPort);
    std::int32_t GetBaudRate(std::int32_t* BaudRate);
    std::int32_t SetBaudRate(std::int32_t BaudRate);
    std::int32_t SetComPort(const std::string& ComPort);
    std::int32_t SetRxTimeOut(std::int32_t TimeOut);
    std::int32_t GetRxTimeOut(std::int32_t* TimeOut);
    std::int32_t SetTxTimeOut(std::int32_t TxTimeOut);
    std::int32_t GetTxTimeout(std::int32_t* TxTimeOut);
    // In: the room of BaudRates in entries; out: the number written.
    std::int32_t GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates);
    std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray);
    std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                              std::int32_t Capacity);
    std::int32_t GetNetworkDevices(std::int32_t MaxNumDevices, std::int32_t* NumDevices, std::uint32_t* deviceList);
    std::int32_t InitializeComPortByID(std::uint32_t id);
    std::int32_t CloseComPort();
    std::int32_t InitializeComPort();
    std::int32_t PurgeTxQueue();
    std::int32_t PurgeRxQueue();

private:
    std::shared_ptr<CCommunicationInterface> Current() const;

    mutable std::mutex lock_;  // guards the two fields below, never held across a transport call
    std::int32_t currentType_;
    std::shared_ptr<CCommunicationInterface> transport_;
    const std::vector<std::int32_t> supportedTypes_;
};

// A new selector holding an unopened RS-232 transport; null when it cannot
// be made.
std::unique_ptr<CInterfaceSelector> CreateInterfaceSelector();

// Each passes its arguments to the selector's operation of the same role and
// returns its result; a null selector answers INTERFACE_NOT_SELECTED.
std::int32_t GetLinkDriveAddress(CInterfaceSelector* link, std::int32_t* Address);
std::int32_t SetLinkDriveAddress(CInterfaceSelector* link, std::int32_t Address);
std::int32_t WriteLinkRawBytes(CInterfaceSelector* link, std::int32_t MessageSize, const std::uint8_t* Message);
std::int32_t ReadLinkRawBytes(CInterfaceSelector* link, std::int32_t MaxMessageSize, std::int32_t* MessageSize,
                              std::uint8_t* Message);
std::int32_t GetLinkInterfaceType(CInterfaceSelector* link, std::int32_t* type);
std::int32_t SetLinkInterfaceType(CInterfaceSelector* link, std::int32_t type);
std::int32_t CloseLinkPort(CInterfaceSelector* link);
std::int32_t GetLinkBaudRate(CInterfaceSelector* link, std::int32_t* BaudRate);
std::int32_t GetLinkComPort(CInterfaceSelector* link, std::string* ComPort);
std::int32_t SetLinkBaudRate(CInterfaceSelector* link, std::int32_t BaudRate);
std::int32_t OpenLinkPort(CInterfaceSelector* link);
std::int32_t SetLinkComPort(CInterfaceSelector* link, const std::string& ComPort);
std::int32_t SetLinkRxTimeOut(CInterfaceSelector* link, std::int32_t TimeOut);
std::int32_t ReadLinkReply(CInterfaceSelector* link, std::int32_t BytesToRead, std::int32_t* BtyeRead,
                           std::uint8_t* ByteArray, std::int32_t Capacity);
std::int32_t SendLinkMessage(CInterfaceSelector* link, std::int32_t ArraySize, const std::uint8_t* ByteArray);
std::int32_t PurgeLinkTxQueue(CInterfaceSelector* link);
std::int32_t PurgeLinkRxQueue(CInterfaceSelector* link);
std::int32_t GetLinkNetworkDevices(CInterfaceSelector* link, std::int32_t MaxNumDevices, std::int32_t* NumDevices,
                                   std::uint32_t* deviceList);
std::int32_t OpenLinkPortById(CInterfaceSelector* link, std::uint32_t id);
