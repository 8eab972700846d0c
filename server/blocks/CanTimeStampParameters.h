#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The CAN time stamp settings.
// Structure index 0x62. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCanTimeStampParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40620000;

    CCanTimeStampParameters();
};
