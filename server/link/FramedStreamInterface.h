#pragma once
// The serial frame over a byte-stream port: what the RS-232/RS-485 transport
// and the USB transport share. Both put the same frame on the wire, hear the
// same echo on a two-wire line, check the answer the same way and configure
// their port with the same control block; they differ only in how a port is
// found, opened and lost, which each keeps in its own file.
//
// `Port` is the port kind: qvx::serial::SerialPort for a serial device,
// qvx::usb::Device for a USB serial adapter. Both offer the same calls
// (ReadFile, WriteFile, IsLost, PurgeComm, the control block and time-outs).

#include <cstdint>
#include <string>

#include "platform/serial/SerialPort.h"
#include "server/crc/CRC.h"
#include "server/link/CommunicationInterface.h"

template <class Port>
class CFramedStreamInterface : public CCommunicationInterface {
public:
    std::int32_t GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates) override;
    std::int32_t GetComPort(std::string* ComPort) override;
    std::int32_t PurgeTxQueue() override;
    std::int32_t PurgeRxQueue() override;
    std::int32_t GetBaudRate(std::int32_t* BaudRate) override;
    std::int32_t SetBaudRate(std::int32_t BaudRate) override;
    std::int32_t GetRxTimeOut(std::int32_t* TimeOut) override;
    std::int32_t SetRxTimeOut(std::int32_t TimeOut) override;
    std::int32_t GetTxTimeout(std::int32_t* TxTimeOut) override;
    std::int32_t SetTxTimeOut(std::int32_t TxTimeOut) override;
    std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray) override;
    std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                              std::int32_t Capacity) override;

protected:
    // The port kind's own part, called with lock_ held.
    // The open port, or null while none is open.
    virtual Port* OpenPortOrNull() = 0;
    // Closes a port whose device has gone; answers kPortLost.
    virtual std::int32_t LosePort() = 0;
    // What a new rate does while no port is open (it is already kept).
    virtual std::int32_t TakeRateWhileClosed() = 0;

    // Control block, queues and time-outs of a freshly opened port.
    std::int32_t ConfigurePort();
    std::int32_t ApplyTimeouts();

    qvx::serial::DCB dcb_;

private:
    std::int32_t Purge(std::uint32_t flags);

    CCRC crc_;
    std::uint8_t sequence_ = 0;
    // Bytes of the last frame put on the wire; 0 before the first.
    std::int32_t lastFrameLength_ = 0;
};
