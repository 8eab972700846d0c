#pragma once

#include <cstddef>
#include <cstdint>

namespace qvx_sam {

// CRC-16 with polynomial 0x1021, initial value 0, no reflection, no final
// XOR (the XMODEM variant); "123456789" gives 0x31C3.
uint16_t Crc16(const uint8_t* bytes, std::size_t length);

}  // namespace qvx_sam
