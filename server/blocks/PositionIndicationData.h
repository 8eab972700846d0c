#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The position indication values.
// Structure index 0x3C. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CPositionIndicationData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403C0000;

    CPositionIndicationData();
};
