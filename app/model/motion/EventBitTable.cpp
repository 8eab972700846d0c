/*
 * Maps mask bits to drive event codes and back through one table, where the position is the bit:
 * code 52 is bit 2, and bit 11 is refused with the output left untouched.
 */
#include "app/model/motion/EventBitTable.h"

#include <array>

namespace qvx_drive {

namespace {

constexpr std::array<uint32_t, kEventBitCount> kEventCodes = {80, 96, 52, 3, 4, 16, 17, 22, 40, 41, 42};

}  // namespace

bool EventCodeAt(uint32_t bit, uint32_t& code)
{
    if (bit >= kEventCodes.size())
        return false;
    code = kEventCodes[bit];
    return true;
}

bool EventIndexOf(uint32_t code, uint32_t& bit)
{
    for (uint32_t i = 0; i < kEventCodes.size(); ++i) {
        if (kEventCodes[i] == code) {
            bit = i;
            return true;
        }
    }
    return false;
}

}  // namespace qvx_drive
