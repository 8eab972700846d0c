#pragma once

#include <cstdint>

namespace qvx_drive {

// The drive events a wait or test can watch are held as bits 0 to 10 of
// its mask.
constexpr uint32_t kEventBitCount = 11;

// The drive event code of a mask bit; false above bit 10.
bool EventCodeAt(uint32_t bit, uint32_t& code);
// The mask bit of a drive event code; false for an event not in the table.
bool EventIndexOf(uint32_t code, uint32_t& bit);

}  // namespace qvx_drive
