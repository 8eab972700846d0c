#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The waveform generator settings.
// Structure index 0x2E. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CWaveFormGeneratorData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402E0000;

    CWaveFormGeneratorData();
};
