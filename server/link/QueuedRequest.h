#pragma once
// One waiting request of the communication manager's queue: a plain value,
// copied into and out of the queue.

#include <cstdint>

struct QueuedRequest {
    // Operations of a request.
    static constexpr std::uint8_t kWrite = 0;
    static constexpr std::uint8_t kRead = 1;

    bool verified = false;      // carries a ticket; its final status is recorded
    bool noReadBack = false;    // a successful write is not read back
    bool unpackOption = false;  // handed with the received data to the store's unpacking
    std::uint32_t id = 0;       // parameter code without the request option bits 25 to 29
    std::uint8_t operation = kWrite;
    std::uint32_t ticket = 0;  // 0 unless verified
};
