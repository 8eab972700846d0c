#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The CANopen settings (structure index 0x47, "CanOpen Mode Of Operation"):
// the CiA 402 targets and mode of operation, the CiA 301 node-guarding
// settings, the interpolation cycle period and a vendor options word. Its
// layouts follow the family levels of the firmware feature table. Every
// member is a 32-bit word; the ids 0x47000B and 0x47000C name one word.
class CCanOpenParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40470000;
    static constexpr uint32_t kNodeIdId = 0x470007;
    static constexpr uint32_t kControlWordId = 0x470003;
    static constexpr uint32_t kModeOfOperationId = 0x470006;

    CCanOpenParameters();

    int32_t targetPosition = 0;         // 0x470000, object 0x607A
    int32_t targetVelocity = 0;         // 0x470001, object 0x60FF
    int32_t targetTorque = 0;           // 0x470002, object 0x6071
    int32_t torqueActualValue = 0;      // 0x47000F, object 0x6077
    uint32_t controlWord = 0;           // 0x470003, object 0x6040
    uint32_t serialWord5 = 0;           // 0x470004, serial links only
    uint32_t serialWord6 = 0;           // 0x470005, serial links only
    uint32_t modeOfOperation = 0;       // 0x470006, object 0x6060 (a signed byte's bits)
    uint32_t nodeId = 1;                // 0x470007, object 0x100B
    uint32_t guardTime = 0;             // 0x470008, object 0x100C
    uint32_t lifeTimeFactor = 0;        // 0x470009, object 0x100D
    uint32_t vendorObject2111 = 0;      // 0x47000A, object 0x2111
    uint32_t canOptions = 0;            // 0x47000B and 0x47000C, Can_Options
    uint32_t cyclicPeriodMantissa = 2;  // 0x47000D, object 0x60C2 sub-index 1
    int32_t cyclicPeriodExponent = -3;  // 0x47000E, object 0x60C2 sub-index 2
};
