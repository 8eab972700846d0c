#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The response time per drive event (structure index 0x35, "Event Handling
// Section"): milliseconds in bits 0 to 14; bit 15 switches the event's
// response off (32768: switched off, 0 ms). Codes 0x350000 to 0x35002B;
// CANopen object 0x2064.
class CFaultHandlerDelayParamData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40350000;
    static constexpr uint32_t kIndexCount = 0x2C;

    CFaultHandlerDelayParamData();

    // delays[n] holds code 0x350000 + n.
    uint32_t delays[kIndexCount] = {100,   50,    0,     0,     10,    10,    10,    100,   1000,  50,    50,
                                    50,    50,    1,     0,     0,     10,    32768, 32768, 32768, 32768, 32768,
                                    32768, 32768, 32768, 32768, 32768, 32768, 32768, 0,     0,     0,     0,
                                    0,     0,     0,     0,     0,     32768, 32768, 32768, 10,    0,     0};
};
