#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The jogging settings.
// Structure index 0x74. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CJoggingParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40740000;

    CJoggingParameters();
};
