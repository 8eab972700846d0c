#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's signature words (structure index 0x66, from feature level 30):
// a time stamp and four signatures. The store sets the last two to 1 when a
// value of the project changes.
class CDriveSignatureParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40660000;
    static constexpr uint32_t kNonAxisSignatureId = 0x660003;
    static constexpr uint32_t kAxisSignatureId = 0x660004;

    CDriveSignatureParameters();

    uint64_t timeStamp = 1;                       // 0x660000
    uint32_t commParametersSignature = 1;         // 0x660001
    uint32_t commPrimaryParametersSignature = 1;  // 0x660002
    uint32_t nonAxisParametersSignature = 1;      // 0x660003
    uint32_t axisParametersSignature = 1;         // 0x660004
};
