#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The auxiliary input settings.
// Structure index 0x3D. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CAuxiliaryInputs : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403D0000;

    CAuxiliaryInputs();
};
