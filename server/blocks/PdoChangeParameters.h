#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The TPDO change events.
// Structure index 0x4B. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPdoChangeParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404B0000;

    CPdoChangeParameters();
};
