#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// What the drive does when it powers up (structure index 0x2A, object
// 0x2008, "Drive Parameters Section"): the start-up sequence control word of
// option bits (bit 0 enable the bridge, bit 1 commanded disable at start-up,
// bit 2 phase detection at power-up, bits 3 and 4 further start-up options)
// and, from feature level 14, the phase-detection configuration. Below
// level 48 code 0x2A0000 is the whole word; from 48 it is bit 0, 0x2A0002
// the whole word and 0x2A0003 to 0x2A0006 bits 1 to 4, all travelling as
// one field. A bit code the applied layout lacks is refused.
class CDrivePowerUpData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402A0000;

    CDrivePowerUpData();

    uint32_t startUpSequenceControl = 1;    // 0x2A0000, 0x2A0002 to 0x2A0006, Start_Up_Sequence_Control
    uint32_t unaddressedWord = 0;           // no id
    uint32_t startUpPhaseDetectConfig = 0;  // 0x2A0001, Start_Up_PhaseDetect_Config
};
