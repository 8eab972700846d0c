#pragma once
// A serial port whose received bytes come from a fuzz input. Linked in place
// of platform/serial/SerialPort.cpp: the transport under test is compiled
// against the real header and reads what the feed holds, at once and
// without a device.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

struct SerialFeed {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    // The read call (counted from 1) that reports a device error; 0: none.
    unsigned failingRead = 0;
    unsigned reads = 0;
    // Every byte written to the port, in order.
    std::vector<std::uint8_t> written;
};

// The feed the fake port reads from; reset it for each input.
SerialFeed& Feed();

}  // namespace fuzz
