#pragma once

// How the amplifier enable block reaches the request queue. Every control
// word that the block queues for the drive is followed by exactly one write
// request of a control-word id, so that each queued word leaves with its own
// message and the queue of words never runs ahead of the requests. The
// session implements it over its communication manager; the block calls it
// after it has released its own lock.

#include <cstdint>

class IControlWordRequests {
public:
    virtual ~IControlWordRequests() = default;

    // Queues one write of `code`: an id of the amplifier enable block with
    // the option bits of CCommunicationManager (front of queue, no merge).
    // With `verified` the write is checked and the result is its ticket;
    // otherwise any result but 0 means queued. 0: the request was refused
    // (no drive connected).
    virtual uint32_t QueueControlWordWrite(uint32_t code, bool verified) = 0;
};
