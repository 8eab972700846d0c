#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The maximum number of recoveries per drive event.
// Structure index 0x2B. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CFaultRetryParamData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402B0000;

    CFaultRetryParamData();
};
