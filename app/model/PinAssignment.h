#pragma once

#include <cstdint>

namespace qvx_drive {

// One way of wiring a digital signal: the digital inputs and outputs it
// occupies and the shared hardware function it configures.
struct PinAssignment {
    uint32_t inputMask = 0;       // bit n: digital input n (0 to 15)
    uint32_t outputMask = 0;      // bit n: digital output n
    uint32_t sharedResource = 0;  // 0: none
    uint32_t settingA = 0;        // how the shared resource is set up; 0: not stated
    uint32_t settingB = 0;        // a second way of setting it up; 0: not stated
};

// Two wirings can be used at once when they share no input and no output,
// and either use no common shared resource or agree on a stated setting of
// it (both settings A non-zero and equal, or both settings B).
bool PinAssignmentsCompatible(const PinAssignment& a, const PinAssignment& b);

}  // namespace qvx_drive
