#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The two analog outputs (structure index 0x14, "I/O Section"): source,
// offset, gain and right shift of each. A source selector is one 32-bit
// word up to feature level 6 and two 16-bit halves from level 7; the word
// and the halves are separate values. The sources are declared, without a
// layout yet: no id of the block has a drive address.
class CAnalogOutputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40140000;

    CAnalogOutputData();

    uint32_t outputOneSource = 131073;   // 0x140000, Output_One_Source_Enum
    uint32_t outputOneSourceUpper = 2;   // 0x140009, Output_One_Source_Enum_Upper
    uint32_t outputOneSourceLower = 1;   // 0x140008, Output_One_Source_Enum_Lower
    uint32_t outputTwoSource = 4;        // 0x140004, Output_Two_Source_Enum
    uint32_t outputTwoSourceUpper = 0;   // 0x14000B, Output_Two_Source_Enum_Upper
    uint32_t outputTwoSourceLower = 4;   // 0x14000A, Output_Two_Source_Enum_Lower
};
