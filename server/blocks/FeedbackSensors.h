#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The feedback sensor values.
// Structure index 0x08. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFeedbackSensors : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40080000;

    CFeedbackSensors();
};
