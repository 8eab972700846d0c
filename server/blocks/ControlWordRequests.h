#pragma once

// How the amplifier enable block reaches the request queue. Every control
// word that the block queues for the drive is followed by exactly one write
// request of a control-word id, so that each queued word leaves with its own
// message and the queue of words never runs ahead of the requests. The
// session implements it over its communication manager; the block calls it
// after it has released its own lock.

#include <cstdint>

// Request option bits of a parameter code (the low 24 bits are the id).
inline constexpr uint32_t kRequestAtFront = 1u << 25;   // goes before every waiting request
inline constexpr uint32_t kRequestUnmerged = 1u << 28;  // never stands in for an equal waiting request

class IControlWordRequests {
public:
    virtual ~IControlWordRequests() = default;

    // Queues one write of `code` (an id of the amplifier enable block with
    // option bits). With `verified` the write is checked and the result is its
    // ticket. Any other result that is not 0 means queued; 0 means the request
    // was refused (no drive connected).
    virtual uint32_t QueueControlWordWrite(uint32_t code, bool verified) = 0;
};
