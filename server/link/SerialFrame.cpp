/*
 * Turns a message into a serial frame and back. The first five message bytes travel in an
 * eight-byte header with its own checksum; further bytes follow with a second one. Build and
 * CheckAnswer test no lengths or pointers, so these must have passed CanFrame or AnswerFits
 * before.
 */
#include "server/link/SerialFrame.h"

#include <cstring>

#include "interfaces/PellixTypes.h"

bool CSerialFrame::CanFrame(const std::uint8_t* message, std::int32_t length)
{
    return message != nullptr && length >= kMinMessageLength && length <= kMaxMessageLength;
}

bool CSerialFrame::AnswerFits(std::int32_t expected, const std::uint8_t* buffer, std::int32_t capacity)
{
    return buffer != nullptr && expected >= kMinMessageLength && expected <= kMaxMessageLength && expected <= capacity;
}

std::int32_t CSerialFrame::FrameLength(std::int32_t messageLength)
{
    // Start byte and header checksum add 3, a data checksum 2 more: 5 message bytes make a frame
    // of 8, 9 make one of 14.
    return messageLength > kMinMessageLength ? messageLength + 5 : messageLength + 3;
}

std::uint8_t CSerialFrame::NextSequence(std::uint8_t sequence)
{
    return static_cast<std::uint8_t>((sequence + 4) & kSequenceMask);
}

std::int32_t CSerialFrame::Build(const CCRC& crc, const std::uint8_t* message, std::int32_t length,
                                 std::uint8_t sequence, std::uint8_t* frame)
{
    frame[0] = kStartByte;
    frame[1] = message[0];
    // The sequence is added into the message's second byte, so the bits of kSequenceMask must be
    // clear there for CheckAnswer's comparison to work.
    frame[2] = static_cast<std::uint8_t>(message[1] + sequence);
    frame[3] = message[2];
    frame[4] = message[3];
    frame[5] = message[4];
    const std::uint16_t headerCrc = crc.Compute(frame, 6);
    // High byte first, the order that lets a check over bytes plus checksum come out as 0.
    frame[6] = static_cast<std::uint8_t>(headerCrc >> 8);
    frame[7] = static_cast<std::uint8_t>(headerCrc);
    if (length <= kMinMessageLength)
        return kHeaderFrameLength;
    const std::int32_t dataLength = length - kMinMessageLength;
    std::memcpy(frame + kHeaderFrameLength, message + kMinMessageLength, static_cast<std::size_t>(dataLength));
    const std::uint16_t dataCrc = crc.Compute(frame + kHeaderFrameLength, dataLength);
    frame[kHeaderFrameLength + dataLength] = static_cast<std::uint8_t>(dataCrc >> 8);
    frame[kHeaderFrameLength + dataLength + 1] = static_cast<std::uint8_t>(dataCrc);
    return kHeaderFrameLength + dataLength + 2;
}

std::int32_t CSerialFrame::CheckAnswer(const CCRC& crc, const std::uint8_t* frame, std::int32_t frameLength,
                                       std::uint8_t sequence, std::uint8_t* message)
{
    if (crc.Compute(frame, kHeaderFrameLength) != 0)
        return MESSAGE_CRC_FAILED;
    if (frameLength > kHeaderFrameLength &&
        crc.Compute(frame + kHeaderFrameLength, frameLength - kHeaderFrameLength) != 0)
        return MESSAGE_CRC_FAILED;
    std::memcpy(message, frame + 1, kMinMessageLength);
    if (frameLength > kHeaderFrameLength)
        std::memcpy(message + kMinMessageLength, frame + kHeaderFrameLength,
                    static_cast<std::size_t>(frameLength - kHeaderFrameLength - 2));
    // Compared last, so MAX_INTERFACE_ERROR means an intact frame with another sequence number;
    // message has already been overwritten by then.
    if ((frame[2] & kSequenceMask) != (sequence & kSequenceMask))
        return MAX_INTERFACE_ERROR;
    return INTERFACE_OK;
}

bool CSerialFrame::TakeStatusAnswer(const CCRC& crc, const std::uint8_t* frame, std::int32_t length,
                                    std::uint8_t sequence, std::uint8_t* message)
{
    constexpr std::uint8_t kStatusMask = 0x0F;
    constexpr std::uint8_t kSuccess = 1;
    // Takes only a bare header whose low four bits of frame[3] differ from 1: 0x21 counts as
    // success and is refused here.
    if (length != kHeaderFrameLength || frame[0] != kStartByte || frame[1] != kAnswerAddress || frame[5] != 0 ||
        (frame[3] & kStatusMask) == kSuccess)
        return false;
    // Decoded into a local copy because CheckAnswer writes its output even on a sequence mismatch;
    // the caller's message changes only when this returns true.
    std::uint8_t header[kMinMessageLength] = {};
    if (CheckAnswer(crc, frame, length, sequence, header) != INTERFACE_OK)
        return false;
    std::memcpy(message, header, kMinMessageLength);
    return true;
}
