#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The programmable status settings.
// Structure index 0x4C. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CProgrammableStatusParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404C0000;

    CProgrammableStatusParameters();
};
