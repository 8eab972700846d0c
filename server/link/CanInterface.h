#pragma once
// Transport for a CAN bus: the drive is a CANopen node. A drive message is
// not framed: SendByteArray turns it into an SDO download (or, for the
// network-management and raw indexes, into one raw frame), and
// GetByteArray performs a whole SDO upload, taking the node, index and
// sub-index from the first five bytes of its buffer. WriteMessage and
// ReadMessage exchange single frames.
//
// Message layout (length L): bytes 0-1 the node field, little-endian (node
// id in bits 0-14, bit 15 a raw frame); bytes 2-3 the object index (for a
// raw frame byte 2 is its length and byte 3 its first data byte); byte 4 the
// sub-index; then L - 5 data bytes.
//
// No operation reads past the message it is given or writes past the room
// the caller gave. Every operation holds the transport's lock, so a raw
// frame from a caller's thread never interleaves with an SDO transfer.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/can/CanLib.h"
#include "server/link/CommunicationInterface.h"

class CCanInterface : public CCommunicationInterface {
public:
    CCanInterface();
    ~CCanInterface() override;

    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message) override;
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message) override;
    std::int32_t CloseComPort() override;
    std::int32_t GetSupportedBaudRates(std::int32_t* NumberOfBaudRates, std::int32_t* BaudRates) override;
    std::int32_t GetComPort(std::string* ComPort) override;
    std::int32_t GetBaudRate(std::int32_t* BaudRate) override;
    std::int32_t SetBaudRate(std::int32_t BaudRate) override;
    std::int32_t InitializeComPort() override;
    std::int32_t SetComPort(const std::string& ComPort) override;
    std::int32_t GetRxTimeOut(std::int32_t* TimeOut) override;
    std::int32_t SetRxTimeOut(std::int32_t TimeOut) override;
    std::int32_t GetTxTimeout(std::int32_t* TxTimeOut) override;
    std::int32_t SetTxTimeOut(std::int32_t TxTimeOut) override;
    std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray) override;
    std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                              std::int32_t Capacity) override;

    // The bus-parameter constant of a rate.
    static std::int32_t BusParameterOf(std::int32_t rate);

private:
    std::int32_t OpenChannel();
    void CloseChannel();
    std::int32_t SendRawFrame(std::int32_t L, const std::uint8_t* message, std::uint32_t node, std::uint32_t index);
    std::int32_t Download(std::int32_t L, const std::uint8_t* message, std::uint32_t node, std::uint32_t index,
                          std::uint8_t subIndex);
    // Writes a request to 0x600 + node and reads the answer on 0x580 + node.
    bool WriteRequest(std::uint32_t node, const std::uint8_t* request);
    bool ReadAnswer(std::uint32_t node, std::uint8_t* answer, std::uint32_t* dlc);
    // Reads answers until one belongs to the exchange: an answer of the same
    // object whose command is `command` (under `mask`), or that object's
    // abort. An answer of an exchange given up earlier (it came after its
    // time-out) is passed over.
    bool ReadAnswerTo(std::uint32_t node, const std::uint8_t* request, std::uint8_t command, std::uint8_t mask,
                      bool sameObject, std::uint8_t* answer, std::uint32_t* dlc);
    // Drops every answer of the node still queued: none belongs to a transfer
    // that starts now.
    void DropAnswers(std::uint32_t node);
    void LogFailure(std::FILE* log, const char* text, std::int32_t status);

    canHandle handle_ = -1;
    bool open_ = false;  // the channel behind handle_ has not been closed
};
