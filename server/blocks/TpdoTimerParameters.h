#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The two event timers that trigger transmit PDOs (structure index 0x48,
// "TPDO Timers"): for each, a cycle time and the set of TPDOs it triggers
// (TpdoAssigned bits). Its layouts follow the family levels of the firmware
// feature table.
class CTpdoTimerParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40480000;

    CTpdoTimerParameters();

    uint32_t tpdo1CycleTime = 0;  // 0x480000, object 0x2120
    uint32_t tpdo1Assigned = 0;   // 0x480001, object 0x2121
    uint32_t tpdo2CycleTime = 0;  // 0x480002, object 0x2123
    uint32_t tpdo2Assigned = 0;   // 0x480003, object 0x2124
};
