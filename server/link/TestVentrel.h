#pragma once
// Comm gateway transport: frames and checks messages like the serial
// transport, but the frames pass through memory. A framed send leaves the
// request frame pending; an outside program fetches it with ReadMessage,
// carries it to the drive by its own means and hands the answer frame back
// with WriteMessage, which the framed receive waits for.
//
// The gateway is usable as soon as it is made. CloseComPort drops what
// waits in both directions and refuses framed traffic (and answers) until
// InitializeComPort, as a closed serial port does.
//
// The outside program's calls arrive on another thread while the
// communication thread waits; the waits release the transport's lock and
// are woken by a condition variable.

#include <array>
#include <condition_variable>
#include <cstdint>

#include "server/crc/CRC.h"
#include "server/link/CommunicationInterface.h"
#include "server/link/SerialFrame.h"

class CTestVentrel : public CCommunicationInterface {
public:
    // Longest answer frame the outside program may deliver.
    static constexpr std::int32_t kMaxAnswerLength = 521;

    CTestVentrel();
    ~CTestVentrel() override;

    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message) override;
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message) override;
    std::int32_t CloseComPort() override;
    std::int32_t InitializeComPort() override;
    std::int32_t GetRxTimeOut(std::int32_t* TimeOut) override;
    std::int32_t SetRxTimeOut(std::int32_t TimeOut) override;
    std::int32_t SetTxTimeOut(std::int32_t TxTimeOut) override;
    std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray) override;
    std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                              std::int32_t Capacity) override;

private:
    // Request and answer have buffers of their own, so that a late answer
    // never overwrites a request that waits to be fetched.
    std::array<std::uint8_t, CSerialFrame::kMaxFrameLength> request_{};
    std::array<std::uint8_t, kMaxAnswerLength> answer_{};
    std::int32_t answerLength_ = 0;
    std::int32_t pendingLength_ = 0;
    CCRC crc_;
    std::uint8_t sequence_ = 0;
    // Usable when made; closed by CloseComPort until InitializeComPort.
    bool closed_ = false;
    std::condition_variable changed_;
};
