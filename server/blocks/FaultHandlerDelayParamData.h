#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The response time per drive event (structure index 0x35, "Event Handling
// Section"): milliseconds in bits 0 to 14; bit 15 switches the event's
// response off. Codes 0x350000 to 0x35002B. The values are declared, their
// layouts and defaults are not yet.
class CFaultHandlerDelayParamData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40350000;
    static constexpr uint32_t kIndexCount = 0x2C;

    CFaultHandlerDelayParamData();

    // delays[n] holds code 0x350000 + n.
    uint32_t delays[kIndexCount] = {};
};
