#pragma once
// The drive's own frame checksum: CRC-16 with polynomial 0x1021, initial
// value 0, computed bit by bit. In service mode one byte value of the
// per-byte step uses the guard value agreed with the server instead of the
// polynomial's result.

#include <cstddef>
#include <cstdint>

namespace drivesim {

class SimCrc {
public:
    explicit SimCrc(bool serviceVariant = false) : serviceVariant_(serviceVariant) {}

    std::uint16_t operator()(const std::uint8_t* data, std::size_t size) const;

private:
    bool serviceVariant_;
};

}  // namespace drivesim
