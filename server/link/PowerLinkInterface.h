/*
 * Lets code written against CCommunicationInterface hold this type like a transport that works:
 * sending and receiving fail with a status instead of blocking.
 */
#pragma once
// Placeholder for the Powerlink interface type: it reaches nothing. Message
// exchange answers FUNCTION_NOT_AVAILABLE rather than feigning success.

#include "server/link/CommunicationInterface.h"

// The time-outs and the lock taken to read them come from the base class; this class adds no
// state.
class CPowerLinkInterface : public CCommunicationInterface {
public:
    CPowerLinkInterface();
    ~CPowerLinkInterface() override;

    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message) override;
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message) override;
    std::int32_t GetBaudRate(std::int32_t* BaudRate) override;
    std::int32_t GetRxTimeOut(std::int32_t* TimeOut) override;
    std::int32_t GetTxTimeout(std::int32_t* TxTimeOut) override;
    std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray) override;
    // BtyeRead must point to a value even though nothing is read.
    std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                              std::int32_t Capacity) override;
};
