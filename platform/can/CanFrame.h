#pragma once
// One CAN frame as the layer passes it between a backend and a handle.

#include <array>
#include <cstdint>

namespace qvx::can {

struct CanFrame {
    std::uint32_t id = 0;
    std::uint8_t dlc = 0;  // 0 to 8
    std::uint32_t flags = 0;
    std::array<std::uint8_t, 8> data{};
    std::uint32_t time = 0;  // milliseconds of the process's steady clock when it arrived
};

}  // namespace qvx::can
