#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live states of the digital outputs (structure index 0x17, object
// 0x2024): one read-only word, bit n for output n + 1. A reading, so it
// has no project text.
class CDigitalOutputValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40170000;

    CDigitalOutputValue();

    uint32_t states = 0x8000;  // 0x170000
};
