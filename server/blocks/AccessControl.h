#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's access-control words (structure index 0x45). The block has no
// block id: its values are set by id and written one by one, and a change of
// them never marks the project as changed. The CANopen column is object 0 at
// every level, so on CAN and Powerlink links neither value has an address.
class CAccessControl : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0;

    CAccessControl();

    uint32_t accessValue = 0;        // 0x450000
    uint32_t secondAccessValue = 0;  // 0x450001, from level 52
};
