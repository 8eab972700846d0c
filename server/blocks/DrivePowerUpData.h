#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// What the drive does when it powers up (structure index 0x2A, "Drive
// Parameters Section"): the start-up sequence control word of option bits
// (bit 0 enable the bridge, bit 1 commanded disable at start-up, bit 2
// phase detection at power-up) and the phase-detection configuration.
// From feature level 48 the single bits have ids of their own, which come
// with the layouts; the values are declared, without a layout yet: no id
// has a drive address.
class CDrivePowerUpData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402A0000;

    CDrivePowerUpData();

    uint32_t startUpSequenceControl = 1;  // 0x2A0000, Start_Up_Sequence_Control
    uint32_t unaddressedWord = 0;         // no id
    uint32_t startUpPhaseDetectConfig = 0;  // 0x2A0001, Start_Up_PhaseDetect_Config
};
