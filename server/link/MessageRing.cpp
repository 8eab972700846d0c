/*
 * Appends until the vector holds capacity entries, then overwrites in place at next, which thereby
 * marks the oldest entry; reading back starts there and wraps.
 */
#include "server/link/MessageRing.h"

void AddToMessageRing(double time, std::int32_t count, MessageRing& ring, const std::uint8_t* bytes,
                      std::size_t maskFrom)
{
    if (count <= 0 || ring.capacity <= 0)
        return;
    MessageRingEntry entry{{bytes, bytes + count}, time, maskFrom};
    if (ring.entries.size() < static_cast<std::size_t>(ring.capacity)) {
        ring.entries.push_back(std::move(entry));
        return;
    }
    if (ring.next < 0 || ring.next >= static_cast<std::int32_t>(ring.entries.size()))
        ring.next = 0;
    ring.entries[static_cast<std::size_t>(ring.next)] = std::move(entry);
    // With capacity 3, the fourth entry lands in slot 0 and next becomes 1, the oldest one left.
    ring.next = (ring.next + 1) % ring.capacity;
}

void CopyMessageRingInOrder(const MessageRing& ring, std::vector<MessageRingEntry>& out)
{
    out.clear();
    const std::size_t size = ring.entries.size();
    const bool full = size >= static_cast<std::size_t>(ring.capacity);
    // Until the ring is full, or while next is 0, storage order is already age order.
    if (!full || ring.next <= 0 || static_cast<std::size_t>(ring.next) >= size) {
        out = ring.entries;
        return;
    }
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(ring.entries[(static_cast<std::size_t>(ring.next) + i) % size]);
}
