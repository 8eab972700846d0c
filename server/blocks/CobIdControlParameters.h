#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The COB-IDs of the receive and transmit PDOs.
// Structure index 0x49. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCobIdControlParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40490000;

    CCobIdControlParameters();
};
