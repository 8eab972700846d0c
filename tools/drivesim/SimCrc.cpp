/*
 * Divides a buffer byte by byte without a table, replacing one step's result in the service
 * variant.
 */
#include "tools/drivesim/SimCrc.h"

#include "server/guard/GuardValues.h"

namespace drivesim {

namespace {
namespace sim_crc {

// The polynomial division of one byte value placed in the high byte.
std::uint16_t DivideByte(std::uint8_t value)
{
    std::uint16_t r = static_cast<std::uint16_t>(value << 8);
    for (int bit = 0; bit < 8; ++bit)
        r = (r & 0x8000) ? static_cast<std::uint16_t>((r << 1) ^ 0x1021) : static_cast<std::uint16_t>(r << 1);
    return r;
}

}  // namespace sim_crc
}  // namespace

std::uint16_t SimCrc::operator()(const std::uint8_t* data, std::size_t size) const
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t top = static_cast<std::uint8_t>((crc >> 8) ^ data[i]);
        // The match is on the running high byte XORed with the data byte, so whether the swap
        // happens depends on the bytes before it too.
        const std::uint16_t folded = (serviceVariant_ && top == qvx::guard::kCrcVariantTableIndex)
                                         ? qvx::guard::kCrcVariantTableValue
                                         : sim_crc::DivideByte(top);
        // From 0, the single byte 0x01 gives 0x1021; an empty buffer leaves 0.
        crc = static_cast<std::uint16_t>((crc << 8) ^ folded);
    }
    return crc;
}

}  // namespace drivesim
