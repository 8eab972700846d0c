#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The commanded inputs (structure index 0x34, object 0x2045, "Commanded
// Input Section"): values the host writes into the drive for it to take as a
// command source, 16.16 fixed point on the wire. Four inputs at feature
// levels 1 to 5 and from 48, eight at levels 6 to 47.
class CCommandedInputData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40340000;
    static constexpr uint32_t kInputCount = 8;

    CCommandedInputData();

    // inputs[n] holds code 0x340000 + n (Commanded_Input_One ...).
    double inputs[kInputCount] = {};
};
