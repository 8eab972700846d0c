#pragma once

// The operational mode block (block 0x20, drive object 0x2081): the drive's
// 16-bit operational mode, which the connection probe reads first, and the
// write-only 32-bit mode command word that names a requested mode change
// (the values are in server/guard/GuardValues.h). Requests of the block are
// built field by field. No keys, no place in project files.

#include <cstdint>

#include "server/params/ParameterData.h"

class COperationalModeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40200000;

    COperationalModeData();
    ~COperationalModeData() override;

    uint32_t operationalMode = 0;  // 0x200000
    uint32_t modeCommandWord = 0;  // 0x200001
};
