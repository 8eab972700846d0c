#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live states of the digital inputs (structure index 0x16, object
// 0x2023): one read-only word, bit n for input n + 1. A reading, so it
// has no project text.
class CDigitalInputValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40160000;

    CDigitalInputValue();

    uint32_t states = 0;  // 0x160000
};
