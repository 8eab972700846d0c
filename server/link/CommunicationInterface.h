#pragma once
// The transport interface: every byte the server exchanges with a drive
// passes through one object of a class derived from this one. Every
// operation returns a PELLIX_INTERFACE_ERRORS code as a signed 32-bit value;
// operations a transport does not implement answer INTERFACE_OK and do
// nothing. Every output buffer comes with its capacity.
//
// Transports are called from the communication thread and from callers'
// threads; each one serialises its operations with its own lock, so two
// calls never interleave a frame.
//
// A port is opened only when asked: InitializeComPort, InitializeComPortByID,
// and a SetComPort or SetBaudRate that changes the setting. A send or
// receive on a closed port answers NO_COMM_PORT_INITIALIZED and opens
// nothing, so that a port closed on request stays closed and unlocked.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"

class CCommunicationInterface {
public:
    // Leading message bytes that form the frame header.
    static constexpr std::int32_t kHeaderLength = 5;
    // The device went away while open (a hang-up: an adapter pulled out, the
    // far end of the line closed). The transport has closed it; only an
    // explicit open brings it back. Beyond the codes of
    // PELLIX_INTERFACE_ERRORS, so that no caller takes it for a silent drive.
    static constexpr std::int32_t kPortLost = MAX_INTERFACE_ERROR + 1;

    CCommunicationInterface();
    CCommunicationInterface(const CCommunicationInterface&) = delete;
    CCommunicationInterface& operator=(const CCommunicationInterface&) = delete;
    virtual ~CCommunicationInterface();

    virtual std::int32_t GetDriveAddress(std::int32_t* Address);
    virtual std::int32_t SetDriveAddress(std::int32_t Address);
    // Raw bytes without framing.
    virtual std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message);
    // Raw bytes without framing; at most MaxMessageSize bytes are written.
    virtual std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message);
    virtual std::int32_t CloseComPort();
    // In: the room of BaudRates in entries; out: the number written.
    virtual std::int32_t GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates);
    virtual std::int32_t GetComPort(std::string* ComPort);
    virtual std::int32_t PurgeTxQueue();
    virtual std::int32_t GetBaudRate(std::int32_t* BaudRate);
    virtual std::int32_t SetBaudRate(std::int32_t BaudRate);
    virtual std::int32_t InitializeComPort();
    virtual std::int32_t SetComPort(const std::string& ComPort);
    virtual std::int32_t GetRxTimeOut(std::int32_t* TimeOut);
    virtual std::int32_t SetRxTimeOut(std::int32_t TimeOut);
    virtual std::int32_t GetTxTimeout(std::int32_t* TxTimeOut);
    virtual std::int32_t SetTxTimeOut(std::int32_t TxTimeOut);
    // Frames one drive message (header and data) and sends it.
    virtual std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray);
    // Receives the answer of BytesToRead message bytes into ByteArray, which
    // holds Capacity bytes; an answer that cannot fit is refused with
    // RX_MESSAGE_WRONG_SIZE.
    virtual std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                      std::int32_t Capacity);
    virtual std::int32_t PurgeRxQueue();
    virtual std::int32_t GetNetworkDevices(std::int32_t MaxNumDevices, std::int32_t* NumDevices,
                                           std::uint32_t* deviceList);
    virtual std::int32_t InitializeComPortByID(std::uint32_t id);

protected:
    // Copies `rates` into the caller's array as far as its room allows.
    static std::int32_t CopyRates(const std::vector<std::int32_t>& rates, std::int32_t* count, std::int32_t* out);

    // Guards every field below and the derived transport's own state.
    mutable std::mutex lock_;

    std::int32_t baudRate_ = 0;
    std::vector<std::int32_t> supportedRates_;
    std::int32_t txTimeOut_ = 0;
    std::int32_t rxTimeOut_ = 0;
    std::string portName_;
    std::int32_t driveAddress_ = 0;
    std::int32_t headerLength_ = kHeaderLength;
};
