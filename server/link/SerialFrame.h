#pragma once
// The serial frame that carries one drive message on RS-232/RS-485, USB and
// through the comm gateway:
//
//   A5 | msg[0] | msg[1] + sequence | msg[2..4] | header CRC (hi, lo)
//      | msg[5..L-1] | data CRC (hi, lo)            (data part only when L > 5)
//
// The sequence number sits in bits 2-5 of frame byte 2. Each checksum follows
// its bytes high byte first, so the checksum over bytes and checksum is 0.

#include <cstdint>

#include "server/crc/CRC.h"

class CSerialFrame {
public:
    static constexpr std::uint8_t kStartByte = 0xA5;
    static constexpr std::uint8_t kAnswerAddress = 0xFF;
    static constexpr std::uint8_t kSequenceMask = 0x3C;
    static constexpr std::int32_t kHeaderFrameLength = 8;
    static constexpr std::int32_t kMinMessageLength = 5;
    static constexpr std::int32_t kMaxMessageLength = 515;
    static constexpr std::int32_t kMaxFrameLength = kMaxMessageLength + 5;

    // True when `message` of `length` bytes can travel in one frame.
    static bool CanFrame(const std::uint8_t* message, std::int32_t length);

    // True when the answer of `expected` message bytes can be received into
    // `buffer` of `capacity` bytes.
    static bool AnswerFits(std::int32_t expected, const std::uint8_t* buffer, std::int32_t capacity);

    // Frame length of a message of `messageLength` bytes (at least 5).
    static std::int32_t FrameLength(std::int32_t messageLength);

    // The sequence value that follows `sequence`: 4, 8, ..., 60, 0, 4, ...
    static std::uint8_t NextSequence(std::uint8_t sequence);

    // Writes the frame of `message` into `frame` (room for FrameLength bytes)
    // and returns its length.
    static std::int32_t Build(const CCRC& crc, const std::uint8_t* message, std::int32_t length, std::uint8_t sequence,
                              std::uint8_t* frame);

    // Checks an answer frame of `frameLength` bytes: MESSAGE_CRC_FAILED when
    // a checksum is wrong (nothing written); otherwise the answer message
    // (frame bytes 1-5 and the data without checksum) goes to `message` and
    // the result is MAX_INTERFACE_ERROR when the frame answers another
    // sequence number than `sequence`, else INTERFACE_OK.
    static std::int32_t CheckAnswer(const CCRC& crc, const std::uint8_t* frame, std::int32_t frameLength,
                                    std::uint8_t sequence, std::uint8_t* message);

    // A drive that refuses a request answers with its status and no data:
    // true when the `length` bytes received are one whole, well-formed
    // answer frame of the header alone, to `sequence`, whose status is not
    // success. Its five message bytes then go to `message`.
    static bool TakeStatusAnswer(const CCRC& crc, const std::uint8_t* frame, std::int32_t length, std::uint8_t sequence,
                                 std::uint8_t* message);
};
