#pragma once
// The drive's framing of one message: start byte, the five header bytes
// (the second one carrying the sequence bits), the header checksum and,
// when there is data, the data and its checksum; each checksum high byte
// first.

#include <array>
#include <cstdint>
#include <vector>

namespace drivesim {

std::vector<std::uint8_t> FrameMessage(const std::array<std::uint8_t, 5>& header, const std::vector<std::uint8_t>& data,
                                       bool serviceVariant = false);

}  // namespace drivesim
