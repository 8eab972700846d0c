#pragma once
// The ring of recent messages: the bytes of the last messages sent and
// received with the time each was recorded, written into the log after a
// failed exchange. It keeps at most `capacity` entries; once full, each new
// entry replaces the oldest. The functions take no lock: the owner guards
// the ring.

#include <cstddef>
#include <cstdint>
#include <vector>

struct MessageRingEntry {
    std::vector<std::uint8_t> bytes;
    double time = 0.0;  // seconds
    // Bytes from this position on hold guard values and are logged masked.
    std::size_t maskFrom = static_cast<std::size_t>(-1);
};

struct MessageRing {
    std::vector<MessageRingEntry> entries;
    std::int32_t next = 0;      // slot the next entry replaces once the ring is full
    std::int32_t capacity = 0;  // 0 keeps nothing
};

// Records `count` bytes; nothing when count or the capacity is 0.
void AddToMessageRing(double time, std::int32_t count, MessageRing& ring, const std::uint8_t* bytes,
                      std::size_t maskFrom = static_cast<std::size_t>(-1));

// The entries, oldest first.
void CopyMessageRingInOrder(const MessageRing& ring, std::vector<MessageRingEntry>& out);
