#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The recovery time per drive event.
// Structure index 0x30. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFaultRecoveryTimeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40300000;

    CFaultRecoveryTimeData();
};
