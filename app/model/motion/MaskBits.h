#pragma once

#include <cstdint>

namespace qvx_drive {

// Sets bit n of a 16-bit mask; n from 16 on is ignored.
inline void SetMaskBit(uint16_t& mask, uint32_t bit)
{
    if (bit < 16)
        mask = static_cast<uint16_t>(mask | (1u << bit));
}

// The lowest set bit; false for an empty mask.
inline bool FirstMaskBit(uint16_t mask, uint32_t& bit)
{
    for (uint32_t n = 0; n < 16; ++n) {
        if (mask & (1u << n)) {
            bit = n;
            return true;
        }
    }
    return false;
}

}  // namespace qvx_drive
