#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The COB-IDs of the receive and transmit PDOs.
// Structure index 0x49. Of its values only "Rpdo 24" is declared so far
// (0x490008, the identifier the CAN link sends PVT points to); its layouts
// are not declared yet: until they are, no id of the block has a drive
// address.
class CCobIdControlParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40490000;

    CCobIdControlParameters();

    uint32_t rpdo24 = 0;  // 0x490008, "Rpdo 24"
};
