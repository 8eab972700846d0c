#pragma once
// Records of the drive simulator's API.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace drivesim {

// Drive status codes (low four bits of the third answer byte).
inline constexpr std::uint8_t kStatusSuccess = 1;
inline constexpr std::uint8_t kStatusUnknownOperation = 2;
inline constexpr std::uint8_t kStatusUnknownIndex = 3;
inline constexpr std::uint8_t kStatusDataChecksum = 4;
// A block the drive has, asked for more than it holds, or written when the
// host may only read it.
inline constexpr std::uint8_t kStatusRefused = 5;
// Not a status: what a command handler (DriveSimulator::SetCommandHandler)
// answers when the drive takes the write and sends nothing back.
inline constexpr std::uint8_t kNoAnswer = 0xFF;

// Message operations the simulator answers out of the box.
inline constexpr std::uint8_t kOperationRead = 1;
inline constexpr std::uint8_t kOperationWrite = 2;

inline constexpr std::uint8_t kDefaultDriveAddress = 0x3F;

enum class FaultKind {
    NoReply,        // the request is taken and never answered
    ShortReply,     // the answer frame loses its last `value` bytes (1 when 0)
    LateReply,      // the answer comes `value` ms late
    BadHeaderCrc,   // the answer's header checksum is wrong
    BadDataCrc,     // the answer's data checksum is wrong (header checksum when it has no data)
    WrongSize,      // a well-formed answer with `value` data bytes more (negative: fewer)
    StaleSequence,  // the answer carries the previous sequence number
    Status,         // the answer carries status `value`
    StaleFirst,     // `value` copies of the answer with the previous sequence number go first
    IgnoreWrite,    // a write is answered with success, but the block keeps its old image
    Disconnect,     // the request is taken and the drive hangs up its side of the pty instead of answering
};

// One fault, applied to the next request whose header checksum is good;
// with `index` (and `operation`) set, to the next such request for that
// serial index (and operation) only: other requests pass it by and it stays
// queued.
struct Fault {
    FaultKind kind;
    std::int32_t value = 0;
    std::optional<std::uint16_t> index = std::nullopt;
    std::optional<std::uint8_t> operation = std::nullopt;

    bool AppliesTo(std::uint16_t requestIndex, std::uint8_t requestOperation) const
    {
        return (!index || *index == requestIndex) && (!operation || *operation == requestOperation);
    }
};

struct SimulatorOptions {
    bool rs485Echo = false;       // a pty echoes every byte it receives, as a two-wire line does
    std::int32_t paceBaud = 0;    // bytes take 10 bits each at this rate; 0: full speed
    bool serviceVariant = false;  // frame checksums in the service variant
};

// One request as the drive reads it: the five header bytes without the
// sequence bits, and the data.
struct Request {
    std::uint8_t address = 0;
    std::uint8_t operation = 0;
    std::uint16_t index = 0;  // message bytes 2 (low) and 3 (high)
    std::uint8_t words = 0;
    std::vector<std::uint8_t> data;
};

// What the drive answers; `reply` false sends nothing.
struct Answer {
    bool reply = true;
    std::uint8_t status = kStatusSuccess;
    std::vector<std::uint8_t> data;
};

// One request as the drive took it, and when its first byte arrived.
struct JournalEntry {
    Request request;
    std::chrono::steady_clock::time_point firstByte;
};

struct SimulatorStats {
    std::uint64_t requests = 0;         // frames with a good header checksum
    std::uint64_t headerCrcErrors = 0;  // frames dropped for their header checksum
    std::uint64_t dataCrcErrors = 0;    // requests answered with kStatusDataChecksum
    std::uint64_t answers = 0;          // answer frames sent
    std::uint64_t unanswered = 0;       // requests the drive chose not to answer
};

}  // namespace drivesim
