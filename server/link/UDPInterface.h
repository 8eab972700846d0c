#pragma once
// Transport for Ethernet: one UDP datagram per drive message each way, to
// port 4168 of the drive, the message behind one leading byte; the answer
// datagram carries the answer message behind one leading byte too. No
// framing, sequence or checksum of its own.
//
// The drive's IPv4 address is the port text's leading decimal digits read
// as one 32-bit number (first octet in the highest byte). Until a non-zero
// address is set, nothing is sent.
//
// Only datagrams from the drive's address are taken as answers; others are
// dropped while the receive waits. A datagram longer than the expected
// answer is refused (READ_MESSAGE_FAILED), never cut short.
//
// The socket is made at construction; CloseComPort closes it and
// InitializeComPort makes a new one.

#include <chrono>
#include <cstdint>
#include <string>

#include "server/link/CommunicationInterface.h"

class CUDPInterface : public CCommunicationInterface {
public:
    static constexpr std::uint16_t kDrivePort = 4168;
    // Longest message a datagram carries, and the datagram's room.
    static constexpr std::int32_t kMaxMessageLength = 650;
    static constexpr std::int32_t kDatagramRoom = kMaxMessageLength + 2;
    // How long the purge waits for one more datagram before it ends.
    static constexpr std::chrono::milliseconds kPurgePause{10};
    static constexpr int kMaxPurged = 300;

    CUDPInterface();
    ~CUDPInterface() override;

    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message) override;
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message) override;
    std::int32_t CloseComPort() override;
    std::int32_t GetComPort(std::string* ComPort) override;
    std::int32_t GetBaudRate(std::int32_t* BaudRate) override;
    std::int32_t InitializeComPort() override;
    std::int32_t SetComPort(const std::string& ComPort) override;
    std::int32_t GetRxTimeOut(std::int32_t* TimeOut) override;
    std::int32_t SetRxTimeOut(std::int32_t TimeOut) override;
    std::int32_t GetTxTimeout(std::int32_t* TxTimeOut) override;
    std::int32_t SetTxTimeOut(std::int32_t TxTimeOut) override;
    std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray) override;
    std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                              std::int32_t Capacity) override;
    std::int32_t PurgeRxQueue() override;

    // The drive's address as last set (0: none).
    std::uint32_t PeerAddress() const;

private:
    struct Wait {
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
    };
    static Wait FromMillis(std::int32_t ms);
    static std::int32_t ToMillis(const Wait& wait);
    static std::chrono::microseconds Duration(const Wait& wait);

    void OpenSocket();
    void CloseSocket();

    int socket_ = -1;
    std::uint32_t peer_ = 0;
    Wait receiveWait_;
    Wait sendWait_;
};
