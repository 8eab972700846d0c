#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The live auxiliary encoder values (structure index 0x63, object 0x201E),
// read-only: the auxiliary feedback position and, from feature level 50,
// the auxiliary input capture.
class CAuxiliaryEncoderValue : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40630000;

    CAuxiliaryEncoderValue();

    int32_t position = 0;  // 0x630000; no value of its own until read
    int32_t capture = 0;   // 0x630001
};
