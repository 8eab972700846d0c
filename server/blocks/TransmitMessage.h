#pragma once

#include <cstdint>
#include <utility>

#include "server/params/ParameterData.h"

// A raw message exchanged with the drive (structure index 0x61): the bytes
// of one outgoing message, replaced by the reply after a read, and the
// length of the reply to wait for.
class CTransmitMessage : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40610000;

    CTransmitMessage();

    ByteList GetMessageBytes() const { return messageBytes; }
    void SetMessageBytes(ByteList bytes) { messageBytes = std::move(bytes); }
    // The stored length, or when it is -1 the message's third byte (0 for a
    // message shorter than three bytes).
    int32_t GetExpectedReplyLength() const;

    ByteList messageBytes;  // 0x610000
    int32_t expectedReplyLength = -1;
};
