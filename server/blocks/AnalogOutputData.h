#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The two analog outputs (structure index 0x14, object 0x205C, "I/O
// Section"): source, offset, gain and right shift of each. A source
// selector is one 32-bit word up to feature level 6 and two 16-bit halves
// from level 7 (upper half first on the wire); the word and the halves are
// separate values.
class CAnalogOutputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40140000;
    static constexpr double kDefaultGain = 1.500000006;

    CAnalogOutputData();

    uint32_t outputOneRightShift = 15;    // 0x140003, Output_One_Right_Shift
    uint32_t outputTwoRightShift = 15;    // 0x140007, Output_Two_Right_Shift
    uint32_t outputOneSource = 131073;    // 0x140000, Output_One_Source_Enum
    uint32_t outputOneSourceUpper = 2;    // 0x140009, Output_One_Source_Enum_Upper
    uint32_t outputOneSourceLower = 1;    // 0x140008, Output_One_Source_Enum_Lower
    uint32_t outputTwoSource = 4;         // 0x140004, Output_Two_Source_Enum
    uint32_t outputTwoSourceUpper = 0;    // 0x14000B, Output_Two_Source_Enum_Upper
    uint32_t outputTwoSourceLower = 4;    // 0x14000A, Output_Two_Source_Enum_Lower
    double outputOneOffset = 0.0;         // 0x140001, Output_One_Offset
    double outputOneGain = kDefaultGain;  // 0x140002, Output_One_Gain
    double outputTwoOffset = 0.0;         // 0x140005, Output_Two_Offset
    double outputTwoGain = kDefaultGain;  // 0x140006, Output_Two_Gain
};
