#pragma once

// The active mode selection request block (block 0x70, drive object 0x20D1,
// from feature level 48): two request words through which the server asks
// the drive to switch its active operating mode. Word 1 packs the loop
// configuration (bit 0), the control-loop configuration (bits 1-3), the
// command profiler (bits 4-7), the source modifier (bits 8-12) and the loop
// offset source (bits 13-14); word 2 holds the command source (bits 0-7).
// Each word is readable whole and through its fields; the block has no keys
// and no place in project files.

#include <cstdint>

#include "server/params/ParameterData.h"

class CActiveModeSelectionRequest : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40700000;

    CActiveModeSelectionRequest();
    ~CActiveModeSelectionRequest() override;

    uint32_t requestWord1 = 0;
    uint32_t requestWord2 = 0;
};
