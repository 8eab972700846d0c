#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The auxiliary input's scaling, polarity, preload and preset, with copies
// for three further modes (structure index 0x3D, "Auxiliary Section").
// From level 49 two signed output counts replace the unsigned ones of the
// first two modes under the same keys.
class CAuxiliaryInputs : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403D0000;

    CAuxiliaryInputs();

    uint32_t auxiliaryInputOneCounts = 1;                // 0x3D0000, Auxiliary_Input_One_Counts
    uint32_t auxiliaryOutputOneCounts = 0;               // 0x3D0001, Auxiliary_Output_One_Counts
    uint32_t auxiliaryInputPolarity = 0;                 // 0x3D0002, Auxiliary_Input_Polarity
    uint32_t auxiliaryInputPreloadEnum = 0;              // 0x3D0003, Auxiliary_Input_Preload_Enum
    int32_t auxiliaryInputPresetCommandValue = 1;        // 0x3D0004, Auxiliary_Input_Preset_Command_Value
    uint32_t auxiliaryInputOneCountsMode1 = 1;           // 0x3D0005
    uint32_t auxiliaryUnsignedOutputOneCountsMode1 = 0;  // 0x3D0006, unsigned, below level 49
    uint32_t auxiliaryInputPreloadEnumMode1 = 0;         // 0x3D0007
    int32_t auxiliaryInputPresetCommandValueMode1 = 1;   // 0x3D0008
    uint32_t auxiliaryInputOneCountsMode2 = 1;           // 0x3D0009
    uint32_t auxiliaryOutputOneCountsMode2 = 0;          // 0x3D000A
    uint32_t auxiliaryInputPreloadEnumMode2 = 0;         // 0x3D000B
    int32_t auxiliaryInputPresetCommandValueMode2 = 1;   // 0x3D000C
    uint32_t auxiliaryInputOneCountsMode3 = 1;           // 0x3D000D
    uint32_t auxiliaryOutputOneCountsMode3 = 0;          // 0x3D000E
    uint32_t auxiliaryInputPreloadEnumMode3 = 0;         // 0x3D000F
    int32_t auxiliaryInputPresetCommandValueMode3 = 1;   // 0x3D0010
    int32_t auxiliarySignedOutputOneCounts = 0;          // 0x3D0011, signed, from level 49
    int32_t auxiliaryOutputOneCountsMode1 = 0;           // 0x3D0012, signed, from level 49
};
