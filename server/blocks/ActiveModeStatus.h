#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's active mode (structure index 0x71), read-only: four status
// words whose bit fields the session unpacks into an ActiveDriveMode record.
// Firmware before feature level 48 has no such block.
class CActiveModeStatus : public CParameterData {
public:
    CActiveModeStatus();

    // Word 1: loop configuration (bit 0), control loop configuration (1-3),
    // command profiler (4-7), source modifier (8-12), loop offset source (13-14).
    uint32_t activeModeWord = 0;
    // Word 2: command source control.
    uint32_t commandSourceWord = 0;
    // Word 3: active mode status (from level 50).
    uint32_t activeModeStatusWord = 0;
    // Word 4: parameter sets, each bit inverted (from level 50).
    uint32_t parameterSetWord = 0;
};
