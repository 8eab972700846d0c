#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The auxiliary input and output settings (structure index 0x3D,
// "Auxiliary Section"). Only the auxiliary output counts and the input
// polarity are declared yet, without a layout: no id of the block has a
// drive address.
class CAuxiliaryInputs : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403D0000;

    CAuxiliaryInputs();

    uint32_t auxiliaryOutputOneCounts = 0;       // 0x3D0001, Auxiliary_Output_One_Counts
    uint32_t auxiliaryInputPolarity = 0;         // 0x3D0002, Auxiliary_Input_Polarity
    int32_t auxiliaryOutputOneCountsMode1 = 0;   // 0x3D0012, Auxiliary_Output_One_Counts_Mode1
};
