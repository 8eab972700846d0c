/*
 * Computes the checksum bit by bit, highest bit first, without a lookup table; a length of 0
 * returns 0.
 */
#include "app/model/motion/Crc16.h"

namespace qvx_sam {

uint16_t Crc16(const uint8_t* bytes, std::size_t length)
{
    uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        // A single byte 0x01 gives 0x0100, reaches 0x8000 after seven shifts, and the eighth
        // leaves 0x1021.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

}  // namespace qvx_sam
