#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The cam configuration (structure index 0x5A, object 0x204A, "Cam
// Configuration"): the configuration word, the number of table entries in
// use, the initial table position, the modulo length and the transition
// time. Level 25 firmware knows the block but gives it no address; from 37
// all five values are addressable.
class CCamConfiguration : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405A0000;

    CCamConfiguration();

    uint32_t configuration = 0;        // 0x5A0000
    uint32_t maxTableEntries = 1;      // 0x5A0001
    int32_t initialTablePosition = 0;  // 0x5A0002
    int32_t moduloLength = 1;          // 0x5A0003
    int32_t transitionTime = 0;        // 0x5A0004
};
