#pragma once

#include <cstdint>

namespace qvx_drive {

// One scope signal as the drive offers it: its number, its width in words
// (1 or 2), the unit-registry dimension of its values and whether the drive
// has it. Captures, trace channels and the trigger refer to entries.
struct SignalEntry {
    int32_t signalNumber = 0;
    int32_t width = 0;
    int32_t dimensionId = 0;
    uint8_t enabled = 0;

    bool Equals(const SignalEntry& other) const
    {
        return signalNumber == other.signalNumber && width == other.width && dimensionId == other.dimensionId &&
               enabled == other.enabled;
    }
};

}  // namespace qvx_drive
