#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The six bi-quad filter stages (structure index 0x5E, object 0x203B,
// "BiQuad Filter Parameters"): per stage a gain and the coefficients B0, B1,
// B2, A1 and A2, sent as signed counts with 30 fraction bits.
class CBiquadFilterParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x405E0000;
    static constexpr uint32_t kStageCount = 6;
    static constexpr uint32_t kTermsPerStage = 6;

    CBiquadFilterParameters();

    // coefficients[6 (n - 1) + j] holds term j (Gain, B0, B1, B2, A1, A2) of
    // stage n; each stage starts as a pass-through.
    double coefficients[kStageCount * kTermsPerStage] = {};
};
